/*
 * Hands out the notification centre once the main bundle is known to have an identifier. The
 * result is either the installed substitute or the system's own centre, and a mutex guards the
 * substitute pointer.
 */
#include "notifications/notification_center.hpp"

#include <mutex>

#include "platform/foundation/ns_bundle.hpp"

namespace tovin_desktop::notifications {

using platform::objc::objc_release;
using platform::objc::objc_retain;
using platform::un::UNUserNotificationCenter;

namespace {

std::mutex substitute_mutex;
UNUserNotificationCenter* substitute = nullptr;  // owned

UNUserNotificationCenter* current_center() {
    {
        std::lock_guard lock(substitute_mutex);
        if (substitute != nullptr) {
            // Retained while the lock is held; otherwise a concurrent replacement could release
            // the last reference between the read and the retain.
            objc_retain(substitute);
            return substitute;
        }
    }
    return UNUserNotificationCenter::currentNotificationCenter();
}

}  // namespace

std::expected<UNUserNotificationCenter*, std::string> notification_center() {
    auto* bundle = platform::foundation::NSBundle::mainBundle();
    auto* identifier = bundle->bundleIdentifier();
    if (identifier == nullptr) {
        objc_release(bundle);
        return std::unexpected(std::string(kNoBundleIdentifierText));
    }
    objc_release(identifier);
    objc_release(bundle);
    return current_center();
}

void set_notification_center_for_testing(UNUserNotificationCenter* center) {
    // Retaining first keeps the object alive when the same centre is installed twice. The old one
    // is released after the unlock, so no deallocation runs under the mutex.
    objc_retain(center);
    UNUserNotificationCenter* previous = nullptr;
    {
        std::lock_guard lock(substitute_mutex);
        previous = substitute;
        substitute = center;
    }
    objc_release(previous);
}

}  // namespace tovin_desktop::notifications
