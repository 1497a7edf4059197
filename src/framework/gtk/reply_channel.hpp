// The one answer a page message gets. WebKit's reply object may be touched on
// the main thread only, and each message must be answered exactly once.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <mutex>
#include <string>

#include "framework/gtk/gobject_ptr.hpp"
#include "framework/gtk/main_thread.hpp"

namespace framework::gtk {

class ReplyChannel {
  public:
    // Main thread. Keeps `reply` (and the context its answer is made in) until
    // the answer is sent.
    ReplyChannel(std::shared_ptr<MainThread> main, WebKitScriptMessageReply* reply,
                 JSCContext* context, std::string command);
    // An unanswered channel rejects the page's promise, so no call hangs.
    ~ReplyChannel();

    ReplyChannel(const ReplyChannel&) = delete;
    ReplyChannel& operator=(const ReplyChannel&) = delete;

    // Any thread: the first answer is sent (on the main thread), later ones are
    // dropped. Dropped too once the loop has ended.
    void answer(bool ok, std::string json_text);

  private:
    struct Pending;
    std::unique_ptr<Pending> take();
    void deliver(std::unique_ptr<Pending> pending, bool ok, std::string json_text);

    std::shared_ptr<MainThread> main_;
    std::string command_;
    std::mutex mutex_;
    std::unique_ptr<Pending> pending_;
};

}  // namespace framework::gtk
