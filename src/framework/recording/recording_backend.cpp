/*
 * Plays a window toolkit in memory: windows are entries in windows_, and work on them is written
 * to log_. Page calls, navigations and user actions are posted as tasks, which run() takes one at
 * a time and hands to the host, with the result coming back through a future. mutex_ guards the
 * shared state and is released before the host or a task is called, since either may call back in
 * here. Logged changes raise version_ and notify changed_, which wakes wait_until. init must
 * succeed before run, because it stores the host that run calls.
 */
#include "framework/recording/recording_backend.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

#include "url/url.hpp"

namespace framework::recording {
namespace {

Error window_not_found(std::string_view label) {
    return Error{"window not found: " + std::string(label)};
}

// Posts `work` and answers its result through a future; a task dropped unrun
// (the loop ended) leaves the future with a broken promise.
template <class T, class Work>
std::future<T> post_for(RecordingBackend& backend, Work work) {
    // The promise is shared because std::function needs a copyable callable and a promise can only
    // be moved.
    auto answer = std::make_shared<std::promise<T>>();
    std::future<T> future = answer->get_future();
    backend.post([answer, work = std::move(work)]() mutable {
        if constexpr (std::is_void_v<T>) {
            work();
            answer->set_value();
        } else {
            answer->set_value(work());
        }
    });
    return future;
}

}  // namespace

RecordingBackend::~RecordingBackend() = default;

void RecordingBackend::fail_init(std::string message) {
    std::lock_guard lock(mutex_);
    init_failure_ = std::move(message);
}

void RecordingBackend::fail_create_window(std::string label, std::string message) {
    std::lock_guard lock(mutex_);
    // Keyed by label, so a second call for the same label replaces the text. The entry is not used
    // up: creating that window keeps failing.
    create_failures_[std::move(label)] = std::move(message);
}

// --- Backend ---

Result<void> RecordingBackend::init(BackendHost& host, const AppContext&) {
    std::lock_guard lock(mutex_);
    if (init_failure_) {
        return fail(*init_failure_);
    }
    host_ = &host;
    // The thread calling init counts as the main thread until run() puts its own caller in place.
    main_thread_ = std::this_thread::get_id();
    return {};
}

int RecordingBackend::run() {
    {
        std::lock_guard lock(mutex_);
        main_thread_ = std::this_thread::get_id();
        running_ = true;
        ++version_;
    }
    changed_.notify_all();
    host_->loop_ready();
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return quit_ || !tasks_.empty(); });
            // quit_ is tested before the queue, so tasks still waiting are not run. With two tasks
            // queued, if the first calls quit(3), the second is dropped and run returns 3.
            if (quit_) {
                break;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
    // Declared outside the locked block so that the leftover tasks are destroyed after the lock is
    // released. Their destructors can run foreign code, and a post() from there would need mutex_;
    // by then ended_ is set and it is refused.
    std::deque<std::function<void()>> dropped;
    int code = 0;
    {
        std::lock_guard lock(mutex_);
        running_ = false;
        ended_ = true;
        dropped.swap(tasks_);
        code = code_;
        ++version_;
    }
    changed_.notify_all();
    return code;
}

void RecordingBackend::quit(int code) {
    {
        std::lock_guard lock(mutex_);
        // The first quit wins: after quit(0), a quit(5) changes neither the code nor the log.
        if (!quit_) {
            quit_ = true;
            code_ = code;
            record(Event{.kind = EventKind::Quit, .code = code});
        }
    }
    changed_.notify_all();
}

bool RecordingBackend::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        // Refusal starts when run() has ended, not when quit() is called. A task posted in between
        // is accepted but dropped unrun, while one posted before run() waits in the queue for it.
        if (ended_) {
            return false;
        }
        tasks_.push_back(std::move(task));
    }
    changed_.notify_all();
    return true;
}

bool RecordingBackend::on_main_thread() const {
    std::lock_guard lock(mutex_);
    return std::this_thread::get_id() == main_thread_;
}

Result<void> RecordingBackend::create_window(const WindowAttributes& attributes) {
    {
        std::lock_guard lock(mutex_);
        // A prepared failure comes before the duplicate check, so its text is returned even when
        // the label is already open.
        if (auto failure = create_failures_.find(attributes.label);
            failure != create_failures_.end()) {
            return fail(failure->second);
        }
        if (windows_.contains(attributes.label)) {
            return fail("a window with label `" + attributes.label + "` already exists");
        }
        windows_.emplace(attributes.label,
                         OpenWindow{attributes, attributes.url.location, next_order_++});
        record(Event{
            .kind = EventKind::WindowCreated, .label = attributes.label, .attributes = attributes});
    }
    changed_.notify_all();
    return {};
}

// The check and the log entry share one lock, so the window can't close between them. Work on a
// label that isn't open is an error and leaves no entry.
Result<void> RecordingBackend::record_window_work(EventKind kind, std::string_view label,
                                                  std::string script) {
    {
        std::lock_guard lock(mutex_);
        if (!windows_.contains(label)) {
            return std::unexpected(window_not_found(label));
        }
        record(Event{.kind = kind, .label = std::string(label), .script = std::move(script)});
    }
    changed_.notify_all();
    return {};
}

Result<void> RecordingBackend::eval(std::string_view label, const std::string& script) {
    return record_window_work(EventKind::Eval, label, script);
}

Result<void> RecordingBackend::close(std::string_view label) {
    {
        std::lock_guard lock(mutex_);
        auto it = windows_.find(label);
        if (it == windows_.end()) {
            return std::unexpected(window_not_found(label));
        }
        // Removing the entry under the lock means a second close of the same label gets the
        // not-found error, so the host hears of each closed window once.
        windows_.erase(it);
        record(Event{.kind = EventKind::Close, .label = std::string(label)});
    }
    changed_.notify_all();
    // As a real toolkit does, the window is gone before close() returns.
    host_->window_closed(label);
    return {};
}

Result<void> RecordingBackend::unminimize(std::string_view label) {
    return record_window_work(EventKind::Unminimize, label);
}

Result<void> RecordingBackend::set_focus(std::string_view label) {
    return record_window_work(EventKind::SetFocus, label);
}

// Windows vanish here without Close entries or window_closed calls. As in run(), the tasks are
// swapped out so that they are destroyed after the lock is released.
void RecordingBackend::shutdown() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        windows_.clear();
        dropped.swap(tasks_);
        record(Event{.kind = EventKind::Shutdown});
    }
    changed_.notify_all();
}

// The caller must hold mutex_, and notifies changed_ once it has let go. Raising version_ with the
// log entry is what tells wait_until that something happened.
void RecordingBackend::record(Event event) {
    log_.push_back(std::move(event));
    ++version_;
}

// --- Driving ---

std::future<PageReply> RecordingBackend::invoke(std::string label, std::string command,
                                                InvokeBody body) {
    return deliver_call(std::move(label), std::nullopt, std::move(command), std::move(body));
}

std::future<PageReply> RecordingBackend::invoke_from(std::string label, std::string page_url,
                                                     std::string command, InvokeBody body) {
    return deliver_call(std::move(label), std::move(page_url), std::move(command), std::move(body));
}

std::future<PageReply> RecordingBackend::deliver_call(std::string label,
                                                      std::optional<std::string> page_url,
                                                      std::string command, InvokeBody body) {
    auto answer = std::make_shared<std::promise<PageReply>>();
    auto future = answer->get_future();
    post([this, answer, label = std::move(label), page_url = std::move(page_url),
          command = std::move(command), body = std::move(body)]() mutable {
        // Like a webview, the page URL is read at delivery.
        if (!page_url) {
            // A label with no open window gives an empty URL, and the call is still handed to the
            // host.
            page_url = current_url(label).value_or("");
        }
        auto once = std::make_shared<std::atomic<bool>>(false);
        host_->page_call(PageCall{
            .window_label = label,
            .webview_label = label,
            .page_url = std::move(*page_url),
            .command = std::move(command),
            .body = std::move(body),
            .reply =
                [this, answer, once](bool ok, std::string json_text) {
                    // A promise takes one value and throws on a second, so later replies are
                    // dropped here. The last field notes whether the reply ran on the main thread;
                    // on_main_thread() locks mutex_, so reply must not be called with it held.
                    if (!once->exchange(true)) {
                        answer->set_value(PageReply{ok, std::move(json_text), on_main_thread()});
                    }
                },
        });
    });
    return future;
}

std::future<bool> RecordingBackend::navigate(std::string label, std::string address) {
    return post_for<bool>(*this, [this, label = std::move(label), address = std::move(address)] {
        const auto parsed = url::parse(address);
        // An address that doesn't parse is refused without asking the host. The question is put
        // before the lock is taken, so the host can query or change windows while deciding.
        const bool allowed = parsed && host_->decide_navigation(label, *parsed);
        {
            std::lock_guard lock(mutex_);
            if (allowed) {
                // The window may be missing, either unknown from the start or closed by the host
                // while deciding. Then no URL is stored, but the navigation is still logged and
                // its verdict returned. The window keeps the parsed form of the address, the log
                // the text as given.
                if (auto it = windows_.find(label); it != windows_.end()) {
                    it->second.current_url = parsed->href();
                }
            }
            record(Event{.kind = EventKind::Navigation,
                         .label = label,
                         .address = address,
                         .allowed = allowed});
        }
        changed_.notify_all();
        return allowed;
    });
}

std::future<bool> RecordingBackend::user_close(std::string label) {
    return post_for<bool>(*this, [this, label = std::move(label)] {
        {
            std::lock_guard lock(mutex_);
            auto it = windows_.find(label);
            if (it == windows_.end()) {
                // Closing a label that isn't open answers false, with no log entry and no call to
                // the host.
                return false;
            }
            windows_.erase(it);
            record(Event{.kind = EventKind::UserClose, .label = label});
        }
        changed_.notify_all();
        host_->window_closed(label);
        return true;
    });
}

std::future<void> RecordingBackend::user_quit() {
    // This just passes the wish on: the future is ready when quit_requested returns, and the loop
    // goes on unless quit() gets called.
    return post_for<void>(*this, [this] { host_->quit_requested(); });
}

std::future<std::optional<AssetResponse>> RecordingBackend::fetch_asset(std::string path) {
    return post_for<std::optional<AssetResponse>>(
        *this, [this, path = std::move(path)] { return host_->asset(path); });
}

// --- Queries ---

std::vector<Event> RecordingBackend::events() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<Event> RecordingBackend::events(EventKind kind) const {
    std::lock_guard lock(mutex_);
    std::vector<Event> matching;
    for (const Event& event : log_) {
        if (event.kind == kind) {
            matching.push_back(event);
        }
    }
    return matching;
}

std::vector<std::string> RecordingBackend::open_windows() const {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::uint64_t, std::string>> ordered;
    for (const auto& [label, window] : windows_) {
        ordered.emplace_back(window.order, label);
    }
    // Sorting by the creation number makes the result independent of how the map is ordered. If
    // "a" has 0, "b" has 1, and "a" is closed and reopened, it gets 2 and the result is "b", "a".
    std::sort(ordered.begin(), ordered.end());
    std::vector<std::string> labels;
    for (auto& [order, label] : ordered) {
        labels.push_back(std::move(label));
    }
    return labels;
}

bool RecordingBackend::has_window(std::string_view label) const {
    std::lock_guard lock(mutex_);
    return windows_.contains(label);
}

std::optional<WindowAttributes> RecordingBackend::window(std::string_view label) const {
    std::lock_guard lock(mutex_);
    if (auto it = windows_.find(label); it != windows_.end()) {
        return it->second.attributes;
    }
    return std::nullopt;
}

std::optional<std::string> RecordingBackend::current_url(std::string_view label) const {
    std::lock_guard lock(mutex_);
    if (auto it = windows_.find(label); it != windows_.end()) {
        return it->second.current_url;
    }
    return std::nullopt;
}

std::vector<std::string> RecordingBackend::scripts(std::string_view label) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> found;
    for (const Event& event : log_) {
        if (event.kind == EventKind::Eval && event.label == label) {
            found.push_back(event.script);
        }
    }
    return found;
}

std::optional<int> RecordingBackend::quit_code() const {
    std::lock_guard lock(mutex_);
    // The code is available from the moment quit() is called, which can be before the loop has
    // ended.
    if (!quit_) {
        return std::nullopt;
    }
    return code_;
}

bool RecordingBackend::loop_running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

bool RecordingBackend::loop_ended() const {
    std::lock_guard lock(mutex_);
    return ended_;
}

bool RecordingBackend::wait_until(const std::function<bool()>& condition,
                                  std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(mutex_);
    for (;;) {
        // The version is noted before the condition runs without the lock, which it needs because
        // conditions call queries that lock mutex_. A change made meanwhile leaves version_
        // different from seen, so the wait below returns at once and the change isn't missed.
        const std::uint64_t seen = version_;
        lock.unlock();
        if (condition()) {
            return true;
        }
        lock.lock();
        const auto now = std::chrono::steady_clock::now();
        // The deadline is tested after the condition, so even a zero timeout checks it once.
        if (now >= deadline) {
            return false;
        }
        // The 20 ms cap rechecks conditions that depend on state outside this backend, for which
        // nothing notifies. With a 50 ms timeout and no changes, the checks fall at about 0, 20,
        // 40 and 50 ms.
        changed_.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds{20}),
                            [&] { return version_ != seen; });
    }
}

bool RecordingBackend::wait_for_window(std::string_view label,
                                       std::chrono::milliseconds timeout) const {
    // Looks at the windows open at each check, so one that opens and closes between two checks can
    // go unnoticed.
    return wait_until([&] { return has_window(label); }, timeout);
}

bool RecordingBackend::wait_for_event(EventKind kind, std::chrono::milliseconds timeout) const {
    // The log is not trimmed here, so an event from before the call satisfies the wait
    // immediately.
    return wait_until([&] { return !events(kind).empty(); }, timeout);
}

}  // namespace framework::recording
