// Windows with one webview each, both under one label.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/error.hpp"
#include "url/url.hpp"

namespace framework {

class AppHandle;
namespace detail {
class AppCore;
}

// What a webview opens: one of the application's own pages (served under the
// asset scheme), or an external address.
struct WebviewUrl {
    enum class Kind { App, External };
    Kind kind = Kind::App;
    std::string location;  // the app page path ("index.html") or the external href

    static WebviewUrl app(std::string path) { return {Kind::App, std::move(path)}; }
    static WebviewUrl external(const url::Url& address) { return {Kind::External, address.href()}; }
};

// Decides, on the main thread, whether a webview may go to an address.
using NavigationHandler = std::function<bool(const url::Url&)>;

struct LogicalSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

// Everything a window is built from.
struct WindowAttributes {
    std::string label;
    WebviewUrl url;
    std::string title;
    std::optional<LogicalSize> inner_size;
    std::optional<LogicalSize> min_inner_size;
    bool center = false;
    NavigationHandler on_navigation;
    std::vector<std::string> initialization_scripts;  // top frame only, at document start
};

// A handle to a window and its webview. Cheap to copy; every method may be
// called from any thread. On the main thread the work is done at once; from
// any other thread it is queued for the main thread and the method answers at
// once.
class Window {
  public:
    Window(std::shared_ptr<detail::AppCore> core, std::string label);

    const std::string& label() const { return label_; }

    // Queues the script for the webview and answers at once; fails when the
    // window is gone or the loop takes no more work.
    Result<void> eval(std::string script) const;
    Result<void> close() const;
    Result<void> unminimize() const;
    Result<void> set_focus() const;

  private:
    std::shared_ptr<detail::AppCore> core_;
    std::string label_;
};

class WebviewWindowBuilder {
  public:
    WebviewWindowBuilder(const AppHandle& app, std::string label, WebviewUrl url);

    WebviewWindowBuilder& title(std::string title);
    WebviewWindowBuilder& inner_size(double width, double height);
    WebviewWindowBuilder& min_inner_size(double width, double height);
    WebviewWindowBuilder& center();
    WebviewWindowBuilder& on_navigation(NavigationHandler handler);
    WebviewWindowBuilder& initialization_script(std::string script);

    // Creates the window on the main thread. Called from another thread it
    // waits for the main thread's answer.
    Result<Window> build();

  private:
    std::shared_ptr<detail::AppCore> core_;
    WindowAttributes attributes_;
};

}  // namespace framework
