// The seam between the framework's core and a windowing backend (GTK +
// WebKitGTK for the application, a recording backend for tests). The core owns
// policy (access checks, state, dispatch); a backend owns windows and the loop.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/error.hpp"
#include "framework/invoke.hpp"
#include "framework/window.hpp"

namespace framework {

struct AppContext;

// A page's command call as the backend received it. The window and webview
// labels come from where the message arrived; the page URL from the webview
// itself at delivery.
struct PageCall {
    std::string window_label;
    std::string webview_label;
    std::string page_url;
    std::string command;
    InvokeBody body;
    // Answers the page with the JSON text of the value (ok) or of the error
    // (a JSON string for text errors). The core calls it at most once, and
    // calls and destroys it on the main thread only, while the loop runs.
    std::function<void(bool ok, std::string json_text)> reply;
};

// Served bytes of the asset scheme.
struct AssetResponse {
    std::vector<std::uint8_t> bytes;
    std::string mime_type;
};

// Implemented by the core; every method is called on the main thread.
class BackendHost {
  public:
    virtual ~BackendHost() = default;
    // The loop is running: run the setup hook and deliver Ready.
    virtual void loop_ready() = 0;
    // A navigation or new-window request for `address` in window `label`.
    virtual bool decide_navigation(std::string_view label, const url::Url& address) = 0;
    // A page called a command through the bridge.
    virtual void page_call(PageCall call) = 0;
    // A request of the asset scheme for `path`: the request URL's path
    // ("/index.html"), without query or fragment. nullopt: not found.
    virtual std::optional<AssetResponse> asset(std::string_view path) = 0;
    // A window was closed by the user or by close(); the backend has destroyed it.
    virtual void window_closed(std::string_view label) = 0;
    // The user asked to quit (menu accelerator): behave like an exit request with code 0.
    virtual void quit_requested() = 0;
};

class Backend {
  public:
    virtual ~Backend() = default;

    // Prepares the backend; fails when it cannot start (no display).
    virtual Result<void> init(BackendHost& host, const AppContext& context) = 0;

    // Runs the loop on the calling (main) thread until quit(); calls
    // host.loop_ready() once as the loop starts. Returns the code given to quit().
    virtual int run() = 0;
    // Main thread: ends the loop with `code`.
    virtual void quit(int code) = 0;
    // Any thread: queues `task` for the main thread and wakes the loop. False
    // once the loop has ended and takes no more work. Never runs the task
    // inside the call, not even on the main thread or before the loop runs
    // (so not g_main_context_invoke, which may call it at once on the caller's
    // thread). Tasks posted before run() run once the loop runs.
    virtual bool post(std::function<void()> task) = 0;
    virtual bool on_main_thread() const = 0;

    // Main thread: window work. The backend injects its own bridge script into
    // the top frame of every page at document start, before the window's own
    // scripts; it defines kInvokeExpression and refuses messages without its
    // per-launch key.
    //
    // create_window gets the full address in attributes.url.location: an
    // application page is already resolved to "tovin://localhost/<path>". The
    // label is not in use. Navigation goes through host.decide_navigation,
    // not attributes.on_navigation.
    virtual Result<void> create_window(const WindowAttributes& attributes) = 0;
    virtual Result<void> eval(std::string_view label, const std::string& script) = 0;
    virtual Result<void> close(std::string_view label) = 0;
    virtual Result<void> unminimize(std::string_view label) = 0;
    virtual Result<void> set_focus(std::string_view label) = 0;
    // Main thread, after run() has returned: releases every window and the
    // loop's resources, including tasks still queued.
    virtual void shutdown() = 0;
};

}  // namespace framework
