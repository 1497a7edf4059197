#include "manifest/authority.hpp"

#include "framework/fatal.hpp"

namespace manifest {

framework::ResolvedGrants resolve_grants(const framework::AppSettings& settings) {
    // Capabilities are only ever added at run time; a configured one would have
    // no definition to resolve against.
    if (!settings.security.capabilities.empty()) {
        framework::fatal("the configuration names capabilities, but none is defined");
    }
    return framework::ResolvedGrants{.allowed_commands = {},
                                     .denied_commands = {},
                                     .command_scopes = {},
                                     .global_scopes = {},
                                     .app_commands_guarded = true};
}

framework::AccessAuthority new_access_authority(framework::ManifestMap manifests,
                                                framework::ResolvedGrants grants) {
    return framework::AccessAuthority(std::move(manifests), std::move(grants));
}

}  // namespace manifest
