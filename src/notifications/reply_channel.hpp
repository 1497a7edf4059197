// The one-item queue of an asynchronous notification command: the command
// waits on its receiving end, the system's completion handler owns the only
// sending end. A handler that the system drops unanswered closes the queue.
#pragma once

#include <asio/awaitable.hpp>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "framework/async/channel.hpp"

namespace tovin_desktop::notifications {

// The answer of notification_status.
enum class NotificationAuthorization { Default, Denied, Quiet, Granted };

constexpr std::string_view authorization_word(NotificationAuthorization authorization) {
    switch (authorization) {
        case NotificationAuthorization::Default:
            return "default";
        case NotificationAuthorization::Denied:
            return "denied";
        case NotificationAuthorization::Quiet:
            return "quiet";
        case NotificationAuthorization::Granted:
            return "granted";
    }
    return "default";
}

// What a request or a post comes back with: success, or the system error's text.
using SystemOutcome = std::expected<void, std::string>;

template <class Item>
struct ReplyChannel {
    framework::async::Sender<Item> sender;
    framework::async::Receiver<Item> receiver;

    static ReplyChannel create() {
        auto ends = framework::async::bounded_channel<Item>(1);
        return ReplyChannel{std::move(ends.first), std::move(ends.second)};
    }
};

// Waits for the one item, or for the queue to close, then drops the receiving
// end, so that later items are discarded.
template <class Item>
asio::awaitable<std::optional<Item>> take_reply(framework::async::Receiver<Item> receiver) {
    auto wait = receiver.recv();
    std::optional<Item> item = co_await std::move(wait);
    co_return item;
}

}  // namespace tovin_desktop::notifications
