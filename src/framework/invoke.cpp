/*
 * Carries the answer of a page command back and reads typed arguments out of the call. Copies of a
 * resolver point at one shared block with the answered flag and the send function, so whichever
 * copy answers first closes the channel for the others. Argument reading goes through find_member,
 * which yields a pointer into the call's own JSON or an error text, and get_invoke_arg then checks
 * the JSON type before it copies the value out.
 */
#include "framework/invoke.hpp"

#include <atomic>
#include <type_traits>
#include <utility>

#include "framework/app.hpp"
#include "framework/detail/type_mismatch.hpp"

namespace framework {

struct InvokeResolver::Shared {
    std::atomic<bool> answered{false};
    Send send;
};

InvokeResolver::InvokeResolver(Send send) : shared_(std::make_shared<Shared>()) {
    shared_->send = std::move(send);
}

namespace {

// Texts that are not valid UTF-8 are written with U+FFFD in place of the bad
// bytes rather than failing the answer.
std::string json_text(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void InvokeResolver::resolve(const nlohmann::json& value) const {
    // exchange sets the flag and returns its old value in one step, so of two threads answering
    // together just one sees false and sends. The flag is set before send is tested: with an empty
    // send the answer is dropped, yet answered() turns true.
    if (!shared_->answered.exchange(true) && shared_->send) {
        shared_->send(true, json_text(value));
    }
}

void InvokeResolver::reject(const nlohmann::json& error) const {
    if (!shared_->answered.exchange(true) && shared_->send) {
        shared_->send(false, json_text(error));
    }
}

bool InvokeResolver::answered() const {
    return shared_->answered.load();
}

AppHandle Invoke::app() const {
    return AppHandle(core);
}

namespace {

std::string arg_error_prefix(const Invoke& call, std::string_view key) {
    std::string text = "invalid args `";
    text.append(key).append("` for command `").append(call.command).append("`: ");
    return text;
}

// The member `key` of the call's JSON object, or the page's error text.
std::expected<const nlohmann::json*, std::string> find_member(const Invoke& call,
                                                              std::string_view key) {
    if (std::holds_alternative<std::vector<std::uint8_t>>(call.body)) {
        std::string text = arg_error_prefix(call, key);
        text.append("command ").append(call.command).append(" expected a value for key ");
        text.append(key).append(" but the IPC call used a bytes payload");
        return std::unexpected(std::move(text));
    }
    const auto& body = std::get<nlohmann::json>(call.body);
    // JSON that is not an object, such as an array or null, falls through to the missing-key
    // error. A key that is present with the value null counts as found.
    if (body.is_object()) {
        if (auto it = body.find(std::string(key)); it != body.end()) {
            return &*it;
        }
    }
    std::string text = arg_error_prefix(call, key);
    text.append("command ").append(call.command).append(" missing required key ").append(key);
    return std::unexpected(std::move(text));
}

}  // namespace

template <class T>
std::expected<T, std::string> get_invoke_arg(const Invoke& call, std::string_view key) {
    auto member = find_member(call, key);
    if (!member) {
        return std::unexpected(std::move(member.error()));
    }
    // Types are matched strictly: the number 1 or the text "true" asked for as bool gives an
    // error, not true.
    const nlohmann::json& value = **member;
    if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string()) {
            return std::unexpected(arg_error_prefix(call, key) +
                                   detail::type_mismatch(value, "a string"));
        }
        return value.get<std::string>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean()) {
            return std::unexpected(arg_error_prefix(call, key) +
                                   detail::type_mismatch(value, "a boolean"));
        }
        return value.get<bool>();
    } else {
        static_assert(std::is_same_v<T, nlohmann::json>);
        return value;
    }
}

// The template's body is visible in this file alone, so callers link against these instantiations.
// Another T needs a branch above, a line here and an extern declaration in the header.
template std::expected<std::string, std::string> get_invoke_arg<std::string>(const Invoke&,
                                                                             std::string_view);
template std::expected<bool, std::string> get_invoke_arg<bool>(const Invoke&, std::string_view);
template std::expected<nlohmann::json, std::string> get_invoke_arg<nlohmann::json>(
    const Invoke&, std::string_view);

}  // namespace framework
