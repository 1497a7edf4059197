/*
 * Forwards window work to the application core. A Window is just a shared pointer to the core plus
 * a label, and its methods send the core a request naming that label. WebviewWindowBuilder gathers
 * attributes through chained setters, and nothing reaches the core until build() hands them over
 * and, on success, returns a Window for the same label.
 */
#include "framework/window.hpp"

#include "framework/app.hpp"
#include "framework/detail/app_core.hpp"

namespace framework {

// Does not check that a window with this label exists.
Window::Window(std::shared_ptr<detail::AppCore> core, std::string label)
    : core_(std::move(core)), label_(std::move(label)) {}

Result<void> Window::eval(std::string script) const {
    return core_->request_window(detail::WindowRequest::Eval, label_, std::move(script));
}

Result<void> Window::close() const {
    return core_->request_window(detail::WindowRequest::Close, label_);
}

Result<void> Window::unminimize() const {
    return core_->request_window(detail::WindowRequest::Unminimize, label_);
}

Result<void> Window::set_focus() const {
    return core_->request_window(detail::WindowRequest::SetFocus, label_);
}

// Shares ownership of the core, so the builder does not depend on the AppHandle staying alive.
WebviewWindowBuilder::WebviewWindowBuilder(const AppHandle& app, std::string label, WebviewUrl url)
    : core_(app.core()) {
    attributes_.label = std::move(label);
    attributes_.url = std::move(url);
}

WebviewWindowBuilder& WebviewWindowBuilder::title(std::string title) {
    attributes_.title = std::move(title);
    return *this;
}

WebviewWindowBuilder& WebviewWindowBuilder::inner_size(double width, double height) {
    attributes_.inner_size = LogicalSize{width, height};
    return *this;
}

WebviewWindowBuilder& WebviewWindowBuilder::min_inner_size(double width, double height) {
    attributes_.min_inner_size = LogicalSize{width, height};
    return *this;
}

WebviewWindowBuilder& WebviewWindowBuilder::center() {
    attributes_.center = true;
    return *this;
}

WebviewWindowBuilder& WebviewWindowBuilder::on_navigation(NavigationHandler handler) {
    attributes_.on_navigation = std::move(handler);
    return *this;
}

WebviewWindowBuilder& WebviewWindowBuilder::initialization_script(std::string script) {
    // Repeated calls add scripts in call order, whereas repeating one of the other setters
    // replaces the earlier value.
    attributes_.initialization_scripts.push_back(std::move(script));
    return *this;
}

Result<Window> WebviewWindowBuilder::build() {
    std::string label = attributes_.label;
    if (auto created = core_->create_window(attributes_); !created) {
        return std::unexpected(std::move(created.error()));
    }
    return Window(core_, std::move(label));
}

}  // namespace framework
