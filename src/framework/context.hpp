// The application's build-time description, handed whole to the builder.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/acl.hpp"
#include "framework/assets.hpp"
#include "framework/semver.hpp"

namespace framework {

// Raw RGBA pixels (8 bits a channel, straight alpha, rows from the top) that
// live in the executable's constant data; never copied or freed.
struct Icon {
    std::span<const std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Plain: pages call commands directly, with no isolation page in between.
enum class PagePattern { Plain, Isolation };

struct SecuritySettings {
    std::optional<std::string> csp;
    std::optional<std::string> dev_csp;
    std::map<std::string, std::string> headers;
    std::vector<std::string> capabilities;
    bool dangerous_disable_asset_csp_modification = false;
    bool asset_protocol_enabled = false;
    std::vector<std::string> asset_protocol_scope;
    PagePattern pattern = PagePattern::Plain;
    bool freeze_prototype = false;
};

struct BundleSettings {
    std::vector<std::string> icon;
    std::optional<std::string> macos_minimum_system_version;
};

struct AppSettings {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::string frontend_dist;  // build time only
    std::vector<std::string> windows;  // none: every window is opened at run time
    SecuritySettings security;
    bool tray_icon = false;
    bool macos_private_api = false;
    bool with_global_api = false;
    bool enable_gtk_app_id = false;
    std::optional<std::string> dev_url;
    BundleSettings bundle;
    std::map<std::string, nlohmann::json> plugins;
};

struct AppPackageInfo {
    std::string name;
    SemVer version;
    std::string_view authors;
    std::string_view description;
    std::string_view package_name;
};

struct AppContext {
    AppSettings config;
    std::unique_ptr<EmbeddedAssets> assets;
    std::optional<Icon> default_window_icon;
    std::optional<Icon> app_icon;
    AppPackageInfo package_info;
    AccessAuthority authority;
    std::optional<std::vector<std::string>> plugin_page_scripts;
};

}  // namespace framework
