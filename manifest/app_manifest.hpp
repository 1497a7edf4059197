// The program's own permission manifest, "__app-acl__".
#pragma once

#include "framework/acl.hpp"

namespace manifest {

// A manifest map with the single entry "__app-acl__": one allow and one deny
// permission for each page command, no default set.
framework::ManifestMap build_app_manifest();

}  // namespace manifest
