/*
 * Implements three reference-counted objects that nest: a response holds a notification, which
 * holds a request, which holds its own copy of the content. The factories take a reference on what
 * they store, the getters hand out an additional one that the caller must release, and each
 * destructor gives back the stored ones. Releasing the last reference to a response can therefore
 * release the chain below it.
 */
#include "platform/user_notifications/request.hpp"

#include "platform/objc/builtin_class.hpp"
#include "platform/objc/retained.hpp"

namespace platform::un {

using objc::retained;

objc::Class UNNotificationRequest::objc_class() {
    // The static local registers the class once, on the first call, even with several threads; the
    // constructor calls this function, so creating an instance is enough to trigger it.
    static objc::Class cls = objc::define_builtin_class<UNNotificationRequest>(
        "UNNotificationRequest", objc::nsobject_class());
    return cls;
}

UNNotificationRequest* UNNotificationRequest::requestWithIdentifier_content_trigger(
    foundation::NSString* identifier, UNNotificationContent* content, objc::id) {
    if (identifier == nullptr || content == nullptr)
        return nullptr;
    auto* request = new UNNotificationRequest();
    request->identifier_ = retained(identifier);
    // Copying keeps later changes to the caller's content out of this request. The reference from
    // copy() is kept as it is, without a second retain, and the destructor releases it.
    request->content_ = content->copy();
    return request;
}

foundation::NSString* UNNotificationRequest::identifier() const {
    return retained(identifier_);
}
UNNotificationContent* UNNotificationRequest::content() const {
    return retained(content_);
}

UNNotificationRequest::~UNNotificationRequest() {
    objc::objc_release(identifier_);
    objc::objc_release(content_);
}

objc::Class UNNotification::objc_class() {
    static objc::Class cls =
        objc::define_builtin_class<UNNotification>("UNNotification", objc::nsobject_class());
    return cls;
}

UNNotification* UNNotification::withRequest(UNNotificationRequest* request) {
    auto* notification = new UNNotification();
    notification->request_ = retained(request);
    return notification;
}

UNNotificationRequest* UNNotification::request() const {
    return retained(request_);
}

UNNotification::~UNNotification() {
    objc::objc_release(request_);
}

objc::Class UNNotificationResponse::objc_class() {
    static objc::Class cls = objc::define_builtin_class<UNNotificationResponse>(
        "UNNotificationResponse", objc::nsobject_class());
    return cls;
}

UNNotificationResponse* UNNotificationResponse::withAction(foundation::NSString* action_identifier,
                                                           UNNotification* notification) {
    auto* response = new UNNotificationResponse();
    response->action_identifier_ = retained(action_identifier);
    response->notification_ = retained(notification);
    return response;
}

foundation::NSString* UNNotificationResponse::actionIdentifier() const {
    return retained(action_identifier_);
}

UNNotification* UNNotificationResponse::notification() const {
    return retained(notification_);
}

UNNotificationResponse::~UNNotificationResponse() {
    objc::objc_release(action_identifier_);
    objc::objc_release(notification_);
}

}  // namespace platform::un
