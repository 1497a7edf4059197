/*
 * Holds a one-shot answer function that send or the destructor takes out and, off the main thread,
 * passes to AppCore's task queue.
 */
#include "framework/detail/page_reply.hpp"

#include <utility>

#include "framework/detail/app_core.hpp"

namespace framework::detail {

PageReply::PageReply(std::weak_ptr<AppCore> core, Reply reply)
    : core_(std::move(core)), reply_(std::move(reply)) {}

PageReply::~PageReply() {
    if (!reply_) {
        return;
    }
    if (auto core = core_.lock(); core && !core->on_main_thread()) {
        // If the loop has ended the task is destroyed unrun, which is as good.
        core->post([reply = std::move(reply_)] {});
    }
}

void PageReply::send(bool ok, std::string json_text) {
    Reply reply;
    {
        // Of two concurrent sends, one takes the function and the other finds it empty and
        // returns.
        std::lock_guard lock(mutex_);
        reply = std::move(reply_);
        // A moved-from std::function has an unspecified state, so it is emptied explicitly for
        // later tests.
        reply_ = nullptr;
    }
    auto core = core_.lock();
    if (!reply || !core || core->loop_ended()) {
        return;
    }
    if (core->on_main_thread()) {
        reply(ok, std::move(json_text));
        return;
    }
    core->post([reply = std::move(reply), ok, text = std::move(json_text)]() mutable {
        reply(ok, std::move(text));
    });
}

}  // namespace framework::detail
