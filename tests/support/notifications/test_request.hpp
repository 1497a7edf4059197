// Builds a notification request the way the bridge does, for the centre's tests:
// title, body, the default sound when asked, and the target text under "tovinTarget".
#pragma once

#include <string_view>

#include "platform/foundation/ns_dictionary.hpp"
#include "platform/foundation/ns_string.hpp"
#include "platform/objc/retained.hpp"
#include "platform/user_notifications/content.hpp"
#include "platform/user_notifications/request.hpp"

namespace test_support {

enum class Sound { Default, None };

inline platform::objc::Retained<platform::un::UNNotificationRequest> make_test_request(
    std::string_view identifier, std::string_view title, std::string_view body,
    std::string_view target, Sound sound = Sound::Default) {
    namespace foundation = platform::foundation;
    namespace un = platform::un;
    using platform::objc::Retained;
    const auto text = [](std::string_view value) {
        return Retained(foundation::make_ns_string(value));
    };
    Retained<un::UNMutableNotificationContent> content(un::UNMutableNotificationContent::create());
    content->setTitle(text(title).get());
    content->setBody(text(body).get());
    if (sound == Sound::Default) {
        content->setSound(Retained(un::UNNotificationSound::defaultSound()).get());
    }
    auto key = text("tovinTarget");
    auto value = text(target);
    platform::objc::id keys[] = {key.get()};
    platform::objc::id values[] = {value.get()};
    content->setUserInfo(
        Retained(foundation::NSDictionary::initWithObjects_forKeys_count(values, keys, 1)).get());
    return Retained(un::UNNotificationRequest::requestWithIdentifier_content_trigger(
        text(identifier).get(), content.get(), nullptr));
}

}  // namespace test_support
