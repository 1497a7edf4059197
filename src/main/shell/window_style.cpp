/*
 * Applies the shared look and navigation rule to the caller's builder. The settings land in that
 * same object, so a caller may chain on the result or ignore it.
 */
#include "main/shell/window_style.hpp"

#include "main/shell/navigation.hpp"

namespace tovin_desktop {

framework::WebviewWindowBuilder& apply_window_style(framework::WebviewWindowBuilder& builder,
                                                    bool demo) {
    return builder.title(window_title(demo))
        .inner_size(kWindowInnerSize.width, kWindowInnerSize.height)
        .min_inner_size(kWindowMinInnerSize.width, kWindowMinInnerSize.height)
        .center()
        .on_navigation([](const url::Url& address) { return allow_navigation(address); });
}

}  // namespace tovin_desktop
