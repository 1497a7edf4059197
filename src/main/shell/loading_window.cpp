/*
 * Builds the start-up window from the embedded page with the style the workbench window also gets;
 * a failed build comes back as the result's error.
 */
#include "main/shell/loading_window.hpp"

#include "main/shell/window_style.hpp"

namespace tovin_desktop {

framework::Result<framework::Window> open_loading_window(const framework::AppHandle& app,
                                                         bool demo) {
    framework::WebviewWindowBuilder builder(app, std::string(kLoadingLabel),
                                            framework::WebviewUrl::app("index.html"));
    return apply_window_style(builder, demo).build();
}

}  // namespace tovin_desktop
