// Page commands: what a call carries, how it is answered, and how its
// arguments are read.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace framework {

class AppHandle;
namespace detail {
class AppCore;
}

// A call's arguments: normally a JSON object, or a raw byte payload.
using InvokeBody = std::variant<nlohmann::json, std::vector<std::uint8_t>>;

// The one-shot answer channel back to the calling page. Copies share one
// channel; the first answer wins and later ones are dropped. Safe from any
// thread: the page is answered on the main thread.
class InvokeResolver {
  public:
    // `send(ok, json_text)` delivers the answer; the resolver calls it at most once.
    using Send = std::function<void(bool ok, std::string json_text)>;
    explicit InvokeResolver(Send send);

    // Resolves the page's promise with `value`.
    void resolve(const nlohmann::json& value) const;
    // Rejects the page's promise with `error` (a JSON string for text errors).
    void reject(const nlohmann::json& error) const;
    // Rejects with a text, carried as one JSON string.
    void reject_text(std::string_view text) const { reject(nlohmann::json(std::string(text))); }

    bool answered() const;

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

struct Invoke {
    std::string command;
    InvokeBody body;
    std::string window_label;  // where the message arrived, never what the page claims
    std::string webview_label;
    InvokeResolver resolver;
    // The application the call arrived in; empty only in calls made up by tests.
    std::shared_ptr<detail::AppCore> core;

    // The application's handle, for managed state (`app().try_state<T>()`) and
    // window work. Include "framework/app.hpp" to use it.
    AppHandle app() const;
};

// The argument getter: reads `key` of the call's JSON object and converts it
// to T (std::string, bool or nlohmann::json). Failures carry the page's text,
// e.g. "invalid args `value` for command `notification_set_preference`:
// command notification_set_preference missing required key value".
template <class T>
std::expected<T, std::string> get_invoke_arg(const Invoke& call, std::string_view key);

extern template std::expected<std::string, std::string> get_invoke_arg<std::string>(
    const Invoke&, std::string_view);
extern template std::expected<bool, std::string> get_invoke_arg<bool>(const Invoke&,
                                                                      std::string_view);
extern template std::expected<nlohmann::json, std::string> get_invoke_arg<nlohmann::json>(
    const Invoke&, std::string_view);

// The command handler: true when it took the call (answered now or later),
// false to decline, after which the framework answers "Command X not found".
// Called on the main thread.
using CommandHandler = std::function<bool(Invoke&&)>;

}  // namespace framework
