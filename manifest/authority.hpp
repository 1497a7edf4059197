// The access authority the application starts with.
#pragma once

#include "framework/acl.hpp"
#include "framework/context.hpp"

namespace manifest {

// Grants resolved from the configuration's capabilities. The configuration
// declares none, so every table is empty and the program's own commands are
// guarded: each page call is refused until a capability is added at run time.
framework::ResolvedGrants resolve_grants(const framework::AppSettings& settings);

framework::AccessAuthority new_access_authority(framework::ManifestMap manifests,
                                                framework::ResolvedGrants grants);

}  // namespace manifest
