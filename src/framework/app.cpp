/*
 * Assembles an application and forwards its public calls to one shared core. The builder collects
 * state, command handler and setup hook, then moves them with context and backend into the core.
 * Handles and windows share that core, which does the actual work.
 */
#include "framework/app.hpp"

#include <cstdio>
#include <cstdlib>

#include "framework/backend.hpp"
#include "framework/detail/app_core.hpp"

namespace framework {

Result<void> AppHandle::run_on_main_thread(std::function<void()> task) const {
    return core_->run_on_main_thread(std::move(task));
}

Result<void> AppHandle::exit(int code) const {
    return core_->request_exit(code);
}

void AppHandle::cleanup_before_exit() const {
    core_->cleanup_before_exit();
}

// The label is checked only at this moment; the window may close right after, so the core looks
// the label up again for each window request.
std::optional<Window> AppHandle::get_window(std::string_view label) const {
    if (!core_->has_window(label)) {
        return std::nullopt;
    }
    return Window(core_, std::string(label));
}

Result<void> AppHandle::add_capability(const CapabilityRecord& capability) const {
    return core_->add_capability(capability);
}

int App::run_return(RunEventHandler on_event) {
    return core_->run(std::move(on_event));
}

void App::run(RunEventHandler on_event) {
    const int code = run_return(std::move(on_event));
    // Detached threads of the program may still be running; static
    // destructors would pull objects out from under them, so the process ends
    // without them once the standard streams are flushed.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

Builder::Builder() : state_(std::make_unique<StateRegistry>()) {}

Builder& Builder::invoke_handler(CommandHandler handler) {
    handler_ = std::move(handler);
    return *this;
}

Builder& Builder::setup(SetupHook hook) {
    setup_ = std::move(hook);
    return *this;
}

Result<App> Builder::build(AppContext context, std::unique_ptr<Backend> backend) {
    // Building moves state_ away, so a null pointer marks a used builder. An attempt that fails in
    // init uses it up too.
    if (!state_) {
        return fail("this builder has already built its application");
    }
    auto core =
        std::make_shared<detail::AppCore>(std::move(state_), std::move(handler_), std::move(setup_),
                                          std::move(context), std::move(backend));
    // The core is already held by a shared_ptr here, which its own shared_from_this calls depend
    // on.
    if (auto started = core->init(); !started) {
        return std::unexpected(std::move(started.error()));
    }
    return App(std::move(core));
}

}  // namespace framework
