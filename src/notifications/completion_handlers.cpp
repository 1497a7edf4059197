/*
 * Makes the blocks that carry the notification centre's answers to the waiting commands. Each
 * reply function moves a sender into a lambda, which heap_handler wraps as a block. When the
 * centre calls it, the lambda converts the argument into an authorization or an outcome and tries
 * to send that once.
 */
#include "notifications/completion_handlers.hpp"

#include <utility>

#include "platform/foundation/ns_string.hpp"
#include "platform/user_notifications/constants.hpp"

namespace tovin_desktop::notifications {

namespace objc = platform::objc;
namespace un = platform::un;
using framework::async::Sender;
using platform::foundation::NSError;
using platform::foundation::NSString;

namespace {

// Builds the block and hands back its heap copy alone.
template <class Sig, class F>
objc::Block<Sig>* heap_handler(F&& body) {
    objc::Block<Sig>* block = objc::make_block<Sig>(std::forward<F>(body));
    // The copy is taken before the first reference is released, so the captured sender stays alive
    // throughout and the caller ends up with one reference to release.
    objc::Block<Sig>* copy = objc::copy_block(block);
    objc::release_block(block);
    return copy;
}

// A null error becomes the empty success value; otherwise the error's text is moved into the
// failure.
SystemOutcome outcome_of(NSError* error) {
    if (auto text = error_text(error)) {
        return std::unexpected(std::move(*text));
    }
    return {};
}

}  // namespace

NotificationAuthorization notification_authorization(const un::UNNotificationSettings& settings) {
    switch (settings.authorizationStatus()) {
        case un::UNAuthorizationStatusNotDetermined:
            return NotificationAuthorization::Default;
        case un::UNAuthorizationStatusDenied:
            return NotificationAuthorization::Denied;
        case un::UNAuthorizationStatusProvisional:
            return NotificationAuthorization::Quiet;
        // Full authorization lands here, as does any status not listed above. An authorized
        // application whose alert style is none therefore gives Quiet, and one with banners gives
        // Granted.
        default:
            return settings.alertStyle() == un::UNAlertStyleNone
                       ? NotificationAuthorization::Quiet
                       : NotificationAuthorization::Granted;
    }
}

std::optional<std::string> error_text(NSError* error) {
    if (error == nullptr) {
        return std::nullopt;
    }
    NSString* description = error->localizedDescription();
    // The byte length is passed explicitly, so a NUL inside the text does not cut it short. The
    // copy has to be complete before the release below, because the UTF8String pointer may not
    // outlive its string.
    std::string text(description->UTF8String(), description->lengthOfBytesUsingEncoding(
                                                    platform::foundation::NSUTF8StringEncoding));
    objc::objc_release(description);
    return text;
}

objc::Block<void(un::UNNotificationSettings*)>* notification_settings_reply(
    Sender<NotificationAuthorization> sender) {
    return heap_handler<void(un::UNNotificationSettings*)>(
        [sender = std::move(sender)](un::UNNotificationSettings* settings) mutable {
            (void)sender.try_send(notification_authorization(*settings));
        });
}

objc::Block<void(bool, NSError*)>* authorization_reply(Sender<SystemOutcome> sender) {
    return heap_handler<void(bool, NSError*)>(
        [sender = std::move(sender)](bool /*granted*/, NSError* error) mutable {
            (void)sender.try_send(outcome_of(error));
        });
}

objc::Block<void(NSError*)>* post_reply(Sender<SystemOutcome> sender) {
    return heap_handler<void(NSError*)>([sender = std::move(sender)](NSError* error) mutable {
        (void)sender.try_send(outcome_of(error));
    });
}

}  // namespace tovin_desktop::notifications
