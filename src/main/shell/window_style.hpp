// What the loading window and the workbench window have in common.
#pragma once

#include <string>

#include "framework/window.hpp"

namespace tovin_desktop {

// Both windows open at this inner size and cannot be made smaller than the
// minimum; logical units (points), not pixels.
inline constexpr framework::LogicalSize kWindowInnerSize{1180, 780};
inline constexpr framework::LogicalSize kWindowMinInnerSize{720, 480};

inline std::string window_title(bool demo) {
    return demo ? "Tovin（演示）" : "Tovin";
}

// Title, sizes, centring and the navigation policy, shared by both windows.
framework::WebviewWindowBuilder& apply_window_style(framework::WebviewWindowBuilder& builder,
                                                    bool demo);

}  // namespace tovin_desktop
