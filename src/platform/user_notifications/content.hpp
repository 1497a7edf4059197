#pragma once
// Notification content and sound. Setters retain what they are given; getters answer retained
// references. A fresh content has an empty title and body, no sound and an empty user info.

#include "platform/foundation/ns_dictionary.hpp"
#include "platform/foundation/ns_string.hpp"
#include "platform/objc/runtime.hpp"

namespace platform::un {

class UNNotificationSound : public objc::Object {
  public:
    static objc::Class objc_class();
    // The system's default notification sound (retained).
    static UNNotificationSound* defaultSound();

    UNNotificationSound() : Object(objc_class()) {}
};

class UNNotificationContent : public objc::Object {
  public:
    static objc::Class objc_class();

    foundation::NSString* title() const;         // retained, never nullptr
    foundation::NSString* body() const;          // retained, never nullptr
    UNNotificationSound* sound() const;          // retained, or nullptr for a silent one
    foundation::NSDictionary* userInfo() const;  // retained, never nullptr

    // An immutable copy (retained), as a request keeps it.
    UNNotificationContent* copy() const;

    UNNotificationContent() : UNNotificationContent(objc_class()) {}
    ~UNNotificationContent();

  protected:
    explicit UNNotificationContent(objc::Class cls) : Object(cls) {}
    void assign(foundation::NSString*& slot, foundation::NSString* value);

    foundation::NSString* title_ = nullptr;          // owned; nullptr reads as ""
    foundation::NSString* body_ = nullptr;           // owned; nullptr reads as ""
    UNNotificationSound* sound_ = nullptr;           // owned
    foundation::NSDictionary* user_info_ = nullptr;  // owned; nullptr reads as empty
};

class UNMutableNotificationContent : public UNNotificationContent {
  public:
    static objc::Class objc_class();
    // alloc + init (retained).
    static UNMutableNotificationContent* create();

    void setTitle(foundation::NSString* title);
    void setBody(foundation::NSString* body);
    void setSound(UNNotificationSound* sound);
    void setUserInfo(foundation::NSDictionary* user_info);

    UNMutableNotificationContent() : UNNotificationContent(objc_class()) {}
};

}  // namespace platform::un
