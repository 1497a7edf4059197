// A windowing backend without windows, for integration tests: it runs the
// event loop as a task queue on the thread that calls run() (that thread is
// the main thread), keeps the windows it was asked to create as records, and
// writes every piece of window work into an ordered event log. Tests drive it
// from any other thread the way a user and a page would: page command calls,
// navigation requests, closing a window, quitting.
//
// Example (see also BackgroundRun in background_run.hpp):
//
//   auto backend = std::make_unique<framework::recording::RecordingBackend>();
//   framework::recording::RecordingBackend& ui = *backend;
//   framework::Builder builder;
//   builder.setup([](const framework::AppHandle& app) -> framework::Result<void> {
//       auto window = framework::WebviewWindowBuilder(app, "loading",
//                         framework::WebviewUrl::app("index.html")).title("Tovin").build();
//       if (!window) return std::unexpected(window.error());
//       return {};
//   });
//   auto app = builder.build(framework::recording::make_test_context(), std::move(backend));
//   framework::recording::BackgroundRun run(std::move(*app));
//
//   ASSERT_TRUE(ui.wait_for_window("loading"));
//   EXPECT_EQ(ui.window("loading")->title, "Tovin");
//   EXPECT_EQ(ui.current_url("loading"), "tovin://localhost/index.html");
//   auto reply = ui.invoke("loading", "notification_status").get();
//   EXPECT_FALSE(reply.ok);
//   EXPECT_EQ(reply.value(), "Command notification_status not allowed by ACL");
//   ui.user_close("loading").get();        // the last window: the app exits with 0
//   EXPECT_EQ(run.wait(), 0);
//
// Lifetime: the application owns its backend. Keep the App or an AppHandle
// (BackgroundRun holds one) for as long as the test uses the backend.
//
// Threads: every method may be called from any thread. The driving methods
// (invoke, navigate, user_close, ...) post to the main thread and answer a
// future; never wait on such a future on the main thread itself (inside a
// task or a command handler), it would wait forever. Once the loop has ended
// the driving methods' futures hold std::future_error (broken promise).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "framework/backend.hpp"

namespace framework::recording {

enum class EventKind {
    WindowCreated,  // attributes: as the backend received them (the full URL)
    Eval,           // label, script
    Close,          // label: close() asked by the application
    UserClose,      // label: the user closed the window (user_close)
    Unminimize,     // label
    SetFocus,       // label
    Navigation,     // label, address, allowed: a decision asked through navigate()
    Quit,           // code: the loop was told to end
    Shutdown,       // the core released the backend after the loop ended
};

struct Event {
    EventKind kind = EventKind::Quit;
    std::string label = {};
    std::string script = {};                          // Eval
    std::optional<WindowAttributes> attributes = {};  // WindowCreated
    std::string address = {};                         // Navigation
    bool allowed = false;                             // Navigation
    int code = 0;                                     // Quit
};

// The page's view of one command call.
struct PageReply {
    bool ok = false;              // resolved (true) or rejected (false)
    std::string json_text;        // the value's (or the error's) JSON text
    bool on_main_thread = false;  // whether the answer came on the main thread

    // The parsed value: for a refused call the JSON string of the error text.
    nlohmann::json value() const { return nlohmann::json::parse(json_text); }
};

class RecordingBackend final : public Backend {
  public:
    RecordingBackend() = default;
    ~RecordingBackend() override;

    // --- Failure injection: call before building the application ---

    // init() fails with Error{message}, as a backend without a display would.
    void fail_init(std::string message);
    // create_window() for `label` fails with Error{message}.
    void fail_create_window(std::string label, std::string message);

    // --- Driving the application (any thread but the main one) ---

    // A page call from the window's webview; the page URL is the window's
    // current address at delivery ("" when there is no such window, which no
    // grant matches). `body` defaults to an empty JSON object.
    std::future<PageReply> invoke(std::string label, std::string command,
                                  InvokeBody body = nlohmann::json::object());
    // The same with the page URL given explicitly.
    std::future<PageReply> invoke_from(std::string label, std::string page_url, std::string command,
                                       InvokeBody body = nlohmann::json::object());
    // A navigation request of the page in `label`: asks the application's
    // decision; when allowed, the window's current address becomes `address`
    // (serialised). An address that does not parse is refused without asking.
    std::future<bool> navigate(std::string label, std::string address);
    // The user closes the window: true when it was open.
    std::future<bool> user_close(std::string label);
    // The user quits through the menu.
    std::future<void> user_quit();
    // A request of the asset scheme for `path` ("/index.html").
    std::future<std::optional<AssetResponse>> fetch_asset(std::string path);

    // --- What happened (any thread) ---

    std::vector<Event> events() const;
    std::vector<Event> events(EventKind kind) const;
    // Labels of the open windows, in the order they were created.
    std::vector<std::string> open_windows() const;
    bool has_window(std::string_view label) const;
    // The attributes an open window was created with.
    std::optional<WindowAttributes> window(std::string_view label) const;
    std::optional<std::string> current_url(std::string_view label) const;
    // Scripts evaluated in `label`, in order, whether or not it is open now.
    std::vector<std::string> scripts(std::string_view label) const;
    // The code given to quit(), once the loop was told to end.
    std::optional<int> quit_code() const;
    bool loop_running() const;
    bool loop_ended() const;

    // Re-evaluates `condition` (on the calling thread, without any lock of
    // the backend held) whenever something is recorded, and at least every
    // 20 ms, until it holds or `timeout` passes. True when it held.
    bool wait_until(const std::function<bool()>& condition,
                    std::chrono::milliseconds timeout = std::chrono::milliseconds{5000}) const;
    bool wait_for_window(std::string_view label,
                         std::chrono::milliseconds timeout = std::chrono::milliseconds{5000}) const;
    bool wait_for_event(EventKind kind,
                        std::chrono::milliseconds timeout = std::chrono::milliseconds{5000}) const;

    // --- Backend ---
    Result<void> init(BackendHost& host, const AppContext& context) override;
    int run() override;
    void quit(int code) override;
    bool post(std::function<void()> task) override;
    bool on_main_thread() const override;
    Result<void> create_window(const WindowAttributes& attributes) override;
    Result<void> eval(std::string_view label, const std::string& script) override;
    Result<void> close(std::string_view label) override;
    Result<void> unminimize(std::string_view label) override;
    Result<void> set_focus(std::string_view label) override;
    void shutdown() override;

  private:
    struct OpenWindow {
        WindowAttributes attributes;
        std::string current_url;
        std::uint64_t order = 0;
    };

    std::future<PageReply> deliver_call(std::string label, std::optional<std::string> page_url,
                                        std::string command, InvokeBody body);
    void record(Event event);  // with mutex_ held
    Result<void> record_window_work(EventKind kind, std::string_view label,
                                    std::string script = {});

    BackendHost* host_ = nullptr;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::uint64_t version_ = 0;
    std::thread::id main_thread_;

    std::optional<std::string> init_failure_;
    std::map<std::string, std::string, std::less<>> create_failures_;

    std::deque<std::function<void()>> tasks_;
    bool running_ = false;
    bool quit_ = false;
    bool ended_ = false;
    int code_ = 0;

    std::map<std::string, OpenWindow, std::less<>> windows_;
    std::uint64_t next_order_ = 0;
    std::vector<Event> log_;
};

}  // namespace framework::recording
