#pragma once
// The notification centre's work, apart from its Objective-C face. Everything except the public
// entry points runs on the backend's thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/foundation/ns_error.hpp"
#include "platform/foundation/ns_user_defaults.hpp"
#include "platform/objc/block.hpp"
#include "platform/user_notifications/notification_backend.hpp"
#include "platform/user_notifications/request.hpp"
#include "platform/user_notifications/settings.hpp"

namespace platform::un {

class UNUserNotificationCenter;

class CenterCore {
  public:
    // `defaults` is retained. `center` is the object handed to the delegate; not retained.
    CenterCore(std::unique_ptr<NotificationBackend> backend, foundation::NSUserDefaults* defaults,
               UNUserNotificationCenter* center);
    ~CenterCore();
    CenterCore(const CenterCore&) = delete;
    CenterCore& operator=(const CenterCore&) = delete;

    // Any thread; each takes over one reference to the block (and request) it is given.
    void settings(objc::Block<void(UNNotificationSettings*)>* completion);
    void request_authorization(std::uint64_t options,
                               objc::Block<void(bool, foundation::NSError*)>* completion);
    void add(UNNotificationRequest* request, objc::Block<void(foundation::NSError*)>* completion);

    void set_delegate(objc::id delegate);
    objc::id delegate_retained() const;

    // Stops the backend's thread; nothing reaches the delegate afterwards.
    void shutdown();

  private:
    struct PostJob;
    struct Shown {
        std::string identifier;
        UNNotificationRequest* request;  // owned
    };

    void start_post(std::shared_ptr<PostJob> job);
    void present(std::shared_ptr<PostJob> job, std::uint64_t options);
    void remember(const std::string& identifier, UNNotificationRequest* request, std::uint32_t id);
    UNNotificationRequest* forget(std::uint32_t id);  // the request (owned), or nullptr
    void on_action_invoked(std::uint32_t id, std::string_view action_key);
    void on_closed(std::uint32_t id, std::uint32_t reason);
    void deliver_response(UNNotificationRequest* request, foundation::NSString* action);
    std::int64_t stored_status() const;

    // Set before the backend goes: work still queued then is dropped, its handlers released
    // uncalled.
    std::atomic<bool> stopping_{false};
    std::unique_ptr<NotificationBackend> backend_;
    foundation::NSUserDefaults* defaults_;  // owned
    UNUserNotificationCenter* center_;

    mutable std::mutex delegate_mutex_;
    objc::id delegate_ = nullptr;  // not owned

    // Backend thread only: the notifications the server shows for us.
    std::unordered_map<std::uint32_t, Shown> shown_;
    std::unordered_map<std::string, std::uint32_t> id_by_identifier_;
};

}  // namespace platform::un
