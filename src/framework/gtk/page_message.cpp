/*
 * Turns a script message into a command with its body, and an answer into the reply text the
 * bridge expects. read_page_message checks the key before it looks at any other member, then takes
 * the body from "bytes" if that is a string and from "args" otherwise. Failures come back as error
 * results, including arguments that do not parse.
 */
#include "framework/gtk/page_message.hpp"

#include <glib.h>

#include <cstdint>
#include <memory>

#include "framework/gtk/gobject_ptr.hpp"

namespace framework::gtk {

namespace {

GObjectPtr<JSCValue> member(JSCValue* object, const char* name) {
    return GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(object, name));
}

// Nothing for a member that is not a string. The bridge sends null for whichever of "args" and
// "bytes" it does not use, and this is how the reader tells them apart.
std::optional<std::string> string_member(JSCValue* object, const char* name) {
    auto value = member(object, name);
    if (!value || !jsc_value_is_string(value.get())) {
        return std::nullopt;
    }
    // As bytes, so that a NUL inside the text does not cut it short.
    std::unique_ptr<GBytes, decltype(&g_bytes_unref)> text(
        jsc_value_to_string_as_bytes(value.get()), g_bytes_unref);
    if (!text) {
        return std::nullopt;
    }
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(text.get(), &size));
    // g_bytes_get_data returns null for empty bytes, and std::string must not be built from a null
    // pointer.
    return std::string(data ? data : "", size);
}

// Compares without stopping at the first difference, so timing tells a page
// nothing about how much of a guess was right.
bool same_key(std::string_view given, std::string_view key) {
    // The loop indexes both texts by the key's length, so the sizes have to match first.
    if (given.size() != key.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (std::size_t i = 0; i < key.size(); ++i) {
        // Differing bits pile up and are never cleared: 'a' against 'b' leaves 0x03, and the
        // result stays nonzero whatever follows.
        difference |= static_cast<unsigned char>(given[i] ^ key[i]);
    }
    return difference == 0;
}

}  // namespace

Result<PageMessage> read_page_message(JSCValue* message, std::string_view key) {
    if (!message || !jsc_value_is_object(message)) {
        return fail(std::string(kRefusedMessageText));
    }
    const auto given = string_member(message, "key");
    if (!given || !same_key(*given, key)) {
        return fail(std::string(kRefusedMessageText));
    }
    auto command = string_member(message, "cmd");
    if (!command) {
        return fail("page call without a command name");
    }

    if (auto bytes = string_member(message, "bytes")) {
        gsize length = 0;
        std::unique_ptr<guchar, decltype(&g_free)> data(g_base64_decode(bytes->c_str(), &length),
                                                        g_free);
        // An empty array arrives as empty base64 text and stays a valid call with an empty
        // payload.
        std::vector<std::uint8_t> payload;
        if (data && length > 0) {
            payload.assign(data.get(), data.get() + length);
        }
        return PageMessage{std::move(*command), std::move(payload)};
    }

    const auto args = string_member(message, "args");
    if (!args) {
        return fail("page call without arguments");
    }
    // The last argument turns exceptions off, so bad text gives a discarded value. The text "null"
    // is valid and gives a JSON null body.
    auto body = nlohmann::json::parse(*args, nullptr, false);
    if (body.is_discarded()) {
        return fail("page call arguments are not JSON");
    }
    return PageMessage{std::move(*command), std::move(body)};
}

// `json_text` must already be JSON, since the bridge parses all after the first character: true
// with {"a":2} gives 1{"a":2}.
std::string encode_reply(bool ok, std::string_view json_text) {
    std::string reply(ok ? "1" : "0");
    reply.append(json_text);
    return reply;
}

}  // namespace framework::gtk
