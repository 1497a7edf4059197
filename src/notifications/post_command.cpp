/*
 * Posts one notification and reports the system's answer to the page. The arguments are read
 * first, and the first bad one ends the command before any system object is made. The content,
 * user info and request are then built and given to the centre with a handler that owns the
 * sending end of a one-item queue. The coroutine waits on the receiving end, having released its
 * Objective-C references beforehand so that none is held across the suspension.
 */
#include "framework/invoke.hpp"
#include "notifications/async_commands.hpp"
#include "notifications/completion_handlers.hpp"
#include "notifications/notification_center.hpp"
#include "notifications/reply_channel.hpp"
#include "notifications/user_info.hpp"
#include "platform/foundation/ns_dictionary.hpp"
#include "platform/foundation/ns_string.hpp"
#include "platform/user_notifications/content.hpp"
#include "platform/user_notifications/request.hpp"

namespace tovin_desktop::notifications {

namespace objc = platform::objc;
namespace un = platform::un;
using platform::foundation::NSDictionary;
using platform::foundation::NSString;

namespace {

// Every text goes to the system by its UTF-8 bytes and length, so an embedded
// NUL is kept.
NSString* system_text(std::string_view text) {
    return NSString::initWithBytes(text.data(), text.size(),
                                   platform::foundation::NSUTF8StringEncoding);
}

}  // namespace

// The call is taken by value so that it lives in the coroutine frame; its resolver is needed after
// the wait, when the caller is long gone.
asio::awaitable<void> notification_post(framework::Invoke call) {
    auto tag = framework::get_invoke_arg<std::string>(call, "tag");
    if (!tag) {
        call.resolver.reject_text(tag.error());
        co_return;
    }
    auto title = framework::get_invoke_arg<std::string>(call, "title");
    if (!title) {
        call.resolver.reject_text(title.error());
        co_return;
    }
    auto body = framework::get_invoke_arg<std::string>(call, "body");
    if (!body) {
        call.resolver.reject_text(body.error());
        co_return;
    }
    auto target = framework::get_invoke_arg<nlohmann::json>(call, "target");
    if (!target) {
        call.resolver.reject_text(target.error());
        co_return;
    }

    auto channel = ReplyChannel<SystemOutcome>::create();
    auto center = notification_center();
    if (!center) {
        { auto dropped = std::move(channel); }
        call.resolver.reject_text(center.error());
        co_return;
    }

    auto* content = un::UNMutableNotificationContent::create();
    NSString* title_text = system_text(*title);
    content->setTitle(title_text);
    objc::objc_release(title_text);
    NSString* body_text = system_text(*body);
    content->setBody(body_text);
    objc::objc_release(body_text);
    auto* sound = un::UNNotificationSound::defaultSound();
    content->setSound(sound);
    objc::objc_release(sound);

    // The target travels as JSON text because user info takes only property-list values, which a
    // JSON null, for one, is not. The click handler accepts nothing but a string under this key.
    NSString* target_text = system_text(compact_json_text(*target));
    NSString* target_key = system_text(kTargetUserInfoKey);
    objc::id objects[] = {target_text};
    objc::id keys[] = {target_key};
    // The dictionary copies its keys and retains its values, so the local references can be
    // released independently of it.
    NSDictionary* user_info = NSDictionary::initWithObjects_forKeys_count(objects, keys, 1);
    objc::objc_release(target_key);
    content->setUserInfo(user_info);

    NSString* identifier = system_text(*tag);
    // A null trigger means immediate delivery. The tag serves as the identifier, so posting again
    // with the same tag replaces the earlier notification.
    auto* request = un::UNNotificationRequest::requestWithIdentifier_content_trigger(
        identifier, content, nullptr);
    objc::objc_release(identifier);

    // The sender moves into the handler, leaving only the receiver here. If the handler is
    // destroyed without an answer, the queue closes and the wait ends.
    auto* handler = post_reply(std::move(channel.sender));
    (*center)->addNotificationRequest_withCompletionHandler(request, handler);

    // Must happen before the wait: a reference kept here would keep the sender alive, and a
    // handler dropped by the system could then never close the queue.
    objc::release_block(handler);
    objc::objc_release(request);
    objc::objc_release(user_info);
    objc::objc_release(target_text);
    objc::objc_release(content);
    objc::objc_release(*center);

    auto wait = take_reply(std::move(channel.receiver));
    std::optional<SystemOutcome> outcome = co_await std::move(wait);
    // There are two layers: an empty optional means the queue closed without an answer, while a
    // present but failed outcome carries the system error's text.
    if (!outcome) {
        call.resolver.reject_text(kPostUnansweredText);
    } else if (!*outcome) {
        call.resolver.reject_text(outcome->error());
    } else {
        call.resolver.resolve(nullptr);
    }
}

}  // namespace tovin_desktop::notifications
