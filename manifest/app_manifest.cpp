/*
 * Turns the compile-time table kAppPermissions into the map the framework takes, with one manifest
 * under kAppManifestKey.
 */
#include "manifest/app_manifest.hpp"

#include "manifest/app_permissions.hpp"

namespace manifest {

framework::ManifestMap build_app_manifest() {
    std::map<std::string, framework::CommandPermission> permissions;
    for (const AppPermission& permission : kAppPermissions) {
        framework::CommandPermission record;
        record.identifier = std::string(permission.identifier.view());
        // Selects the list to fill and leaves the other empty: "allow-notification-post" allows
        // notification_post and denies nothing.
        auto& commands = permission.effect == PermissionEffect::Allow ? record.allowed_commands
                                                                      : record.denied_commands;
        commands.emplace_back(permission.command);
        // Moving the record in the same call is fine, as the pair copies its key before it builds
        // its value from the record.
        permissions.emplace(record.identifier, std::move(record));
    }

    framework::ManifestMap manifests;
    manifests.emplace(kAppManifestKey, framework::PermissionManifest{
                                           .default_set = std::nullopt,
                                           .permissions = std::move(permissions),
                                           .permission_sets = {},
                                           .global_scope_schema = std::nullopt,
                                       });
    return manifests;
}

}  // namespace manifest
