// A notification server that the test controls, for a centre of its own:
// answers can be given at once, failed, held back until the test lets them
// go, or dropped unanswered. Runs its work on one thread, like the real one.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/objc/retained.hpp"
#include "platform/user_notifications/center.hpp"
#include "platform/user_notifications/notification_backend.hpp"

namespace notification_tests {

enum class NotifyMode { Answer, Fail, Hold, Drop };

class FakeNotificationBackend final : public platform::un::NotificationBackend {
  public:
    FakeNotificationBackend();
    ~FakeNotificationBackend() override;

    void run(std::function<void()> work) override;
    void set_signals(platform::un::NotificationSignals signals) override;
    void probe_server(std::function<void(std::expected<void, std::string>)> done) override;
    void notify(const platform::un::NotificationPayload& payload,
                std::function<void(std::expected<std::uint32_t, std::string>)> done) override;

    // --- The test's side (any thread) ---
    void set_probe_answer(std::expected<void, std::string> answer);
    void set_notify_mode(NotifyMode mode, std::string error_text = {});
    std::vector<platform::un::NotificationPayload> shown() const;
    std::size_t held() const;
    // Answers every held notify with a new id, on the backend's thread.
    void answer_held();
    // The server's ActionInvoked(id, action), on the backend's thread.
    void invoke_action(std::uint32_t id, std::string action);
    // The server's NotificationClosed(id, reason), on the backend's thread.
    void close(std::uint32_t id, platform::un::CloseReason reason);
    std::uint32_t last_id() const;
    // Waits until the backend's thread has run everything queued so far.
    void settle();

  private:
    using NotifyDone = std::function<void(std::expected<std::uint32_t, std::string>)>;

    void loop();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> work_;
    bool stopping_ = false;

    platform::un::NotificationSignals signals_;
    std::expected<void, std::string> probe_answer_;
    NotifyMode mode_ = NotifyMode::Answer;
    std::string error_text_;
    std::vector<platform::un::NotificationPayload> shown_;
    std::vector<NotifyDone> held_;
    std::uint32_t next_id_ = 1;
    std::uint32_t last_id_ = 0;

    std::thread thread_;
};

// A centre over a fake backend, keeping its authorization in a defaults suite
// of its own (emptied first), installed as the bridge's centre.
struct FakeCentre {
    FakeNotificationBackend* backend = nullptr;  // owned by the centre
    platform::objc::Retained<platform::un::UNUserNotificationCenter> centre;
};
FakeCentre install_fake_centre();
void remove_fake_centre();

}  // namespace notification_tests
