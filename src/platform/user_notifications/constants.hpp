#pragma once
// Option words, status values and action identifiers of the notification centre.

#include <cstdint>

#include "platform/foundation/ns_string.hpp"

namespace platform::un {

// requestAuthorizationWithOptions:
inline constexpr std::uint64_t UNAuthorizationOptionBadge = 1;
inline constexpr std::uint64_t UNAuthorizationOptionSound = 2;
inline constexpr std::uint64_t UNAuthorizationOptionAlert = 4;
inline constexpr std::uint64_t UNAuthorizationOptionProvisional = 64;

// UNNotificationSettings authorizationStatus
inline constexpr std::int64_t UNAuthorizationStatusNotDetermined = 0;
inline constexpr std::int64_t UNAuthorizationStatusDenied = 1;
inline constexpr std::int64_t UNAuthorizationStatusAuthorized = 2;
inline constexpr std::int64_t UNAuthorizationStatusProvisional = 3;
inline constexpr std::int64_t UNAuthorizationStatusEphemeral = 4;

// UNNotificationSettings alertStyle
inline constexpr std::int64_t UNAlertStyleNone = 0;
inline constexpr std::int64_t UNAlertStyleBanner = 1;
inline constexpr std::int64_t UNAlertStyleAlert = 2;

// What the delegate's willPresent answer asks for.
inline constexpr std::uint64_t UNNotificationPresentationOptionBadge = 1;
inline constexpr std::uint64_t UNNotificationPresentationOptionSound = 2;
inline constexpr std::uint64_t UNNotificationPresentationOptionAlert = 4;  // banner + list
inline constexpr std::uint64_t UNNotificationPresentationOptionList = 8;
inline constexpr std::uint64_t UNNotificationPresentationOptionBanner = 16;

// "com.apple.UNNotificationDefaultActionIdentifier": the user clicked the notification.
foundation::NSString* UNNotificationDefaultActionIdentifier();  // retained
// "com.apple.UNNotificationDismissActionIdentifier": the user dismissed it.
foundation::NSString* UNNotificationDismissActionIdentifier();  // retained

}  // namespace platform::un
