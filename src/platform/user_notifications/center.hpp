#pragma once
// UNUserNotificationCenter. On Linux it posts to the freedesktop notification service on the
// session D-Bus (see dbus_notification_backend.hpp) and keeps the authorization itself, in the
// standard user defaults under "platform.notifications.authorization".
//
// Every method may be called from any thread and returns at once; the work and every
// completion handler run on the centre's D-Bus thread. Each method retains the block it is
// given and releases it after calling it, or when it drops it.
//
// Authorization: "not determined" until requested. A request is granted (authorized, banner
// style) when a notification server answers on the bus, and kept; with none, the handler gets
// NO and the error "没有可用的桌面通知服务", and the status stays "not determined". Posting does
// not check the authorization; the program asks for it first.
//
// Delegate: asked willPresent before every notification (Linux tells us nothing reliable about
// whether the application is frontmost, so it is always asked); its options decide: without
// banner, list or alert the notification is not shown, and the add still succeeds; without sound
// it is shown silently. A delegate without that method gets every notification shown. A click
// (ActionInvoked "default") on one of this centre's notifications reaches didReceive with the
// default action identifier; a dismissal by the user (NotificationClosed reason 2) with the
// dismiss identifier. A notification is forgotten once clicked or closed; a later request with
// the same identifier as a shown one replaces it.

#include <cstdint>
#include <memory>

#include "platform/foundation/ns_error.hpp"
#include "platform/foundation/ns_user_defaults.hpp"
#include "platform/objc/block.hpp"
#include "platform/objc/runtime.hpp"
#include "platform/user_notifications/constants.hpp"
#include "platform/user_notifications/notification_backend.hpp"
#include "platform/user_notifications/request.hpp"
#include "platform/user_notifications/settings.hpp"

namespace platform::un {

// The user-defaults key the authorization is kept under.
inline constexpr std::string_view kAuthorizationDefaultsKey =
    "platform.notifications.authorization";
// The error of a request for authorization when no notification server answers.
inline constexpr std::string_view kNoNotificationServiceText = "没有可用的桌面通知服务";

class CenterCore;

class UNUserNotificationCenter : public objc::Object {
  public:
    static objc::Class objc_class();

    // The process's centre (retained), backed by the session D-Bus. Made at the first call; it
    // lives until the process ends.
    static UNUserNotificationCenter* currentNotificationCenter();
    // A centre of its own (retained) over `backend`, keeping its authorization in `defaults`
    // (retained by the centre), for tests and tools. Releasing it stops its backend's thread.
    static UNUserNotificationCenter* createWithBackend(std::unique_ptr<NotificationBackend> backend,
                                                       foundation::NSUserDefaults* defaults);

    void getNotificationSettingsWithCompletionHandler(
        objc::Block<void(UNNotificationSettings*)>* completion);
    void requestAuthorizationWithOptions_completionHandler(
        std::uint64_t options, objc::Block<void(bool, foundation::NSError*)>* completion);
    void addNotificationRequest_withCompletionHandler(
        UNNotificationRequest* request, objc::Block<void(foundation::NSError*)>* completion);

    // Not retained, as on macOS: the program keeps the delegate alive while it is set. nil
    // removes it. Takes effect for every response delivered after the call returns.
    void setDelegate(objc::id delegate);
    objc::id delegate() const;  // retained, or nullptr

    ~UNUserNotificationCenter();

  private:
    explicit UNUserNotificationCenter(std::shared_ptr<CenterCore> core);

    std::shared_ptr<CenterCore> core_;
};

}  // namespace platform::un
