// The script injected into the workbench window's top frame.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tovin_desktop {

// Defines window.tovinDesktopNotifications (the preferences and an invoke
// function) in pages whose origin is `origin`, and does nothing elsewhere.
std::string notifications_init_script(std::string_view origin, const nlohmann::json& preferences);

}  // namespace tovin_desktop
