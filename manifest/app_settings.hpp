// The configuration record the application is built from.
#pragma once

#include "framework/context.hpp"

namespace manifest {

inline constexpr std::string_view kProductName = "Tovin";

// Product name, version, identifier, front-end folder and bundle icons; every
// run-time setting (windows, content-security policy, capabilities, tray, ...)
// is empty or off.
framework::AppSettings build_app_settings();

}  // namespace manifest
