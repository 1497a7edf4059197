/*
 * Supplies what a test needs to start the framework: assets held in a map of strings, a permission
 * manifest made from command names, and a context that takes ownership of both. A test can pass
 * the result of app_manifest and a MapAssets to make_test_context, which moves them in beside an
 * empty set of grants. The manifest therefore declares permissions, but the context grants none of
 * them.
 */
#include "framework/recording/test_context.hpp"

#include <utility>

namespace framework::recording {

MapAssets::MapAssets(std::map<std::string, std::string, std::less<>> files)
    : files_(std::move(files)) {}

std::optional<std::vector<std::uint8_t>> MapAssets::get_asset(std::string_view path) const {
    auto it = files_.find(path);
    if (it == files_.end()) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(it->second.begin(), it->second.end());
}

std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> MapAssets::list_assets()
    const {
    std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> listed;
    for (const auto& [path, contents] : files_) {
        // The path views and byte spans point into files_ without a copy, so they are valid only
        // while this object lives; get_asset returns bytes of its own instead.
        listed.emplace_back(path, std::span(reinterpret_cast<const std::uint8_t*>(contents.data()),
                                            contents.size()));
    }
    return listed;
}

ManifestMap app_manifest(std::initializer_list<std::string_view> commands) {
    PermissionManifest manifest;
    for (std::string_view command : commands) {
        std::string suffix(command);
        for (char& c : suffix) {
            if (c == '_') {
                c = '-';
            }
        }
        CommandPermission allow;
        allow.identifier = "allow-" + suffix;
        // The command keeps its underscores and only the identifier gets dashes:
        // "notification_status" is listed under "allow-notification-status".
        allow.allowed_commands = {std::string(command)};
        CommandPermission deny;
        deny.identifier = "deny-" + suffix;
        deny.denied_commands = {std::string(command)};
        manifest.permissions.emplace(allow.identifier, allow);
        manifest.permissions.emplace(deny.identifier, deny);
    }
    ManifestMap manifests;
    manifests.emplace("__app-acl__", std::move(manifest));
    return manifests;
}

AppContext make_test_context(ManifestMap manifests, std::unique_ptr<EmbeddedAssets> assets) {
    AppContext context{.config = {},
                       .assets = std::move(assets),
                       .default_window_icon = std::nullopt,
                       .app_icon = std::nullopt,
                       .package_info = {},
                       .authority = AccessAuthority(std::move(manifests), ResolvedGrants{}),
                       .plugin_page_scripts = std::nullopt};
    context.config.product_name = "Tovin";
    return context;
}

}  // namespace framework::recording
