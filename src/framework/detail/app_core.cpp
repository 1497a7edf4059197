/*
 * Stands between pages, program threads and the windowing backend. Work from other threads enters
 * one queue that the main thread drains, while page calls arrive on the main thread, pass the
 * access check and reach the command handler with a resolver for the answer. A mutex-guarded table
 * records which window labels exist and how each decides navigation. A few flags mark the way from
 * the first exit request to the ended loop, after which new requests fail.
 */
#include "framework/detail/app_core.hpp"

#include <cstdio>
#include <exception>
#include <future>
#include <utility>

#include "framework/detail/mime_type.hpp"
#include "framework/detail/page_reply.hpp"
#include "framework/fatal.hpp"
#include "framework/scheme.hpp"
#include "url/url.hpp"

namespace framework::detail {
namespace {

Error loop_closed_error() {
    return Error{"event loop closed"};
}

}  // namespace

// A free function, so that the templates in app.hpp can reach the registry while AppCore is only
// declared there.
StateRegistry& state_of(const AppCore& core) {
    return core.state();
}

AppCore::AppCore(std::unique_ptr<StateRegistry> state, CommandHandler handler, SetupHook setup,
                 AppContext context, std::unique_ptr<Backend> backend)
    : state_(std::move(state)),
      handler_(std::move(handler)),
      setup_(std::move(setup)),
      context_(std::move(context)),
      backend_(std::move(backend)) {}

AppCore::~AppCore() = default;

Result<void> AppCore::init() {
    if (!backend_) {
        return fail("no backend to run the application on");
    }
    // The backend receives this core as its host, so the core must stay at one address and outlive
    // the backend's calls.
    return backend_->init(*this, context_);
}

int AppCore::run(RunEventHandler on_event) {
    if (ran_) {
        fatal("the event loop of an application runs only once");
    }
    ran_ = true;
    on_event_ = std::move(on_event);

    const int code = backend_->run();

    // Set before Exit is delivered: the handler runs on the main thread, where run_on_main_thread
    // would otherwise still run tasks inline. The window table is cleared last, so the handler can
    // still look up windows that were open.
    loop_ended_ = true;
    close_queue();
    deliver(RunEventKind::Exit, code);
    backend_->shutdown();
    {
        std::lock_guard lock(windows_mutex_);
        windows_.clear();
    }
    return code;
}

bool AppCore::on_main_thread() const {
    return backend_->on_main_thread();
}

// Only a post that finds no wake-up pending asks the backend for one: three tasks posted before
// the next drain cost a single wake-up. The backend is called with the mutex released, since drain
// takes it as well.
bool AppCore::post(std::function<void()> task) {
    bool wake = false;
    {
        std::lock_guard lock(queue_mutex_);
        if (queue_closed_) {
            return false;
        }
        queue_.push_back(std::move(task));
        wake = !wake_pending_;
        wake_pending_ = true;
    }
    // One wake-up drains everything queued so far; `this` outlives the
    // backend, which it owns.
    if (wake && !backend_->post([this] { drain(); })) {
        // With no wake-up to come, nothing would drain the queue again, so it is closed to later
        // posts as well.
        close_queue();
        return false;
    }
    return true;
}

void AppCore::drain() {
    std::deque<std::function<void()>> batch;
    {
        // Taking the batch and clearing the flag under one lock means a task posted from now on
        // requests its own wake-up. The tasks run unlocked and may therefore post more, which
        // lands in the next batch.
        std::lock_guard lock(queue_mutex_);
        batch.swap(queue_);
        wake_pending_ = false;
    }
    for (auto& task : batch) {
        // Once the loop is ending nothing more runs; the rest is destroyed
        // below, which tells anyone waiting on it that the loop has closed.
        if (stopping_) {
            break;
        }
        task();
    }
}

void AppCore::close_queue() {
    // Declared outside the locked block, so the dropped tasks are destroyed after the mutex is
    // released; a captured object's destructor may then call post without blocking on itself.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(queue_mutex_);
        queue_closed_ = true;
        dropped.swap(queue_);
    }
}

Result<void> AppCore::run_on_main_thread(std::function<void()> task) {
    if (loop_ended_) {
        return std::unexpected(loop_closed_error());
    }
    if (on_main_thread()) {
        task();
        return {};
    }
    if (!post(std::move(task))) {
        return std::unexpected(loop_closed_error());
    }
    return {};
}

Result<void> AppCore::request_exit(int code) {
    // Queued even on the main thread, so the ExitRequested handler never runs inside the caller's
    // own call.
    if (loop_ended_ || !post([this, code] { exit_on_main(code); })) {
        return std::unexpected(loop_closed_error());
    }
    return {};
}

void AppCore::exit_on_main(int code) {
    // The first request decides the code; later ones find the loop ending.
    if (exit_requested_ || loop_ended_) {
        return;
    }
    // Set before the event goes out, so a second exit arising inside the handler returns early.
    // After exit(3) and then exit(0), the loop is asked to end with 3. stopping_ follows the event
    // and makes drain skip the rest of its batch.
    exit_requested_ = true;
    deliver(RunEventKind::ExitRequested, code);
    stopping_ = true;
    backend_->quit(code);
}

void AppCore::cleanup_before_exit() {
    // Windows and the loop end with the process; what could be lost is output
    // still buffered in the standard streams.
    std::fflush(stdout);
    std::fflush(stderr);
}

void AppCore::deliver(RunEventKind kind, int code) {
    if (kind == RunEventKind::Exit) {
        if (exit_delivered_) {
            return;
        }
        exit_delivered_ = true;
    }
    if (on_event_) {
        on_event_(handle(), RunEvent{kind, code});
    }
}

bool AppCore::has_window(std::string_view label) const {
    std::lock_guard lock(windows_mutex_);
    return windows_.find(label) != windows_.end();
}

Result<void> AppCore::add_capability(const CapabilityRecord& capability) {
    return context_.authority.add_runtime_capability(capability);
}

Result<void> AppCore::create_window(WindowAttributes attributes) {
    if (loop_ended_) {
        return std::unexpected(loop_closed_error());
    }
    // The main thread must not take the queued path below: it would wait for a task that only it
    // can run.
    if (on_main_thread()) {
        return create_window_on_main(std::move(attributes));
    }
    // Shared because std::function needs a copyable callable and a promise can only be moved.
    auto answer = std::make_shared<std::promise<Result<void>>>();
    std::future<Result<void>> future = answer->get_future();
    const bool posted = post([this, answer, attributes = std::move(attributes)]() mutable {
        answer->set_value(create_window_on_main(std::move(attributes)));
    });
    if (!posted) {
        return std::unexpected(loop_closed_error());
    }
    try {
        return future.get();
    } catch (const std::future_error&) {
        // The task was dropped unrun: the loop ended first.
        return std::unexpected(loop_closed_error());
    }
}

Result<void> AppCore::create_window_on_main(WindowAttributes attributes) {
    {
        std::lock_guard lock(windows_mutex_);
        // Checks and reserves the label in one locked step, so two threads cannot both claim it; a
        // taken label keeps its existing entry. The lock ends before the backend is called,
        // because decide_navigation takes it too.
        const auto [it, inserted] =
            windows_.try_emplace(attributes.label, WindowEntry{attributes.on_navigation});
        if (!inserted) {
            return fail("a window with label `" + attributes.label + "` already exists");
        }
    }
    if (attributes.url.kind == WebviewUrl::Kind::App) {
        attributes.url.location = resolve_app_url(attributes.url.location);
    }
    // Registered before the backend sees the window, so that the first
    // navigation decision already finds its handler.
    if (auto created = backend_->create_window(attributes); !created) {
        // Frees the reserved label so that creation can be tried again. Unlike window_closed, this
        // does not ask for an exit when the table becomes empty.
        std::lock_guard lock(windows_mutex_);
        windows_.erase(attributes.label);
        return created;
    }
    return {};
}

// On the main thread the caller gets the backend's own result. From other threads success means
// only that the request was queued, and a later failure is not reported.
Result<void> AppCore::request_window(WindowRequest request, std::string label, std::string script) {
    if (loop_ended_) {
        return std::unexpected(loop_closed_error());
    }
    if (!has_window(label)) {
        return fail("window not found: " + label);
    }
    // On the main thread the work is done at once, so that a task posted there
    // sees its window requests carried out before it goes on.
    if (on_main_thread()) {
        return perform(request, label, script);
    }
    const bool posted = post([this, request, label = std::move(label), script = std::move(script)] {
        // Checked again because the window may have closed between posting and running.
        if (has_window(label)) {
            (void)perform(request, label, script);
        }
    });
    if (!posted) {
        return std::unexpected(loop_closed_error());
    }
    return {};
}

Result<void> AppCore::perform(WindowRequest request, const std::string& label,
                              const std::string& script) {
    switch (request) {
        case WindowRequest::Eval:
            return backend_->eval(label, script);
        case WindowRequest::Close:
            return backend_->close(label);
        case WindowRequest::Unminimize:
            return backend_->unminimize(label);
        case WindowRequest::SetFocus:
            return backend_->set_focus(label);
    }
    return {};
}

// The order matters: assets are prepared before the setup hook, which may already open windows
// that load them, and Ready is delivered only after setup has succeeded. A repeated call does
// nothing.
void AppCore::loop_ready() {
    if (ready_) {
        return;
    }
    ready_ = true;
    const AppHandle app = handle();
    if (context_.assets) {
        context_.assets->prepare_assets(app);
    }
    if (setup_) {
        if (auto done = setup_(app); !done) {
            fatal("error while running setup hook", done.error().debug());
        }
    }
    deliver(RunEventKind::Ready, 0);
}

bool AppCore::decide_navigation(std::string_view label, const url::Url& address) {
    // The handler is copied out and called without the lock, so it may look up or create windows
    // itself. A label without a handler, or one not in the table, lets the navigation through.
    NavigationHandler handler;
    {
        std::lock_guard lock(windows_mutex_);
        if (auto it = windows_.find(label); it != windows_.end()) {
            handler = it->second.on_navigation;
        }
    }
    return !handler || handler(address);
}

void AppCore::page_call(PageCall call) {
    // The reply is given only a weak reference to the core, so a resolver kept for a late answer
    // does not by that reference keep the application alive.
    auto reply = std::make_shared<PageReply>(weak_from_this(), std::move(call.reply));
    InvokeResolver resolver(
        [reply](bool ok, std::string json_text) { reply->send(ok, std::move(json_text)); });

    // Copied because the call's parts and the invoke are moved away below, while the error texts
    // still need the name.
    const std::string command = call.command;
    const auto page = url::parse(call.page_url);
    if (!page) {
        // A page whose address does not parse matches no grant.
        resolver.reject_text("Command " + command + " not allowed by ACL");
        return;
    }
    const PageOrigin origin =
        page->scheme() == kAssetScheme ? PageOrigin::Local : PageOrigin::Remote;
    // The access check has to come before the Invoke is built, which takes the labels out of
    // `call`.
    const CallContext caller{call.window_label, call.webview_label, *page, origin};
    if (auto allowed = context_.authority.check(command, caller); !allowed) {
        resolver.reject_text(allowed.error().message);
        return;
    }

    Invoke invoke{
        command,  std::move(call.body), std::move(call.window_label), std::move(call.webview_label),
        resolver, shared_from_this()};
    bool taken = false;
    try {
        // The invoke carries a copy of the resolver, leaving this one usable for the rejections
        // below. An empty handler_ counts as not taken and ends in "not found". Exceptions become
        // rejections here instead of unwinding into the backend's loop.
        taken = handler_ && handler_(std::move(invoke));
    } catch (const std::exception& error) {
        resolver.reject_text(error.what());
        return;
    } catch (...) {
        resolver.reject_text("command " + command + " failed");
        return;
    }
    if (!taken) {
        resolver.reject_text("Command " + command + " not found");
    }
}

std::optional<AssetResponse> AppCore::asset(std::string_view path) {
    if (!context_.assets) {
        return std::nullopt;
    }
    auto bytes = context_.assets->get_asset(path);
    if (!bytes) {
        return std::nullopt;
    }
    // The MIME type is chosen from the path alone; the bytes are not inspected.
    return AssetResponse{std::move(*bytes), std::string(mime_type_for(path))};
}

void AppCore::window_closed(std::string_view label) {
    bool last = false;
    {
        std::lock_guard lock(windows_mutex_);
        // Only a removal that empties the table counts as the last window: with "main" and "log"
        // open, closing "log" leaves the loop running and closing "main" then exits with 0. A
        // report for an unknown label changes nothing. The exit starts after the lock is released,
        // since the event handler may look up windows.
        if (auto it = windows_.find(label); it != windows_.end()) {
            windows_.erase(it);
            last = windows_.empty();
        }
    }
    if (last && !loop_ended_) {
        exit_on_main(0);
    }
}

void AppCore::quit_requested() {
    // Called directly, since the host's methods run on the main thread; an exit already requested
    // keeps its code.
    exit_on_main(0);
}

}  // namespace framework::detail
