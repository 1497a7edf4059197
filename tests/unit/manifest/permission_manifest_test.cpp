/*
 * Pins the content of the permission manifests the two builders produce, so that an added, dropped
 * or renamed entry fails a test. The application manifest is compared permission by permission.
 * The core manifests are checked by their keys, by the member order of the gathering set and by
 * rules applied to each group. Every test builds its own maps, so none depends on another having
 * run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manifest/app_manifest.hpp"
#include "manifest/core_manifests.hpp"

namespace {

using Names = std::vector<std::string>;

// The core builder takes the application map as its argument, and its result holds that entry next
// to the core ones. A test that uses this helper therefore sees all eleven keys.
framework::ManifestMap full_map() {
    return manifest::build_core_manifests(manifest::build_app_manifest());
}

TEST(PermissionManifests, ElevenManifestsWithTheApplicationsFirst) {
    Names keys;
    for (const auto& [key, manifest] : full_map()) {
        keys.push_back(key);
    }
    // Vectors compare in order, so this also fixes the iteration order: '_' (0x5f) sorts before
    // 'c' (0x63), and "core" before the longer "core:app".
    EXPECT_EQ(keys,
              (Names{"__app-acl__", "core", "core:app", "core:event", "core:image", "core:menu",
                     "core:path", "core:resources", "core:tray", "core:webview", "core:window"}));
}

TEST(PermissionManifests, ApplicationManifestHoldsTheTenCommandPermissions) {
    const framework::ManifestMap map = manifest::build_app_manifest();
    ASSERT_EQ(map.size(), 1u);
    const framework::PermissionManifest& app = map.at("__app-acl__");
    EXPECT_FALSE(app.default_set.has_value());
    EXPECT_TRUE(app.permission_sets.empty());
    EXPECT_FALSE(app.global_scope_schema.has_value());

    // Rows must stand in key order, because the loop below pairs them with the map by position. A
    // further command needs an allow row and a deny row, each at its sorted place.
    const struct {
        const char* identifier;
        Names allowed;
        Names denied;
    } expected[] = {
        {"allow-notification-post", {"notification_post"}, {}},
        {"allow-notification-request", {"notification_request"}, {}},
        {"allow-notification-set-preference", {"notification_set_preference"}, {}},
        {"allow-notification-status", {"notification_status"}, {}},
        {"allow-notification-take-target", {"notification_take_target"}, {}},
        {"deny-notification-post", {}, {"notification_post"}},
        {"deny-notification-request", {}, {"notification_request"}},
        {"deny-notification-set-preference", {}, {"notification_set_preference"}},
        {"deny-notification-status", {}, {"notification_status"}},
        {"deny-notification-take-target", {}, {"notification_take_target"}},
    };
    // Must stop the test on a mismatch: the loop advances the iterator once per row and would run
    // past the end of a shorter map.
    ASSERT_EQ(app.permissions.size(), std::size(expected));
    auto it = app.permissions.begin();
    for (const auto& e : expected) {
        // The name is held twice, as the map key and inside the permission, and both have to
        // agree.
        const auto& [key, permission] = *it++;
        EXPECT_EQ(key, e.identifier);
        EXPECT_EQ(permission.identifier, e.identifier);
        EXPECT_EQ(permission.allowed_commands, e.allowed) << e.identifier;
        EXPECT_EQ(permission.denied_commands, e.denied) << e.identifier;
        EXPECT_FALSE(permission.description.has_value()) << e.identifier;
        EXPECT_FALSE(permission.allowed_scope.has_value()) << e.identifier;
        EXPECT_FALSE(permission.denied_scope.has_value()) << e.identifier;
        EXPECT_FALSE(permission.platforms.has_value()) << e.identifier;
        EXPECT_FALSE(permission.version.has_value()) << e.identifier;
    }
}

TEST(PermissionManifests, CoreGathersTheGroupDefaultSetsInItsOwnOrder) {
    // Held in a local because `core` refers into it; a reference taken from the temporary would
    // dangle.
    const framework::ManifestMap map = full_map();
    const framework::PermissionManifest& core = map.at("core");
    EXPECT_TRUE(core.permissions.empty());
    ASSERT_TRUE(core.default_set.has_value());
    EXPECT_EQ(core.default_set->identifier, "default");
    EXPECT_EQ(core.default_set->description, "");
    // This order is not alphabetical like the map keys: path comes first and tray last.
    EXPECT_EQ(core.default_set->permissions,
              (Names{"core:path:default", "core:event:default", "core:window:default",
                     "core:webview:default", "core:app:default", "core:image:default",
                     "core:resources:default", "core:menu:default", "core:tray:default"}));
}

TEST(PermissionManifests, EveryCoreGroupHasADefaultSetOfItsOwnAllowPermissionsOnly) {
    for (const auto& [key, manifest] : full_map()) {
        // The colon leaves out "__app-acl__", which has no default set, and "core", whose members
        // name other sets instead of allow permissions.
        if (!key.starts_with("core:")) {
            continue;
        }
        ASSERT_TRUE(manifest.default_set.has_value()) << key;
        EXPECT_EQ(manifest.default_set->identifier, "default") << key;
        EXPECT_EQ(manifest.default_set->description, "") << key;
        for (const std::string& member : manifest.default_set->permissions) {
            EXPECT_TRUE(member.starts_with("allow-")) << key << ": " << member;
            // Members carry no group prefix, so each one must be found as a key in the same
            // manifest.
            EXPECT_TRUE(manifest.permissions.contains(member)) << key << ": " << member;
        }
        EXPECT_TRUE(manifest.permission_sets.empty()) << key;
        EXPECT_FALSE(manifest.global_scope_schema.has_value()) << key;
    }
}

}  // namespace
