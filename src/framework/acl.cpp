/*
 * Decides whether a page may run a command, and lets grants be added while the program runs.
 * Adding a capability checks its URL patterns, expands its permission names through the manifests,
 * then files a copy of its context under the command names they allow or deny. A check looks the
 * command up in those two tables and compares the caller with the contexts found. Both hold the
 * same mutex, so a check sees a capability's grants completely or not at all.
 */
#include "framework/acl.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "framework/acl/url_pattern.hpp"
#include "url/url.hpp"

namespace framework {

namespace {

constexpr std::string_view kAppManifest = "__app-acl__";
constexpr std::string_view kDefaultSet = "default";

// The platform name a capability's `platforms` list must hold to apply here.
#if defined(__APPLE__)
constexpr std::string_view kCurrentPlatform = "macOS";
#else
constexpr std::string_view kCurrentPlatform = "linux";
#endif

std::unexpected<Error> refusal(std::string_view command) {
    return fail("Command " + std::string(command) + " not allowed by ACL", "Acl");
}

bool contains(const std::vector<std::string>& labels, std::string_view label) {
    return std::ranges::find(labels, label) != labels.end();
}

// Labels are compared exactly, and a grant with both label lists empty matches no caller. The
// origin then picks the test: local pages depend on the flag alone, remote pages on the URL
// patterns alone, so a remote page is refused when the pattern list is empty.
bool grant_matches(const GrantContext& grant, const CallContext& caller) {
    // A grant names windows, webviews or both; naming either is enough.
    if (!contains(grant.windows, caller.window_label) &&
        !contains(grant.webviews, caller.webview_label)) {
        return false;
    }
    if (caller.origin == PageOrigin::Local) {
        return grant.local;
    }
    return std::ranges::any_of(grant.remote_urls, [&](const std::string& pattern) {
        return remote_pattern_matches(pattern, caller.page_url);
    });
}

bool any_grant_matches(const GrantTable& table, std::string_view command,
                       const CallContext& caller) {
    // The table's default comparator cannot search by string_view, hence the temporary key. A
    // command without an entry counts as no match.
    const auto found = table.find(std::string(command));
    return found != table.end() && std::ranges::any_of(found->second, [&](const GrantContext& g) {
               return grant_matches(g, caller);
           });
}

// Resolves permission identifiers to the permissions they stand for. An
// identifier without ":" belongs to the application's own manifest; otherwise
// the manifest is named before the last ":". Within a manifest the name is a
// permission, a permission set, or "default" for the default set.
class PermissionResolver {
  public:
    explicit PermissionResolver(const ManifestMap& manifests) : manifests_(manifests) {}

    Result<void> resolve(std::string_view identifier, std::string_view capability,
                         std::vector<const CommandPermission*>& out) {
        return resolve_in(kAppManifest, identifier, capability, out);
    }

  private:
    Result<void> resolve_in(std::string_view home, std::string_view identifier,
                            std::string_view capability,
                            std::vector<const CommandPermission*>& out) {
        std::string_view manifest_key = home;
        std::string_view name = identifier;
        // "core:window:default" splits at its last colon into manifest "core:window" and name
        // "default"; splitting at the first would look for a manifest called "core".
        if (const auto colon = identifier.rfind(':'); colon != std::string_view::npos) {
            manifest_key = identifier.substr(0, colon);
            name = identifier.substr(colon + 1);
        }
        const auto manifest = manifests_.find(std::string(manifest_key));
        if (manifest == manifests_.end()) {
            return not_found(identifier, capability);
        }
        const PermissionManifest& m = manifest->second;
        // Order decides between equal names: a permission wins over a set, and a set listed under
        // "default" wins over the manifest's default set.
        if (const auto permission = m.permissions.find(std::string(name));
            permission != m.permissions.end()) {
            // Points into the manifest map, so the result is usable only while that map stays
            // unchanged; the caller holds the lock for that time.
            out.push_back(&permission->second);
            return {};
        }
        const PermissionGroup* group = nullptr;
        if (const auto set = m.permission_sets.find(std::string(name));
            set != m.permission_sets.end()) {
            group = &set->second;
        } else if (name == kDefaultSet && m.default_set) {
            group = &*m.default_set;
        }
        if (group == nullptr) {
            return not_found(identifier, capability);
        }
        const std::string set_key = std::string(manifest_key) + ":" + std::string(name);
        // The set holds the groups on the current path of the recursion. If a includes b and b
        // includes a, the second insert of a fails, which ends what would be endless recursion.
        if (!expanding_.insert(set_key).second) {
            return fail("Permission set " + set_key + " includes itself", "Acl");
        }
        for (const std::string& member : group->permissions) {
            // Passing this manifest's key as home makes a member without a colon resolve beside
            // its set, not in the application's manifest.
            if (auto resolved = resolve_in(manifest_key, member, capability, out); !resolved) {
                return resolved;
            }
        }
        // Leaving the path lets another branch reach the same set again. If a includes b and c,
        // and both include d, that is no cycle; d's permissions are then listed twice.
        expanding_.erase(set_key);
        return {};
    }

    static std::unexpected<Error> not_found(std::string_view identifier,
                                            std::string_view capability) {
        return fail("Permission " + std::string(identifier) + " of capability " +
                        std::string(capability) + " not found",
                    "Acl");
    }

    const ManifestMap& manifests_;
    std::set<std::string> expanding_;
};

}  // namespace

AccessAuthority::AccessAuthority(ManifestMap manifests, ResolvedGrants grants)
    : manifests_(std::move(manifests)),
      allowed_(std::move(grants.allowed_commands)),
      denied_(std::move(grants.denied_commands)),
      command_scopes_(std::move(grants.command_scopes)),
      global_scopes_(std::move(grants.global_scopes)),
      app_commands_guarded_(grants.app_commands_guarded) {}

// A mutex cannot be moved, so the new object gets its own. The members are assigned in the body,
// not in an initialiser list, so that the source is locked before it is read.
AccessAuthority::AccessAuthority(AccessAuthority&& other) noexcept {
    std::lock_guard lock(other.mutex_);
    manifests_ = std::move(other.manifests_);
    allowed_ = std::move(other.allowed_);
    denied_ = std::move(other.denied_);
    command_scopes_ = std::move(other.command_scopes_);
    global_scopes_ = std::move(other.global_scopes_);
    app_commands_guarded_ = other.app_commands_guarded_;
}

AccessAuthority& AccessAuthority::operator=(AccessAuthority&& other) noexcept {
    if (this != &other) {
        // Takes both mutexes without deadlock, even if another thread assigns in the opposite
        // direction. The self-assignment test above keeps the same mutex from being locked twice.
        std::scoped_lock lock(mutex_, other.mutex_);
        manifests_ = std::move(other.manifests_);
        allowed_ = std::move(other.allowed_);
        denied_ = std::move(other.denied_);
        command_scopes_ = std::move(other.command_scopes_);
        global_scopes_ = std::move(other.global_scopes_);
        app_commands_guarded_ = other.app_commands_guarded_;
    }
    return *this;
}

Result<void> AccessAuthority::check(std::string_view command, const CallContext& caller) const {
    std::lock_guard lock(mutex_);
    // The framework serves pages no command of its own, so every name is one of
    // the application's commands, checked only while they are guarded.
    if (!app_commands_guarded_) {
        // Denied grants are not consulted either while the guard is off.
        return {};
    }
    // A matching denial wins over any number of matching grants, whatever order they were added
    // in. A command nobody was granted is refused.
    if (!any_grant_matches(allowed_, command, caller) ||
        any_grant_matches(denied_, command, caller)) {
        return refusal(command);
    }
    return {};
}

Result<void> AccessAuthority::add_runtime_capability(const CapabilityRecord& capability) {
    // Needs no lock, as it reads just the argument. It runs before the platform test, so a bad
    // pattern is an error even in a capability meant for another platform.
    for (const std::string& pattern : capability.remote_urls) {
        if (auto valid = validate_remote_pattern(pattern); !valid) {
            return fail("Capability " + capability.identifier + ": " + valid.error(), "Acl");
        }
    }

    std::lock_guard lock(mutex_);
    // A capability limited to other platforms grants nothing here.
    if (capability.platforms && !contains(*capability.platforms, kCurrentPlatform)) {
        // An absent list means no limit, while a present but empty one matches no platform.
        // Permission names are not resolved on this path, so an unknown one goes unreported.
        return {};
    }
    // Resolve everything before touching the tables, so a failure adds nothing.
    std::vector<const CommandPermission*> permissions;
    PermissionResolver resolver(manifests_);
    for (const std::string& identifier : capability.permissions) {
        if (auto resolved = resolver.resolve(identifier, capability.identifier, permissions);
            !resolved) {
            return resolved;
        }
    }

    const GrantContext context{
        .local = capability.local,
        .remote_urls = capability.remote_urls,
        .windows = capability.windows,
        .webviews = capability.webviews,
    };
    for (const CommandPermission* permission : permissions) {
        for (const std::string& command : permission->allowed_commands) {
            // Grants accumulate: adding the same capability twice stores equal contexts twice,
            // which leaves the outcome of a check unchanged.
            allowed_[command].push_back(context);
        }
        for (const std::string& command : permission->denied_commands) {
            denied_[command].push_back(context);
        }
    }
    return {};
}

}  // namespace framework
