// The application behind every App, AppHandle, Window and Invoke: it owns the
// backend, the managed state, the command handler, the setup hook, the
// application context and the registry of windows by label, and it is the
// backend's host. Builder::build creates it; every handle shares it.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "framework/app.hpp"
#include "framework/backend.hpp"
#include "framework/context.hpp"

namespace framework::detail {

enum class WindowRequest { Eval, Close, Unminimize, SetFocus };

class AppCore final : public BackendHost, public std::enable_shared_from_this<AppCore> {
  public:
    AppCore(std::unique_ptr<StateRegistry> state, CommandHandler handler, SetupHook setup,
            AppContext context, std::unique_ptr<Backend> backend);
    ~AppCore() override;

    AppCore(const AppCore&) = delete;
    AppCore& operator=(const AppCore&) = delete;

    // Prepares the backend (on the thread that builds the application).
    Result<void> init();

    // Main thread, once: runs the loop, delivers Exit once, releases the
    // backend's windows and answers the loop's exit code.
    int run(RunEventHandler on_event);

    // --- Any thread ---
    bool on_main_thread() const;
    // True once the loop has returned; nothing runs on the main thread after.
    bool loop_ended() const { return loop_ended_.load(); }
    // Queues `task` for the main thread, also when called there; the queue
    // keeps the order of posting. False once the loop has ended; tasks still
    // queued then are destroyed without running.
    bool post(std::function<void()> task);
    Result<void> run_on_main_thread(std::function<void()> task);
    Result<void> request_exit(int code);
    void cleanup_before_exit();
    bool has_window(std::string_view label) const;
    Result<void> add_capability(const CapabilityRecord& capability);
    // Creates the window on the main thread; from any other thread it waits
    // for the main thread's answer.
    Result<void> create_window(WindowAttributes attributes);
    // One piece of window work: done at once on the main thread (with the
    // backend's answer), otherwise queued. Fails at once when the window is
    // not registered or the loop has ended; a queued request whose window went
    // in between is dropped.
    Result<void> request_window(WindowRequest request, std::string label, std::string script = {});

    StateRegistry& state() const { return *state_; }
    const AppContext& context() const { return context_; }
    AppHandle handle() { return AppHandle(shared_from_this()); }

    // --- BackendHost: main thread ---
    void loop_ready() override;
    bool decide_navigation(std::string_view label, const url::Url& address) override;
    void page_call(PageCall call) override;
    std::optional<AssetResponse> asset(std::string_view path) override;
    void window_closed(std::string_view label) override;
    void quit_requested() override;

  private:
    struct WindowEntry {
        NavigationHandler on_navigation;
    };

    Result<void> create_window_on_main(WindowAttributes attributes);
    Result<void> perform(WindowRequest request, const std::string& label,
                         const std::string& script);
    void drain();
    void close_queue();
    void exit_on_main(int code);
    void deliver(RunEventKind kind, int code);

    std::unique_ptr<StateRegistry> state_;
    CommandHandler handler_;
    SetupHook setup_;
    AppContext context_;
    std::unique_ptr<Backend> backend_;

    // Main thread only.
    RunEventHandler on_event_;
    bool ran_ = false;
    bool ready_ = false;
    bool exit_requested_ = false;
    bool exit_delivered_ = false;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> loop_ended_{false};

    std::mutex queue_mutex_;
    std::deque<std::function<void()>> queue_;
    bool wake_pending_ = false;
    bool queue_closed_ = false;

    mutable std::mutex windows_mutex_;
    std::map<std::string, WindowEntry, std::less<>> windows_;
};

}  // namespace framework::detail
