#pragma once
// A notification request, a delivered notification, and the user's response to one.
// Getters answer retained references.

#include "platform/foundation/ns_string.hpp"
#include "platform/objc/runtime.hpp"
#include "platform/user_notifications/content.hpp"

namespace platform::un {

class UNNotificationRequest : public objc::Object {
  public:
    static objc::Class objc_class();

    // A new request (retained) that keeps a copy of `content`. The trigger is accepted and
    // ignored: every request is delivered at once. nullptr when identifier or content is nil.
    static UNNotificationRequest* requestWithIdentifier_content_trigger(
        foundation::NSString* identifier, UNNotificationContent* content, objc::id trigger);

    foundation::NSString* identifier() const;  // retained
    UNNotificationContent* content() const;    // retained

    UNNotificationRequest() : Object(objc_class()) {}
    ~UNNotificationRequest();

  private:
    foundation::NSString* identifier_ = nullptr;  // owned
    UNNotificationContent* content_ = nullptr;    // owned
};

class UNNotification : public objc::Object {
  public:
    static objc::Class objc_class();
    // A new notification for `request` (retained; the request is retained).
    static UNNotification* withRequest(UNNotificationRequest* request);

    UNNotificationRequest* request() const;  // retained

    UNNotification() : Object(objc_class()) {}
    ~UNNotification();

  private:
    UNNotificationRequest* request_ = nullptr;  // owned
};

class UNNotificationResponse : public objc::Object {
  public:
    static objc::Class objc_class();
    // A new response (retained; both arguments are retained).
    static UNNotificationResponse* withAction(foundation::NSString* action_identifier,
                                              UNNotification* notification);

    foundation::NSString* actionIdentifier() const;  // retained
    UNNotification* notification() const;            // retained

    UNNotificationResponse() : Object(objc_class()) {}
    ~UNNotificationResponse();

  private:
    foundation::NSString* action_identifier_ = nullptr;  // owned
    UNNotification* notification_ = nullptr;             // owned
};

}  // namespace platform::un
