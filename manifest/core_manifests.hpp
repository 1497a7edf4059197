// The framework's core permission manifests.
#pragma once

#include "framework/acl.hpp"

namespace manifest {

// Adds the ten core manifests to `manifests`. The framework offers pages no
// core command, so their permission maps are empty; each carries its default
// set, and no page is ever granted any of them.
framework::ManifestMap build_core_manifests(framework::ManifestMap manifests);

}  // namespace manifest
