/*
 * Keeps a notification's title, body, sound and user info as owned references that may be null.
 * Getters turn a null text or user info into a new empty object, so their callers need no check.
 * Setters and copy() go through replace(), which keeps the reference counts balanced.
 */
#include "platform/user_notifications/content.hpp"

#include "platform/objc/builtin_class.hpp"
#include "platform/objc/retained.hpp"

namespace platform::un {

using objc::retained;

namespace {

// Retains the new value before releasing the old one: setting the object a slot already holds
// could otherwise free it in between. A null value clears the slot.
template <class T>
void replace(T*& slot, T* value) {
    objc::objc_retain(value);
    objc::objc_release(std::exchange(slot, value));
}

}  // namespace

objc::Class UNNotificationSound::objc_class() {
    static objc::Class cls = objc::define_builtin_class<UNNotificationSound>(
        "UNNotificationSound", objc::nsobject_class());
    return cls;
}

UNNotificationSound* UNNotificationSound::defaultSound() {
    return new UNNotificationSound();
}

objc::Class UNNotificationContent::objc_class() {
    static objc::Class cls = objc::define_builtin_class<UNNotificationContent>(
        "UNNotificationContent", objc::nsobject_class());
    return cls;
}

foundation::NSString* UNNotificationContent::title() const {
    // Both branches give the caller one reference to release.
    return title_ != nullptr ? retained(title_) : new foundation::NSString();
}

foundation::NSString* UNNotificationContent::body() const {
    return body_ != nullptr ? retained(body_) : new foundation::NSString();
}

UNNotificationSound* UNNotificationContent::sound() const {
    return retained(sound_);
}

foundation::NSDictionary* UNNotificationContent::userInfo() const {
    return user_info_ != nullptr ? retained(user_info_) : new foundation::NSDictionary();
}

// The result is a plain content even when called on a mutable one. The member objects are shared,
// not duplicated; a later setTitle() on the source changes only the source's slot.
UNNotificationContent* UNNotificationContent::copy() const {
    auto* copy = new UNNotificationContent();
    replace(copy->title_, title_);
    replace(copy->body_, body_);
    replace(copy->sound_, sound_);
    replace(copy->user_info_, user_info_);
    return copy;
}

void UNNotificationContent::assign(foundation::NSString*& slot, foundation::NSString* value) {
    replace(slot, value);
}

UNNotificationContent::~UNNotificationContent() {
    objc::objc_release(title_);
    objc::objc_release(body_);
    objc::objc_release(sound_);
    objc::objc_release(user_info_);
}

objc::Class UNMutableNotificationContent::objc_class() {
    // Asking for the superclass here also registers it first, whichever class is used first.
    static objc::Class cls = objc::define_builtin_class<UNMutableNotificationContent>(
        "UNMutableNotificationContent", UNNotificationContent::objc_class());
    return cls;
}

UNMutableNotificationContent* UNMutableNotificationContent::create() {
    return new UNMutableNotificationContent();
}

void UNMutableNotificationContent::setTitle(foundation::NSString* title) {
    assign(title_, title);
}
void UNMutableNotificationContent::setBody(foundation::NSString* body) {
    assign(body_, body);
}
void UNMutableNotificationContent::setSound(UNNotificationSound* sound) {
    replace(sound_, sound);
}
void UNMutableNotificationContent::setUserInfo(foundation::NSDictionary* user_info) {
    replace(user_info_, user_info);
}

}  // namespace platform::un
