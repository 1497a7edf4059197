// Reading a page's command message as the bridge script posts it.
#pragma once

#include <jsc/jsc.h>

#include <string>
#include <string_view>

#include "framework/error.hpp"
#include "framework/invoke.hpp"

namespace framework::gtk {

struct PageMessage {
    std::string command;
    InvokeBody body;
};

// The answer a message gets when it does not come from the bridge.
inline constexpr std::string_view kRefusedMessageText =
    "page call refused: it did not come through the page bridge";

// Main thread. Fails (with kRefusedMessageText) unless `message` is an object
// whose "key" equals `key`; then reads "cmd" and the arguments ("bytes" as a
// base64 text, or "args" as JSON text).
Result<PageMessage> read_page_message(JSCValue* message, std::string_view key);

// The text the bridge turns back into a resolved or rejected promise.
std::string encode_reply(bool ok, std::string_view json_text);

}  // namespace framework::gtk
