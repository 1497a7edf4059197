// Building the application context: the manifest as one value.
#pragma once

#include "framework/context.hpp"
#include "manifest/asset_table.hpp"
#include "manifest/package_info.hpp"

namespace manifest {

// Puts the pieces together in field order: configuration, embedded pages,
// default window icon, no application icon, package information, authority,
// no plugin page scripts.
framework::AppContext assemble_context(framework::AppSettings settings, PackageStep package,
                                       framework::AccessAuthority authority);

// Settings, package information, permission manifests and authority, then the
// assembled context. Reads no file; a bad version text is fatal.
framework::AppContext build_context(AssetTable assets);

// The manifest thread's body: takes over the table the entry built and returns
// the context. The caller owns the thread (8 MiB stack) and joins it.
framework::AppContext context_thread_main(AssetTable assets);

}  // namespace manifest
