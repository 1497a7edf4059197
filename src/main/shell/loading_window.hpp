// The start-up window on the application's own loading page.
#pragma once

#include <string_view>

#include "framework/app.hpp"
#include "framework/window.hpp"

namespace tovin_desktop {

inline constexpr std::string_view kLoadingLabel = "loading";

// Main thread. Builds window "loading" on the embedded page "index.html".
framework::Result<framework::Window> open_loading_window(const framework::AppHandle& app,
                                                         bool demo);

}  // namespace tovin_desktop
