// The three page commands that wait for the notification centre. Each runs as
// a task on the async run time: it asks the centre, suspends (holding no
// thread) until the completion handler answers or is dropped, then answers the
// page once. Nothing here touches the main thread.
#pragma once

#include <asio/awaitable.hpp>
#include <cstdint>
#include <string_view>

#include "framework/invoke.hpp"

namespace tovin_desktop::notifications {

// The answers when the centre drops a completion handler without calling it.
inline constexpr std::string_view kStatusUnansweredText = "无法读取 macOS 通知权限";
inline constexpr std::string_view kRequestUnansweredText = "无法申请 macOS 通知权限";
inline constexpr std::string_view kPostUnansweredText = "无法发送 macOS 通知";

// Alert and sound; neither badge nor provisional authorization.
inline constexpr std::uint64_t kRequestedAuthorizationOptions = 6;

// Answers "default", "denied", "quiet" or "granted".
asio::awaitable<void> notification_status(framework::InvokeResolver reply);

// Answers null once the centre has decided, also when the user refused.
asio::awaitable<void> notification_request(framework::InvokeResolver reply);

// Reads "tag", "title", "body" (texts) and "target" (any JSON value) when it
// first runs, posts the notification and answers null.
asio::awaitable<void> notification_post(framework::Invoke call);

}  // namespace tovin_desktop::notifications
