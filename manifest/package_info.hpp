// The package information: name and version for the application menu.
#pragma once

#include <memory>
#include <string_view>

#include "framework/context.hpp"
#include "manifest/asset_table.hpp"

namespace manifest {

inline constexpr std::string_view kPackageName = "tovin-desktop";

// What the package step hands on: the boxed asset table and the package record.
struct PackageStep {
    std::unique_ptr<framework::EmbeddedAssets> assets;
    framework::AppPackageInfo package_info;
};

// Parses the package version; a text that is not a semantic version is fatal,
// with the parse error in the report.
framework::SemVer parse_package_version(std::string_view text);

// Moves the table to the heap (a copy of the small table, not of the page) and
// builds the package record from the configured name and version.
PackageStep build_package_info(AssetTable assets);

}  // namespace manifest
