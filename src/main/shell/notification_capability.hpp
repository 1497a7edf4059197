// The run-time grant of the notification commands to the gateway's pages.
#pragma once

#include <string_view>

#include "framework/acl.hpp"
#include "framework/app.hpp"

namespace tovin_desktop {

// Pages of `origin` in window "main" only; never the application's own pages.
framework::CapabilityRecord notification_capability(std::string_view origin);

// Adds that capability to the application's access authority.
framework::Result<void> add_notification_capability(const framework::AppHandle& app,
                                                    std::string_view origin);

}  // namespace tovin_desktop
