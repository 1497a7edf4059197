/*
 * Puts an Objective-C face on CenterCore: each instance method forwards to the core and keeps no
 * state beyond core_. The core takes over one reference to each block and request, so the methods
 * here copy the block and retain the request before passing them on. currentNotificationCenter()
 * builds the shared centre over the session D-Bus, with icon and desktop entry read from the main
 * bundle, while createWithBackend() builds a separate one over a given backend.
 */
#include "platform/user_notifications/center.hpp"

#include <filesystem>
#include <system_error>

#include "platform/foundation/ns_bundle.hpp"
#include "platform/objc/builtin_class.hpp"
#include "platform/objc/retained.hpp"
#include "platform/user_notifications/center_core.hpp"
#include "platform/user_notifications/dbus_notification_backend.hpp"

namespace platform::un {
namespace {

// What the main bundle adds to every notification: its icon, when it ships a PNG one (servers
// read no .icns), and its identifier as the desktop entry.
DbusBackendOptions options_from_main_bundle() {
    DbusBackendOptions options;
    objc::Retained<foundation::NSBundle> bundle(foundation::NSBundle::mainBundle());
    if (bundle->contents()) {
        const std::filesystem::path icon = *bundle->contents() / "Resources" / "icon.png";
        std::error_code error;
        // The error_code overload does not throw: a missing or unreadable icon.png answers false
        // and app_icon keeps its default.
        if (std::filesystem::is_regular_file(icon, error))
            options.app_icon = icon.string();
    }
    options.desktop_entry = bundle->identifier();
    return options;
}

}  // namespace

objc::Class UNUserNotificationCenter::objc_class() {
    static objc::Class cls = objc::define_builtin_class<UNUserNotificationCenter>(
        "UNUserNotificationCenter", objc::nsobject_class());
    return cls;
}

UNUserNotificationCenter::UNUserNotificationCenter(std::shared_ptr<CenterCore> core)
    : Object(objc_class()), core_(std::move(core)) {}

// Stops the core's thread before this object goes, because the core passes an unretained pointer
// to it to the delegate.
UNUserNotificationCenter::~UNUserNotificationCenter() {
    if (core_)
        core_->shutdown();
}

UNUserNotificationCenter* UNUserNotificationCenter::currentNotificationCenter() {
    // Made once and never released: the D-Bus thread keeps running until the process ends.
    static UNUserNotificationCenter* current = [] {
        objc::Retained<foundation::NSUserDefaults> defaults(
            foundation::NSUserDefaults::standardUserDefaults());
        return createWithBackend(make_dbus_notification_backend(options_from_main_bundle()),
                                 defaults.get());
    }();
    // The static keeps the first reference and each caller gets one more, so a balanced release by
    // a caller never destroys the shared centre.
    objc::objc_retain(current);
    return current;
}

UNUserNotificationCenter* UNUserNotificationCenter::createWithBackend(
    std::unique_ptr<NotificationBackend> backend, foundation::NSUserDefaults* defaults) {
    // Made in two steps because each needs the other: the core wants the centre's address, so the
    // object starts with a null core_ and gets the real one next.
    auto* center = new UNUserNotificationCenter(nullptr);
    center->core_ = std::make_shared<CenterCore>(std::move(backend), defaults, center);
    return center;
}

void UNUserNotificationCenter::getNotificationSettingsWithCompletionHandler(
    objc::Block<void(UNNotificationSettings*)>* completion) {
    core_->settings(objc::copy_block(completion));
}

void UNUserNotificationCenter::requestAuthorizationWithOptions_completionHandler(
    std::uint64_t options, objc::Block<void(bool, foundation::NSError*)>* completion) {
    core_->request_authorization(options, objc::copy_block(completion));
}

void UNUserNotificationCenter::addNotificationRequest_withCompletionHandler(
    UNNotificationRequest* request, objc::Block<void(foundation::NSError*)>* completion) {
    // The caller keeps its own reference; this extra one is what the core releases when the post
    // is finished or dropped.
    objc::objc_retain(request);
    core_->add(request, objc::copy_block(completion));
}

void UNUserNotificationCenter::setDelegate(objc::id delegate) {
    core_->set_delegate(delegate);
}

objc::id UNUserNotificationCenter::delegate() const {
    return core_->delegate_retained();
}

}  // namespace platform::un
