#include "manifest/core_manifests.hpp"

#include <array>
#include <string_view>

namespace manifest {

namespace {

// The core command groups. "core" itself only gathers the others' default sets.
constexpr std::array<std::string_view, 9> kCoreGroups = {
    "core:app",       "core:event", "core:image",   "core:menu",   "core:path",
    "core:resources", "core:tray",  "core:webview", "core:window",
};

// The order in which "core:default" names the groups' default sets.
constexpr std::array<std::string_view, 9> kCoreDefaultOrder = {
    "core:path",  "core:event",     "core:window", "core:webview", "core:app",
    "core:image", "core:resources", "core:menu",   "core:tray",
};

framework::PermissionGroup default_set(std::vector<std::string> permissions) {
    return {.identifier = "default", .description = "", .permissions = std::move(permissions)};
}

}  // namespace

framework::ManifestMap build_core_manifests(framework::ManifestMap manifests) {
    std::vector<std::string> core_default;
    for (std::string_view group : kCoreDefaultOrder) {
        core_default.push_back(std::string(group) + ":default");
    }
    manifests.emplace("core", framework::PermissionManifest{
                                  .default_set = default_set(std::move(core_default)),
                                  .permissions = {},
                                  .permission_sets = {},
                                  .global_scope_schema = std::nullopt,
                              });
    // This framework serves pages no command of its own, so each group's
    // permission map, and the allow list of its default set, is empty.
    for (std::string_view group : kCoreGroups) {
        manifests.emplace(group, framework::PermissionManifest{
                                     .default_set = default_set({}),
                                     .permissions = {},
                                     .permission_sets = {},
                                     .global_scope_schema = std::nullopt,
                                 });
    }
    return manifests;
}

}  // namespace manifest
