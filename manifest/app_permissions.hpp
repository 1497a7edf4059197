// The page commands of the program and the permission identifiers derived from
// their names at compile time: "allow-"/"deny-" + the name with "_" as "-".
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace manifest {

inline constexpr std::string_view kAppManifestKey = "__app-acl__";

// In byte-wise order, which is also the order of the derived identifiers.
inline constexpr std::array<std::string_view, 5> kAppCommands = {
    "notification_post",   "notification_request",     "notification_set_preference",
    "notification_status", "notification_take_target",
};

enum class PermissionEffect { Allow, Deny };

// A permission identifier held in constant data.
class PermissionIdentifier {
  public:
    constexpr PermissionIdentifier() = default;
    constexpr PermissionIdentifier(PermissionEffect effect, std::string_view command) {
        append(effect == PermissionEffect::Allow ? "allow-" : "deny-");
        for (char c : command) {
            text_[size_++] = c == '_' ? '-' : c;
        }
    }
    constexpr std::string_view view() const { return {text_.data(), size_}; }

  private:
    constexpr void append(std::string_view part) {
        for (char c : part) {
            text_[size_++] = c;
        }
    }
    std::array<char, 48> text_{};
    std::size_t size_ = 0;
};

struct AppPermission {
    PermissionIdentifier identifier;
    PermissionEffect effect;
    std::string_view command;
};

// Every allow permission, then every deny permission, each in command order.
inline constexpr std::array<AppPermission, kAppCommands.size()* 2> kAppPermissions = [] {
    std::array<AppPermission, kAppCommands.size() * 2> table{};
    for (std::size_t i = 0; i < kAppCommands.size(); ++i) {
        table[i] = {
            {PermissionEffect::Allow, kAppCommands[i]}, PermissionEffect::Allow, kAppCommands[i]};
        table[kAppCommands.size() + i] = {
            {PermissionEffect::Deny, kAppCommands[i]}, PermissionEffect::Deny, kAppCommands[i]};
    }
    return table;
}();

static_assert(kAppPermissions[2].identifier.view() == "allow-notification-set-preference");
static_assert(kAppPermissions[9].identifier.view() == "deny-notification-take-target");

}  // namespace manifest
