/*
 * Asks the system for permission to notify and answers the page when the reply arrives. The
 * handler carries the sending end of a one-item queue, and the coroutine suspends on the other
 * end.
 */
#include "notifications/async_commands.hpp"
#include "notifications/completion_handlers.hpp"
#include "notifications/notification_center.hpp"
#include "notifications/reply_channel.hpp"

namespace tovin_desktop::notifications {

asio::awaitable<void> notification_request(framework::InvokeResolver reply) {
    auto channel = ReplyChannel<SystemOutcome>::create();
    auto center = notification_center();
    if (!center) {
        { auto dropped = std::move(channel); }
        reply.reject_text(center.error());
        co_return;
    }

    auto* handler = authorization_reply(std::move(channel.sender));
    (*center)->requestAuthorizationWithOptions_completionHandler(kRequestedAuthorizationOptions,
                                                                 handler);
    // Released before the wait, so that the system's reference alone keeps the sender open and a
    // dropped handler wakes the coroutine.
    platform::objc::release_block(handler);
    platform::objc::objc_release(*center);

    auto wait = take_reply(std::move(channel.receiver));
    std::optional<SystemOutcome> outcome = co_await std::move(wait);
    // Tested before the outcome is dereferenced, since a closed queue leaves nothing to inspect.
    if (!outcome) {
        reply.reject_text(kRequestUnansweredText);
    } else if (!*outcome) {
        reply.reject_text(outcome->error());
    } else {
        reply.resolve(nullptr);
    }
}

}  // namespace tovin_desktop::notifications
