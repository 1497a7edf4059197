/*
 * Carries a command's answer from whichever thread finishes it to the page's promise. `pending_`
 * holds the unsent reply, and whoever takes it out under the mutex sends the answer; anyone later
 * finds it empty. deliver then sends directly on the main thread or posts the work there. If
 * nobody answered, the destructor takes the same path with an error.
 */
#include "framework/gtk/reply_channel.hpp"

#include <nlohmann/json.hpp>

#include "framework/gtk/page_message.hpp"

namespace framework::gtk {

struct ReplyChannel::Pending {
    WebKitScriptMessageReply* reply;
    GObjectPtr<JSCContext> context;

    Pending(WebKitScriptMessageReply* message_reply, JSCContext* reply_context)
        : reply(webkit_script_message_reply_ref(message_reply)),
          context(GObjectPtr<JSCContext>::retain(reply_context)) {}
    ~Pending() { webkit_script_message_reply_unref(reply); }

    // Main thread.
    void send(bool ok, const std::string& json_text) {
        // Passed as bytes with a length, so a NUL in the answer does not end it early.
        const std::string text = encode_reply(ok, json_text);
        GBytes* bytes = g_bytes_new(text.data(), text.size());
        auto value =
            GObjectPtr<JSCValue>::adopt(jsc_value_new_string_from_bytes(context.get(), bytes));
        g_bytes_unref(bytes);
        webkit_script_message_reply_return_value(reply, value.get());
    }
};

ReplyChannel::ReplyChannel(std::shared_ptr<MainThread> main, WebKitScriptMessageReply* reply,
                           JSCContext* context, std::string command)
    : main_(std::move(main)),
      command_(std::move(command)),
      pending_(std::make_unique<Pending>(reply, context)) {}

ReplyChannel::~ReplyChannel() {
    if (auto pending = take()) {
        // Dumped as a JSON string because the bridge parses it: for a command named open the page
        // gets 0"Command open ended without an answer".
        const nlohmann::json text("Command " + command_ + " ended without an answer");
        deliver(std::move(pending), false, text.dump());
    }
}

void ReplyChannel::answer(bool ok, std::string json_text) {
    if (auto pending = take()) {
        deliver(std::move(pending), ok, std::move(json_text));
    }
}

// The lock covers only the move, so sending never happens with the mutex held.
std::unique_ptr<ReplyChannel::Pending> ReplyChannel::take() {
    std::lock_guard lock(mutex_);
    return std::move(pending_);
}

void ReplyChannel::deliver(std::unique_ptr<Pending> pending, bool ok, std::string json_text) {
    if (main_->is_current()) {
        // Once the loop has ended, the reply is released here unsent, which is allowed because
        // this is the main thread.
        if (main_->accepting()) {
            pending->send(ok, json_text);
        }
        return;
    }
    // std::function needs a copyable callable and a unique_ptr is not one, so a raw pointer
    // crosses over and the task takes ownership back when it runs.
    Pending* raw = pending.release();
    const bool posted = main_->post([raw, ok, json_text = std::move(json_text)] {
        std::unique_ptr<Pending> owned(raw);
        owned->send(ok, json_text);
    });
    // Without a loop the reply object cannot be released safely on this
    // thread; the process is ending, so it is left as it is.
    (void)posted;
}

}  // namespace framework::gtk
