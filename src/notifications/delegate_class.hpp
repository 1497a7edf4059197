// TovinNotificationDelegate: the Objective-C class, declared at run time, whose
// one instance is the notification centre's delegate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/app.hpp"
#include "platform/objc/runtime.hpp"

namespace tovin_desktop::notifications {

inline constexpr std::string_view kDelegateClassName = "TovinNotificationDelegate";

// The instance state: one clone of the application handle, owned by the
// instance and released by its dealloc.
struct NotificationDelegateIvars {
    framework::AppHandle app;
};

// Where the class keeps its instance state. Written once, by
// register_delegate_class, before the once guard completes; read-only after.
struct DelegateClassLayout {
    platform::objc::Class cls = nullptr;
    std::ptrdiff_t ivars_offset = 0;      // a NotificationDelegateIvars*
    std::ptrdiff_t drop_flag_offset = 0;  // one byte, non-zero once the state is stored
};

// Declares and registers the class. Fatal when the run time refuses the class
// pair (the name is taken) or a method or instance variable.
void register_delegate_class();

// register_delegate_class at most once per process, whatever thread asks;
// later calls return at once.
void register_delegate_class_once();

// The layout recorded at registration. Call only after register_delegate_class_once.
const DelegateClassLayout& delegate_class_layout();

// The instance-state slots of an instance of the class.
NotificationDelegateIvars*& delegate_ivars(platform::objc::id instance);
std::uint8_t& delegate_drop_flag(platform::objc::id instance);

}  // namespace tovin_desktop::notifications
