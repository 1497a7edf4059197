/*
 * Builds the application context in one straight pass, with ownership moving from step to step:
 * the manifests pass into the authority, and the authority, settings and boxed asset table pass
 * into the context.
 */
#include "manifest/context.hpp"

#include "manifest/app_manifest.hpp"
#include "manifest/app_settings.hpp"
#include "manifest/authority.hpp"
#include "manifest/core_manifests.hpp"
#include "manifest/window_icon.hpp"

namespace manifest {

framework::AppContext assemble_context(framework::AppSettings settings, PackageStep package,
                                       framework::AccessAuthority authority) {
    return framework::AppContext{
        .config = std::move(settings),
        .assets = std::move(package.assets),
        .default_window_icon = default_window_icon(),
        .app_icon = std::nullopt,
        .package_info = std::move(package.package_info),
        .authority = std::move(authority),
        .plugin_page_scripts = std::nullopt,
    };
}

framework::AppContext build_context(AssetTable assets) {
    framework::AppSettings settings = build_app_settings();
    PackageStep package = build_package_info(assets);
    framework::ManifestMap manifests = build_app_manifest();
    // The core manifests are added with emplace, so an entry already present under the same key is
    // kept.
    manifests = build_core_manifests(std::move(manifests));
    // Must come before the settings are moved into the context, because it reads their capability
    // list; a non-empty list is fatal.
    framework::ResolvedGrants grants = resolve_grants(settings);
    framework::AccessAuthority authority =
        new_access_authority(std::move(manifests), std::move(grants));
    return assemble_context(std::move(settings), std::move(package), std::move(authority));
}

framework::AppContext context_thread_main(AssetTable assets) {
    return build_context(assets);
}

}  // namespace manifest
