/*
 * Takes the shell from the loading page to the workbench. One origin, derived from the address,
 * serves both the command grant and the origin check in the injected script. The window is built
 * only after the grant succeeds, and a failure at either step is written to the loading page.
 */
#include "main/shell/main_window.hpp"

#include "main/shell/gateway_origin.hpp"
#include "main/shell/init_script.hpp"
#include "main/shell/loading_status.hpp"
#include "main/shell/notification_capability.hpp"
#include "main/shell/notification_preferences.hpp"
#include "main/shell/window_style.hpp"

namespace tovin_desktop {

namespace {
constexpr std::string_view kOpenFailed = "无法打开工作台：";

void show_open_failure(const framework::Window& loading, const framework::Error& error) {
    std::string text(kOpenFailed);
    text.append(error.message);
    set_loading_status(loading, text);
}
}  // namespace

framework::Result<framework::Window> open_main_window(const framework::AppHandle& app,
                                                      const framework::Window& loading,
                                                      const url::Url& address, bool demo,
                                                      std::string script) {
    framework::WebviewWindowBuilder builder(app, std::string(kMainLabel),
                                            framework::WebviewUrl::external(address));
    apply_window_style(builder, demo).initialization_script(std::move(script));
    auto window = builder.build();
    // Closing waits for a successful build, since after a failure the loading page is where the
    // caller shows the error.
    if (window) {
        (void)loading.close();
    }
    return window;
}

void open_workbench(const framework::AppHandle& app, const framework::Window& loading,
                    const url::Url& address, bool demo) {
    const std::string origin = gateway_origin(address);
    // Granting comes before the window exists, so that the first page it loads can already use the
    // commands. If the grant fails, neither the preferences are read nor a window is built.
    if (auto granted = add_notification_capability(app, origin); !granted) {
        show_open_failure(loading, granted.error());
        return;
    }
    std::string script = notifications_init_script(origin, read_notification_preferences());
    if (auto window = open_main_window(app, loading, address, demo, std::move(script)); !window) {
        show_open_failure(loading, window.error());
    }
}

}  // namespace tovin_desktop
