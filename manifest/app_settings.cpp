/*
 * Fills a default-constructed settings record: names and version texts are copied out of constants
 * into owned strings, and fields not assigned here keep the defaults that framework::AppSettings
 * gives them.
 */
#include "manifest/app_settings.hpp"

#include "generated/build_settings.hpp"

namespace manifest {

framework::AppSettings build_app_settings() {
    framework::AppSettings settings;
    settings.product_name = std::string(kProductName);
    settings.version = std::string(build::kVersion);
    settings.identifier = std::string(build::kBundleIdentifier);
    settings.frontend_dist = "loading";
    // The first icon also gives the default window icon.
    settings.bundle.icon = {"icons/icon.png", "icons/icon.icns"};
    settings.bundle.macos_minimum_system_version = "14.0";
    return settings;
}

}  // namespace manifest
