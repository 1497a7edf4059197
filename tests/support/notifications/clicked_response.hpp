// What a test delegate reads off a notification response: the action, the
// request's identifier and the text under "tovinTarget" ("" when there is none).
#pragma once

#include <string>

#include "platform/foundation/ns_dictionary.hpp"
#include "platform/foundation/ns_string.hpp"
#include "platform/objc/retained.hpp"
#include "platform/user_notifications/request.hpp"

namespace test_support {

struct ClickedResponse {
    std::string action;
    std::string identifier;
    std::string target;
};

inline ClickedResponse read_clicked_response(platform::un::UNNotificationResponse* response) {
    namespace foundation = platform::foundation;
    namespace un = platform::un;
    using platform::objc::Retained;
    Retained<foundation::NSString> action(response->actionIdentifier());
    Retained<un::UNNotification> notification(response->notification());
    Retained<un::UNNotificationRequest> request(notification->request());
    Retained<foundation::NSString> identifier(request->identifier());
    Retained<un::UNNotificationContent> content(request->content());
    Retained<foundation::NSDictionary> info(content->userInfo());
    Retained<foundation::NSString> key(foundation::make_ns_string("tovinTarget"));
    Retained<platform::objc::Object> target(info->objectForKey(key.get()));
    return {std::string(action->view()), std::string(identifier->view()),
            target ? std::string(static_cast<foundation::NSString*>(target.get())->view()) : ""};
}

}  // namespace test_support
