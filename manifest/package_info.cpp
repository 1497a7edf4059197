/*
 * Makes the package record and places the asset table behind a pointer to its interface, the form
 * in which the context takes it over. The version text is parsed on the way, so a malformed one
 * stops the build of the context here.
 */
#include "manifest/package_info.hpp"

#include "framework/fatal.hpp"
#include "generated/build_settings.hpp"
#include "manifest/app_settings.hpp"

namespace manifest {

framework::SemVer parse_package_version(std::string_view text) {
    auto version = framework::parse_semver(text);
    if (!version) {
        // The dereference below needs a value, so this branch must not fall through.
        framework::fatal(
            "the package version \"" + std::string(text) + "\" is not a semantic version",
            version.error());
    }
    return *std::move(version);
}

PackageStep build_package_info(AssetTable assets) {
    return PackageStep{
        .assets = std::make_unique<AssetTable>(std::move(assets)),
        .package_info =
            framework::AppPackageInfo{
                .name = std::string(kProductName),
                .version = parse_package_version(build::kVersion),
                .authors = "",
                .description = "",
                .package_name = kPackageName,
            },
    };
}

}  // namespace manifest
