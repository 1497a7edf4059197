/*
 * Builds an Objective-C class at run time and remembers where its two instance variables lie.
 * Registration allocates the class pair, adds methods, protocols and variables, registers the
 * pair, and then writes the class and both offsets into one file-level layout. The slot accessors
 * add those offsets to an instance's address, so they are meaningful only after registration has
 * finished. The once guard makes concurrent callers wait for the first, which is what lets the
 * layout be read without a lock.
 */
#include "notifications/delegate_class.hpp"

#include <bit>
#include <mutex>
#include <string>

#include "framework/fatal.hpp"
#include "notifications/delegate_methods.hpp"
#include "platform/user_notifications/delegate.hpp"

namespace tovin_desktop::notifications {

namespace objc = platform::objc;

namespace {

DelegateClassLayout layout;
std::once_flag registration;

// The run time's type encoding for both delegate methods: returns void (v), takes self (@), the
// selector (:), two objects (@@) and a block (@?). It has to change together with the C++
// signatures.
constexpr std::string_view kMethodTypes = "v@:@@@?";

// An unfinished class pair is not left behind in the run time.
[[noreturn]] void abandon_class(objc::Class cls, std::string_view message) {
    objc::objc_disposeClassPair(cls);
    framework::fatal(message);
}

void add_method(objc::Class cls, std::string_view selector, objc::IMP imp, std::string_view types) {
    if (!objc::class_addMethod(cls, objc::sel_registerName(selector), imp, types)) {
        abandon_class(cls, std::string("could not add method ")
                               .append(selector)
                               .append(" to ")
                               .append(kDelegateClassName));
    }
}

void add_ivar(objc::Class cls, std::string_view name, std::size_t size, std::size_t alignment,
              std::string_view types) {
    // The run time wants the alignment as a power-of-two exponent, so 8 becomes 3 and 1 becomes 0.
    // The argument must itself be a power of two.
    auto log2_alignment = static_cast<std::uint8_t>(std::countr_zero(alignment));
    if (!objc::class_addIvar(cls, name, size, log2_alignment, types)) {
        abandon_class(cls, std::string("could not add instance variable ")
                               .append(name)
                               .append(" to ")
                               .append(kDelegateClassName));
    }
}

// Called on a class that is already registered, so a missing variable goes straight to fatal and
// not through abandon_class, which serves the steps before registration.
std::ptrdiff_t ivar_offset(objc::Class cls, std::string_view name) {
    objc::Ivar ivar = objc::class_getInstanceVariable(cls, name);
    if (ivar == nullptr) {
        framework::fatal(std::string("instance variable ")
                             .append(name)
                             .append(" of ")
                             .append(kDelegateClassName)
                             .append(" not found"));
    }
    return objc::ivar_getOffset(ivar);
}

}  // namespace

void register_delegate_class() {
    objc::Class superclass = objc::objc_getClass("NSObject");
    objc::Class cls = objc::objc_allocateClassPair(superclass, kDelegateClassName, 0);
    if (cls == nullptr) {
        framework::fatal(std::string("could not create new class \"")
                             .append(kDelegateClassName)
                             .append("\", perhaps a class with that name already exists?"));
    }

    add_method(cls, "dealloc", reinterpret_cast<objc::IMP>(&dealloc), "v@:");
    for (std::string_view name : {"NSObject", "UNUserNotificationCenterDelegate"}) {
        // A protocol the run time does not know is skipped. The methods are added by selector
        // either way.
        if (objc::Protocol* protocol = objc::objc_getProtocol(name)) {
            objc::class_addProtocol(cls, protocol);
        }
    }
    add_method(cls, platform::un::kWillPresentNotificationSelector,
               reinterpret_cast<objc::IMP>(&will_present_notification), kMethodTypes);
    add_method(cls, platform::un::kDidReceiveNotificationResponseSelector,
               reinterpret_cast<objc::IMP>(&did_receive_notification_response), kMethodTypes);
    // Variables can be added only between allocation and registration, so both calls must stay
    // above objc_registerClassPair. The slot holds a pointer, not the state itself; dealloc
    // therefore has to delete what it points to.
    add_ivar(cls, "ivars", sizeof(NotificationDelegateIvars*), alignof(NotificationDelegateIvars*),
             "^v");
    // The run time zero-fills a new instance, so this byte reads 0 until someone sets it.
    add_ivar(cls, "drop_flag", 1, 1, "C");
    objc::objc_registerClassPair(cls);

    layout.cls = cls;
    layout.ivars_offset = ivar_offset(cls, "ivars");
    layout.drop_flag_offset = ivar_offset(cls, "drop_flag");
}

void register_delegate_class_once() {
    std::call_once(registration, register_delegate_class);
}

const DelegateClassLayout& delegate_class_layout() {
    return layout;
}

NotificationDelegateIvars*& delegate_ivars(objc::id instance) {
    // The offset counts bytes, hence the byte pointer. The result is a reference to the slot, so a
    // caller can store through it as well as read.
    auto* base = reinterpret_cast<unsigned char*>(instance);
    return *reinterpret_cast<NotificationDelegateIvars**>(base + layout.ivars_offset);
}

std::uint8_t& delegate_drop_flag(objc::id instance) {
    auto* base = reinterpret_cast<unsigned char*>(instance);
    return *reinterpret_cast<std::uint8_t*>(base + layout.drop_flag_offset);
}

}  // namespace tovin_desktop::notifications
