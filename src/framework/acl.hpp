// Permission manifests, grants and the access authority that checks every page
// command before the command handler sees it.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/error.hpp"

namespace url {
class Url;
}

namespace framework {

struct CommandPermission {
    std::string identifier;
    std::vector<std::string> allowed_commands;
    std::vector<std::string> denied_commands;
    std::optional<std::string> description;
    std::optional<std::vector<nlohmann::json>> allowed_scope;
    std::optional<std::vector<nlohmann::json>> denied_scope;
    std::optional<std::vector<std::string>> platforms;
    std::optional<std::uint32_t> version;
};

struct PermissionGroup {
    std::string identifier;
    std::string description;
    std::vector<std::string> permissions;
};

struct PermissionManifest {
    std::optional<PermissionGroup> default_set;
    std::map<std::string, CommandPermission> permissions;
    std::map<std::string, PermissionGroup> permission_sets;
    std::optional<nlohmann::json> global_scope_schema;
};

// Ordered by byte-wise comparison of the keys.
using ManifestMap = std::map<std::string, PermissionManifest>;

// Where a page comes from: the application's own asset scheme, or anywhere else.
enum class PageOrigin { Local, Remote };

// What one grant applies to.
struct GrantContext {
    bool local = false;                    // the application's own pages
    std::vector<std::string> remote_urls;  // URL patterns such as "http://127.0.0.1:4310/*"
    std::vector<std::string> windows;      // window labels
    std::vector<std::string> webviews;     // webview labels
};

using GrantTable = std::map<std::string, std::vector<GrantContext>>;

struct ResolvedGrants {
    GrantTable allowed_commands;
    GrantTable denied_commands;
    std::map<std::uint64_t, nlohmann::json> command_scopes;
    std::map<std::string, nlohmann::json> global_scopes;
    bool app_commands_guarded = true;
};

// A capability added while the application runs.
struct CapabilityRecord {
    std::string identifier;
    std::string description;
    bool local = false;
    std::vector<std::string> remote_urls;
    std::vector<std::string> windows;
    std::vector<std::string> webviews;
    std::vector<std::string> permissions;
    std::optional<std::vector<std::string>> platforms;
};

// The calling page of one command.
struct CallContext {
    std::string_view window_label;
    std::string_view webview_label;
    const url::Url& page_url;
    PageOrigin origin;
};

// Thread-safe: check and addition take one lock.
class AccessAuthority {
public:
    AccessAuthority(ManifestMap manifests, ResolvedGrants grants);
    AccessAuthority(AccessAuthority&&) noexcept;
    AccessAuthority& operator=(AccessAuthority&&) noexcept;

    // Passes when an allowed grant for `command` matches the caller and no denied
    // grant does; otherwise fails with "Command <command> not allowed by ACL".
    Result<void> check(std::string_view command, const CallContext& caller) const;

    // Resolves the record's permissions (no ":" means the application's own
    // manifest "__app-acl__") and adds their grants for every later call.
    Result<void> add_runtime_capability(const CapabilityRecord& capability);

    const ManifestMap& manifests() const { return manifests_; }
    bool app_commands_guarded() const { return app_commands_guarded_; }

private:
    mutable std::mutex mutex_;
    ManifestMap manifests_;
    GrantTable allowed_;
    GrantTable denied_;
    std::map<std::uint64_t, nlohmann::json> command_scopes_;
    std::map<std::string, nlohmann::json> global_scopes_;
    bool app_commands_guarded_ = true;
};

}  // namespace framework
