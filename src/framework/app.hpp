// The application: builder, handle and event loop.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "framework/acl.hpp"
#include "framework/context.hpp"
#include "framework/error.hpp"
#include "framework/invoke.hpp"
#include "framework/state.hpp"
#include "framework/window.hpp"

namespace framework {

class Backend;
namespace detail {
class AppCore;
StateRegistry& state_of(const AppCore&);
}  // namespace detail

enum class RunEventKind { Ready, ExitRequested, Exit };

struct RunEvent {
    RunEventKind kind;
    int code = 0;  // the requested or final exit code
};

// A clone of the running application. Cheap to copy into any thread.
class AppHandle {
  public:
    explicit AppHandle(std::shared_ptr<detail::AppCore> core) : core_(std::move(core)) {}

    // Managed state by type; `state` is fatal when the type was never managed.
    template <ManagedState T>
    T& state() const {
        return detail::state_of(*core_).get<T>();
    }
    template <ManagedState T>
    T* try_state() const {
        return detail::state_of(*core_).try_get<T>();
    }

    // Runs `task` on the main thread: at once (before returning) when called
    // there, otherwise queued in posting order. Fails ("event loop closed")
    // once the event loop has ended; a task still queued then never runs.
    Result<void> run_on_main_thread(std::function<void()> task) const;

    // Asks the event loop to end with `code` (queued, also on the main
    // thread). The first request decides the code; later ones succeed and do
    // nothing. Fails once the event loop has ended.
    Result<void> exit(int code) const;

    // Before the process ends directly, from any thread: windows and the loop
    // end with the process, so this flushes the standard streams and
    // touches nothing the main thread may be using.
    void cleanup_before_exit() const;

    // The window whose webview bears the same label, if it exists. A closed
    // window is gone from the moment the backend reports it closed.
    std::optional<Window> get_window(std::string_view label) const;

    // Adds a capability to the access authority under its lock.
    Result<void> add_capability(const CapabilityRecord& capability) const;

    const std::shared_ptr<detail::AppCore>& core() const { return core_; }

  private:
    std::shared_ptr<detail::AppCore> core_;
};

using SetupHook = std::function<Result<void>(const AppHandle&)>;
using RunEventHandler = std::function<void(const AppHandle&, const RunEvent&)>;

class App {
  public:
    explicit App(std::shared_ptr<detail::AppCore> core) : core_(std::move(core)) {}

    AppHandle handle() const { return AppHandle(core_); }

    // Runs the event loop on this (the main) thread. The setup hook runs first
    // (an error from it is fatal), then `on_event` sees Ready, ExitRequested
    // (for an exit request, a quit from the menu, or the last window closing,
    // with code 0) and, once, Exit. Returns the loop's exit code after the
    // framework has released its windows.
    int run_return(RunEventHandler on_event);

    // As run_return, then flushes the standard streams and ends the process
    // with that code, without running static destructors: detached threads of
    // the program may still be using what they would destroy.
    [[noreturn]] void run(RunEventHandler on_event);

  private:
    std::shared_ptr<detail::AppCore> core_;
};

class Builder {
  public:
    Builder();

    template <ManagedState T, class... Args>
    Builder& manage(Args&&... args) {
        state_->manage<T>(std::forward<Args>(args)...);
        return *this;
    }
    Builder& invoke_handler(CommandHandler handler);
    Builder& setup(SetupHook hook);

    // Consumes the builder and the context. Fails when the backend cannot start
    // (no display, for one).
    Result<App> build(AppContext context, std::unique_ptr<Backend> backend);

  private:
    std::unique_ptr<StateRegistry> state_;
    CommandHandler handler_;
    SetupHook setup_;
};

}  // namespace framework
