#pragma once
// The delegate protocol: the selectors the centre sends and the shape of their implementations.
// The centre looks each one up in the delegate's class (class_getMethodImplementation) and skips
// a method the delegate lacks.

#include <cstdint>
#include <string_view>

#include "platform/objc/block.hpp"
#include "platform/objc/runtime.hpp"

namespace platform::un {

class UNUserNotificationCenter;
class UNNotification;
class UNNotificationResponse;

// Asked before a notification is shown; the block takes the presentation options (see
// constants.hpp). Called on the centre's D-Bus thread.
inline constexpr std::string_view kWillPresentNotificationSelector =
    "userNotificationCenter:willPresentNotification:withCompletionHandler:";
using WillPresentNotificationIMP = void (*)(objc::id self, objc::SEL,
                                            UNUserNotificationCenter* center,
                                            UNNotification* notification,
                                            objc::Block<void(std::uint64_t)>* completion);

// Told of a click on (or the dismissal of) one of the process's notifications. Called on the
// centre's D-Bus thread.
inline constexpr std::string_view kDidReceiveNotificationResponseSelector =
    "userNotificationCenter:didReceiveNotificationResponse:withCompletionHandler:";
using DidReceiveNotificationResponseIMP = void (*)(objc::id self, objc::SEL,
                                                   UNUserNotificationCenter* center,
                                                   UNNotificationResponse* response,
                                                   objc::Block<void()>* completion);

}  // namespace platform::un
