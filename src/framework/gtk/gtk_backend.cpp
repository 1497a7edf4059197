/*
 * Runs the GTK main loop and owns the windows by label, with the web context and services they
 * share. init prepares everything the other calls rely on; before it succeeds, run returns 1, post
 * returns false and create_window fails. Every destroyed window comes back through
 * window_destroyed, which drops its record and tells the host unless shutdown is under way. run
 * closes the task queue when the loop ends, and shutdown then destroys the remaining windows
 * before releasing the context.
 */
#include "framework/gtk/gtk_backend.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <map>

#include "framework/gtk/app_identity.hpp"
#include "framework/gtk/asset_scheme.hpp"
#include "framework/gtk/bridge_script.hpp"
#include "framework/gtk/gobject_ptr.hpp"
#include "framework/gtk/main_thread.hpp"
#include "framework/gtk/web_window.hpp"

namespace framework::gtk {

namespace {

// Used for the error text only: the display given on the command line wins over DISPLAY, and an
// empty result means neither was set.
std::string display_name() {
    if (const char* name = gdk_get_display_arg_name()) {
        return name;
    }
    const char* name = std::getenv("DISPLAY");
    return name ? name : "";
}

Error window_not_found(std::string_view label) {
    return Error{"window not found: " + std::string(label), "Gtk"};
}

class GtkBackend final : public Backend {
  public:
    // Safe to follow an explicit shutdown(): the second pass finds no windows and an already empty
    // context.
    ~GtkBackend() override { shutdown(); }

    Result<void> init(BackendHost& host, const AppContext& context) override {
        apply_app_names(context);
        if (!gtk_init_check(nullptr, nullptr)) {
            const std::string name = display_name();
            return fail(name.empty() ? "cannot open display: no display given"
                                     : "cannot open display: " + name,
                        "Gtk");
        }
        // Made before `main_` and `context_` are set, so a failure here leaves the backend in its
        // unstarted state.
        auto key = make_bridge_key();
        if (!key) {
            return std::unexpected(key.error());
        }
        main_ = std::make_shared<MainThread>();
        apply_default_icon(context);

        context_ = GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new());
        register_asset_scheme(context_.get(), host);

        services_.host = &host;
        services_.main = main_;
        services_.context = context_.get();
        services_.bridge_script = bridge_script(*key);
        services_.bridge_key = std::move(*key);
        services_.destroyed = [this](const std::string& label) { window_destroyed(label); };
        return {};
    }

    int run() override {
        if (!main_) {
            return 1;
        }
        // A quit() that came before the loop has already set the code, so the loop is skipped;
        // gtk_main would otherwise wait for a quit that has passed.
        if (!quit_code_) {
            // As an idle source, loop_ready runs from inside gtk_main, so a quit() made there
            // finds a running loop to end.
            g_idle_add_full(
                G_PRIORITY_DEFAULT,
                [](gpointer self) -> gboolean {
                    static_cast<GtkBackend*>(self)->services_.host->loop_ready();
                    return G_SOURCE_REMOVE;
                },
                this, nullptr);
            gtk_main();
        }
        main_->close();
        return quit_code_.value_or(0);
    }

    void quit(int code) override {
        if (quit_code_) {
            return;  // the first request decides the code
        }
        quit_code_ = code;
        // Outside a running loop there is nothing to stop; the stored code alone makes a later
        // run() return at once.
        if (gtk_main_level() > 0) {
            gtk_main_quit();
        }
    }

    bool post(std::function<void()> task) override { return main_ && main_->post(std::move(task)); }

    bool on_main_thread() const override { return main_ && main_->is_current(); }

    Result<void> create_window(const WindowAttributes& attributes) override {
        if (!context_) {
            return fail("the window system is not running", "Gtk");
        }
        if (windows_.contains(attributes.label)) {
            return fail("a window with label `" + attributes.label + "` already exists", "Gtk");
        }
        auto window = WebWindow::create(attributes, services_);
        windows_.emplace(attributes.label, std::move(window));
        return {};
    }

    Result<void> eval(std::string_view label, const std::string& script) override {
        return with_window(label, [&](WebWindow& window) { window.eval(script); });
    }
    Result<void> close(std::string_view label) override {
        return with_window(label, [](WebWindow& window) { window.destroy(); });
    }
    Result<void> unminimize(std::string_view label) override {
        return with_window(label, [](WebWindow& window) { window.unminimize(); });
    }
    Result<void> set_focus(std::string_view label) override {
        return with_window(label, [](WebWindow& window) { window.focus(); });
    }

    void shutdown() override {
        shutting_down_ = true;
        if (main_) {
            main_->close();
        }
        // Moved out first because destroy() calls window_destroyed, which extracts from
        // `windows_`. With that map empty, nothing is erased from the map being walked, and no
        // window is deleted before windows.clear().
        auto windows = std::move(windows_);
        windows_.clear();
        for (auto& [label, window] : windows) {
            window->destroy();
        }
        windows.clear();
        // Last, because the webviews were created on this context.
        context_.reset();
    }

  private:
    // `work` may destroy the window, which removes its map entry and deletes it, so neither `it`
    // nor the window may be used after the call.
    template <class Work>
    Result<void> with_window(std::string_view label, Work work) {
        auto it = windows_.find(label);
        if (it == windows_.end()) {
            return std::unexpected(window_not_found(label));
        }
        work(*it->second);
        return {};
    }

    void window_destroyed(const std::string& label) {
        // Extracting takes the label out of the map but keeps the window alive, so while
        // window_closed runs the host already finds the label free and may create a window under
        // it.
        auto node = windows_.extract(label);
        if (node.empty() || shutting_down_) {
            return;
        }
        services_.host->window_closed(label);
        // `node` (the window's record) goes here, after the host has heard of it.
    }

    std::shared_ptr<MainThread> main_;
    GObjectPtr<WebKitWebContext> context_;
    WindowServices services_;
    // std::less<> lets find take a string_view without building a string.
    std::map<std::string, std::unique_ptr<WebWindow>, std::less<>> windows_;
    std::optional<int> quit_code_;
    bool shutting_down_ = false;
};

}  // namespace

std::unique_ptr<framework::Backend> create_backend() {
    return std::make_unique<GtkBackend>();
}

}  // namespace framework::gtk
