/*
 * Plays the notification server for tests, with one worker thread that runs queued work in order.
 * answer_held, invoke_action, close and settle go through that queue, while notify and
 * probe_server act on whichever thread calls them. One mutex guards the shared state and is
 * released before a callback runs, so a callback may call the backend again. install_fake_centre
 * puts a backend under a new centre and registers that centre; remove_fake_centre clears the
 * registration.
 */
#include "support/fake_notification_backend.hpp"

#include <future>

#include "notifications/notification_center.hpp"
#include "platform/foundation/ns_string.hpp"
#include "platform/foundation/ns_user_defaults.hpp"

namespace notification_tests {

namespace un = platform::un;

// thread_ is the last member declared, so the mutex, queue and flag exist before loop() touches
// them.
FakeNotificationBackend::FakeNotificationBackend() : thread_([this] { loop(); }) {}

FakeNotificationBackend::~FakeNotificationBackend() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void FakeNotificationBackend::loop() {
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !work_.empty(); });
            // Stopping alone does not end the loop: work still queued is run first, and the
            // destructor's join waits for it.
            if (work_.empty()) {
                return;
            }
            work = std::move(work_.front());
            work_.pop_front();
        }
        work();
    }
}

void FakeNotificationBackend::run(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
    }
    wake_.notify_all();
}

void FakeNotificationBackend::set_signals(un::NotificationSignals signals) {
    std::lock_guard lock(mutex_);
    signals_ = std::move(signals);
}

void FakeNotificationBackend::probe_server(
    std::function<void(std::expected<void, std::string>)> done) {
    std::expected<void, std::string> answer;
    {
        std::lock_guard lock(mutex_);
        answer = probe_answer_;
    }
    done(answer);
}

void FakeNotificationBackend::notify(const un::NotificationPayload& payload, NotifyDone done) {
    std::unique_lock lock(mutex_);
    shown_.push_back(payload);
    switch (mode_) {
        case NotifyMode::Answer: {
            // Ids start at 1, so a last_id() of 0 means that none has been given yet.
            std::uint32_t id = last_id_ = next_id_++;
            lock.unlock();
            done(id);
            return;
        }
        case NotifyMode::Fail: {
            std::string text = error_text_;
            lock.unlock();
            done(std::unexpected(std::move(text)));
            return;
        }
        case NotifyMode::Hold:
            // No id is taken here. If the first call is held and the second answered at once, the
            // second gets 1 and the held one gets 2 later.
            held_.push_back(std::move(done));
            return;
        case NotifyMode::Drop:
            lock.unlock();
            // Destroys the callback uncalled, after the unlock because releasing its captures may
            // run code of their own.
            done = nullptr;
            return;
    }
}

void FakeNotificationBackend::set_probe_answer(std::expected<void, std::string> answer) {
    std::lock_guard lock(mutex_);
    probe_answer_ = std::move(answer);
}

void FakeNotificationBackend::set_notify_mode(NotifyMode mode, std::string error_text) {
    std::lock_guard lock(mutex_);
    mode_ = mode;
    error_text_ = std::move(error_text);
}

std::vector<un::NotificationPayload> FakeNotificationBackend::shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

std::size_t FakeNotificationBackend::held() const {
    std::lock_guard lock(mutex_);
    return held_.size();
}

void FakeNotificationBackend::answer_held() {
    run([this] {
        std::vector<NotifyDone> held;
        {
            std::lock_guard lock(mutex_);
            // Emptying the list in one step means a notify held during the callbacks below waits
            // for the next answer_held.
            held.swap(held_);
        }
        for (auto& done : held) {
            std::uint32_t id;
            {
                std::lock_guard lock(mutex_);
                id = last_id_ = next_id_++;
            }
            done(id);
        }
    });
}

void FakeNotificationBackend::invoke_action(std::uint32_t id, std::string action) {
    run([this, id, action = std::move(action)] {
        std::function<void(std::uint32_t, std::string_view)> invoked;
        {
            std::lock_guard lock(mutex_);
            // Looked up when the work runs, not when it was queued; with no handler set, the
            // action is dropped.
            invoked = signals_.action_invoked;
        }
        if (invoked) {
            invoked(id, action);
        }
    });
}

void FakeNotificationBackend::close(std::uint32_t id, un::CloseReason reason) {
    run([this, id, reason] {
        std::function<void(std::uint32_t, std::uint32_t)> closed;
        {
            std::lock_guard lock(mutex_);
            closed = signals_.closed;
        }
        if (closed) {
            closed(id, static_cast<std::uint32_t>(reason));
        }
    });
}

std::uint32_t FakeNotificationBackend::last_id() const {
    std::lock_guard lock(mutex_);
    return last_id_;
}

void FakeNotificationBackend::settle() {
    std::promise<void> done;
    auto ran = done.get_future();
    // Queue order puts this marker behind everything queued earlier, but not behind work which
    // those items add themselves. Called on the worker thread, settle would wait for itself
    // forever.
    run([&done] { done.set_value(); });
    ran.wait();
}

FakeCentre install_fake_centre() {
    using platform::foundation::NSUserDefaults;
    auto backend = std::make_unique<FakeNotificationBackend>();
    FakeCentre fake;
    // Taken before the move below empties the unique_ptr.
    fake.backend = backend.get();

    platform::objc::Retained<platform::foundation::NSString> suite(
        platform::foundation::make_ns_string("dev.tovin.desktop.tests.centre"));
    platform::objc::Retained<NSUserDefaults> defaults(
        NSUserDefaults::initWithSuiteName(suite.get()));
    platform::objc::Retained<platform::foundation::NSString> key(
        platform::foundation::make_ns_string(un::kAuthorizationDefaultsKey));
    // Each install uses the same suite name, so a value left by an earlier one has to go before
    // the centre is created.
    defaults->removeObjectForKey(key.get());

    fake.centre = platform::objc::Retained<un::UNUserNotificationCenter>(
        un::UNUserNotificationCenter::createWithBackend(std::move(backend), defaults.get()));
    tovin_desktop::notifications::set_notification_center_for_testing(fake.centre.get());
    return fake;
}

void remove_fake_centre() {
    tovin_desktop::notifications::set_notification_center_for_testing(nullptr);
}

}  // namespace notification_tests
