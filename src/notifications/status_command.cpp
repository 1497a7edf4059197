/*
 * Looks up the current notification authorization and answers the page with one word for it. The
 * value comes through a one-item queue filled by the system's handler, on which the coroutine
 * waits.
 */
#include "notifications/async_commands.hpp"
#include "notifications/completion_handlers.hpp"
#include "notifications/notification_center.hpp"
#include "notifications/reply_channel.hpp"

namespace tovin_desktop::notifications {

asio::awaitable<void> notification_status(framework::InvokeResolver reply) {
    auto channel = ReplyChannel<NotificationAuthorization>::create();
    auto center = notification_center();
    if (!center) {
        { auto dropped = std::move(channel); }
        reply.reject_text(center.error());
        co_return;
    }

    auto* handler = notification_settings_reply(std::move(channel.sender));
    (*center)->getNotificationSettingsWithCompletionHandler(handler);
    // Dropping this reference before the wait leaves the sender's life to the system, so an
    // abandoned handler closes the queue.
    platform::objc::release_block(handler);
    platform::objc::objc_release(*center);

    auto wait = take_reply(std::move(channel.receiver));
    std::optional<NotificationAuthorization> authorization = co_await std::move(wait);
    // A value such as Quiet is sent as "quiet"; a queue that closed empty becomes a rejection.
    if (authorization) {
        reply.resolve(std::string(authorization_word(*authorization)));
    } else {
        reply.reject_text(kStatusUnansweredText);
    }
}

}  // namespace tovin_desktop::notifications
