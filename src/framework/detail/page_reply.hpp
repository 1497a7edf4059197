// The backend's answer function of one page call, kept so that it is called
// and destroyed on the main thread only (it may hold webview objects).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace framework::detail {

class AppCore;

class PageReply {
  public:
    using Reply = std::function<void(bool ok, std::string json_text)>;

    PageReply(std::weak_ptr<AppCore> core, Reply reply);
    // Hands an unused answer function to the main thread for destruction.
    ~PageReply();

    PageReply(const PageReply&) = delete;
    PageReply& operator=(const PageReply&) = delete;

    // Any thread: answers the page on the main thread; dropped once the loop
    // has ended.
    void send(bool ok, std::string json_text);

  private:
    std::weak_ptr<AppCore> core_;
    std::mutex mutex_;
    Reply reply_;
};

}  // namespace framework::detail
