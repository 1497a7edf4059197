// The workbench window "main" on the gateway's address.
#pragma once

#include <string>
#include <string_view>

#include "framework/app.hpp"
#include "framework/window.hpp"
#include "url/url.hpp"

namespace tovin_desktop {

inline constexpr std::string_view kMainLabel = "main";

// Builds window "main" on `address` with `script` as its one initialisation
// script (top frame only), then asks for window "loading" to close; a failed
// close request is ignored. Waits for the main thread's answer.
framework::Result<framework::Window> open_main_window(const framework::AppHandle& app,
                                                      const framework::Window& loading,
                                                      const url::Url& address, bool demo,
                                                      std::string script);

// Start-up worker, once the gateway is stored: grants the gateway's origin the
// notification commands, reads the preferences, builds the injected script and
// opens "main". A failure is shown at once in the loading page as
// "无法打开工作台：" and the framework's text, and "loading" stays open.
void open_workbench(const framework::AppHandle& app, const framework::Window& loading,
                    const url::Url& address, bool demo);

}  // namespace tovin_desktop
