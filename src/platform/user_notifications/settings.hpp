/*
 * Holds an authorization status and an alert style that withStatus sets and nothing here changes
 * afterwards, so an instance can be read as a snapshot.
 */
#pragma once
// UNNotificationSettings: the authorization the centre answers.

#include <cstdint>

#include "platform/objc/runtime.hpp"

namespace platform::un {

class UNNotificationSettings : public objc::Object {
  public:
    static objc::Class objc_class();

    // A new settings object (retained).
    static UNNotificationSettings* withStatus(std::int64_t authorization_status,
                                              std::int64_t alert_style);

    std::int64_t authorizationStatus() const noexcept { return status_; }
    std::int64_t alertStyle() const noexcept { return alert_style_; }

    UNNotificationSettings() : Object(objc_class()) {}

  private:
    // Both values stay 0 when an object is made with the constructor alone.
    std::int64_t status_ = 0;
    std::int64_t alert_style_ = 0;
};

}  // namespace platform::un
