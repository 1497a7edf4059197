/*
 * Carries out posting, authorization and user responses, mostly on the backend's thread. An entry
 * point takes over the references it is given, ties them to an owning object and queues work, so
 * that work dropped unrun still releases them. A post asks the delegate, goes to the server, and
 * is remembered under the id the server answers with. Signals bring that id back; shown_ leads
 * from it to the request and id_by_identifier_ from an identifier to the id, and remember() and
 * forget() keep the two in step. shutdown() must come before the maps are torn down, since it ends
 * the thread that uses them.
 */
#include "platform/user_notifications/center_core.hpp"

#include <utility>

#include "platform/objc/retained.hpp"
#include "platform/user_notifications/center.hpp"
#include "platform/user_notifications/constants.hpp"
#include "platform/user_notifications/delegate.hpp"
#include "platform/user_notifications/notify_arguments.hpp"

namespace platform::un {
namespace {

using objc::Retained;

foundation::NSString* authorization_key() {
    // Made once and lent to callers, who must not release it.
    static foundation::NSString* key = foundation::make_ns_string(kAuthorizationDefaultsKey);
    return key;
}

// Accepts 0 to 4, the range of the status constants; a stored 9 or -1 is refused and
// stored_status() then answers 0, not determined.
bool valid_status(std::int64_t status) {
    return status >= UNAuthorizationStatusNotDetermined && status <= UNAuthorizationStatusEphemeral;
}

}  // namespace

// One addNotificationRequest call, from the delegate's decision to the completion handler.
struct CenterCore::PostJob {
    // Shared by the callbacks of one post. When the last of them is gone the destructor releases
    // both references, and a handler not yet called is then released uncalled.
    UNNotificationRequest* request;                       // owned
    objc::Block<void(foundation::NSError*)>* completion;  // owned

    PostJob(UNNotificationRequest* r, objc::Block<void(foundation::NSError*)>* c)
        : request(r), completion(c) {}
    PostJob(const PostJob&) = delete;
    PostJob& operator=(const PostJob&) = delete;
    ~PostJob() {
        objc::release_block(completion);
        objc::objc_release(request);
    }

    // Answers the handler once: completion is null afterwards, so a second call does nothing. An
    // empty text means success and gives a nil error, so a failure has to bring a text.
    void finish(std::string_view error_text = {}) {
        if (completion == nullptr)
            return;
        Retained<foundation::NSError> error(
            error_text.empty() ? nullptr : foundation::NSError::withDescription(error_text));
        completion->invoke(error.get());
        objc::release_block(std::exchange(completion, nullptr));
    }
};

namespace {

// Captured by the willPresent completion: the first call decides; a block that the delegate
// drops without calling decides "do not show".
class PresentationDecision {
  public:
    using Decide = std::function<void(std::uint64_t)>;
    explicit PresentationDecision(Decide decide) : decide_(std::move(decide)) {}
    // A moved-from std::function may still hold its target, so the source is emptied explicitly;
    // otherwise its destructor would decide 0 before the delegate has answered.
    PresentationDecision(PresentationDecision&& other) noexcept
        : decide_(std::exchange(other.decide_, nullptr)) {}
    PresentationDecision& operator=(PresentationDecision&&) = delete;
    // Options of 0 contain no visible option, so present() ends the post as accepted but not
    // shown, and its handler is still answered.
    ~PresentationDecision() { decide(0); }

    void decide(std::uint64_t options) {
        // Emptied before the call, so a second answer, or the destructor after an answer, finds
        // nothing to run.
        if (auto decide = std::exchange(decide_, nullptr))
            decide(options);
    }

  private:
    Decide decide_;
};

}  // namespace

CenterCore::CenterCore(std::unique_ptr<NotificationBackend> backend,
                       foundation::NSUserDefaults* defaults, UNUserNotificationCenter* center)
    : backend_(std::move(backend)), defaults_(defaults), center_(center) {
    objc::objc_retain(defaults_);
    // Installed before any work is queued. The D-Bus backend stores the signals without a lock and
    // starts its thread at the first run(), so the thread finds them in place.
    backend_->set_signals(NotificationSignals{
        [this](std::uint32_t id, std::string_view key) { on_action_invoked(id, key); },
        [this](std::uint32_t id, std::uint32_t reason) { on_closed(id, reason); }});
}

CenterCore::~CenterCore() {
    // The thread has to be gone before shown_ is walked here without a lock. After an earlier
    // shutdown() by the centre this one finds no backend and changes nothing.
    shutdown();
    for (auto& [id, shown] : shown_)
        objc::objc_release(shown.request);
    objc::objc_release(defaults_);
}

void CenterCore::shutdown() {
    // With the delegate cleared, a post still queued asks nobody and goes straight to present(),
    // which sees stopping_ and drops it. The flag must be set before reset(): that makes backend_
    // null before the backend's destructor runs, and the D-Bus backend still works off its queue
    // in there.
    set_delegate(nullptr);
    stopping_ = true;
    backend_.reset();
}

void CenterCore::set_delegate(objc::id delegate) {
    std::lock_guard lock(delegate_mutex_);
    delegate_ = delegate;
}

objc::id CenterCore::delegate_retained() const {
    std::lock_guard lock(delegate_mutex_);
    // Retained while the lock is held: once set_delegate() has returned, no later caller can pick
    // up the old delegate, and one already picked up stays alive until its user releases it.
    return objc::objc_retain(delegate_);
}

std::int64_t CenterCore::stored_status() const {
    const std::int64_t status = defaults_->integerForKey(authorization_key());
    return valid_status(status) ? status : UNAuthorizationStatusNotDetermined;
}

void CenterCore::settings(objc::Block<void(UNNotificationSettings*)>* completion) {
    // Owned by the queued work, so that work dropped unrun still releases the handler.
    Retained<objc::Block<void(UNNotificationSettings*)>> handler(completion);
    if (!handler || stopping_)
        return;
    backend_->run([this, handler] {
        if (stopping_)
            return;
        // Status 2, 3 or 4 reports the banner style; 0 and 1 report none.
        const std::int64_t status = stored_status();
        const bool shows =
            status != UNAuthorizationStatusNotDetermined && status != UNAuthorizationStatusDenied;
        Retained<UNNotificationSettings> settings(UNNotificationSettings::withStatus(
            status, shows ? UNAlertStyleBanner : UNAlertStyleNone));
        handler->invoke(settings.get());
    });
}

void CenterCore::request_authorization(std::uint64_t,
                                       objc::Block<void(bool, foundation::NSError*)>* completion) {
    Retained<objc::Block<void(bool, foundation::NSError*)>> handler(completion);
    if (!handler || stopping_)
        return;
    backend_->run([this, handler] {
        if (stopping_)
            return;
        // As on macOS, a decision once made is answered again without asking.
        if (stored_status() == UNAuthorizationStatusAuthorized) {
            handler->invoke(true, nullptr);
            return;
        }
        // Only success is stored. After a failed probe the status stays as it was, so the next
        // request probes again. A probe cut off by shutdown arrives here as an error and answers
        // false.
        backend_->probe_server([this, handler](std::expected<void, std::string> answer) {
            if (answer) {
                defaults_->setInteger_forKey(UNAuthorizationStatusAuthorized, authorization_key());
                handler->invoke(true, nullptr);
            } else {
                Retained<foundation::NSError> error(
                    foundation::NSError::withDescription(kNoNotificationServiceText));
                handler->invoke(false, error.get());
            }
        });
    });
}

void CenterCore::add(UNNotificationRequest* request,
                     objc::Block<void(foundation::NSError*)>* completion) {
    // Built before the checks, so that both references have an owner and are released on the early
    // return too.
    auto job = std::make_shared<PostJob>(request, completion);
    if (stopping_)
        return;
    if (request == nullptr) {
        // Nothing to show; answer on the centre's thread like every other answer.
        backend_->run([job] { job->finish(); });
        return;
    }
    backend_->run([this, job] { start_post(job); });
}

void CenterCore::start_post(std::shared_ptr<PostJob> job) {
    const objc::SEL selector = objc::sel_registerName(kWillPresentNotificationSelector);
    // Held for the whole call, so the delegate survives even if another thread replaces it and
    // drops its last reference meanwhile.
    Retained<objc::Object> delegate(delegate_retained());
    const auto imp = reinterpret_cast<WillPresentNotificationIMP>(
        delegate
            ? objc::class_getMethodImplementation(objc::object_getClass(delegate.get()), selector)
            : nullptr);
    // Null both when no delegate is set and when the lookup finds no method on its class.
    if (imp == nullptr) {
        // Nobody to ask: show it the way an application in the background gets it shown.
        present(std::move(job), UNNotificationPresentationOptionBanner |
                                    UNNotificationPresentationOptionList |
                                    UNNotificationPresentationOptionSound);
        return;
    }
    // Read here, on the backend's thread; the decision may be made on another one and uses this
    // copy instead of reading backend_, which shutdown() resets.
    NotificationBackend* backend = backend_.get();
    PresentationDecision decision([this, backend, job](std::uint64_t options) {
        // The delegate may answer on any thread, now or later; continue on ours.
        if (stopping_)
            return;
        backend->run([this, job, options] { present(job, options); });
    });
    // The block becomes the owner of the decision, and the local one is left empty.
    auto* completion = objc::make_block<void(std::uint64_t)>(
        [decision = std::move(decision)](std::uint64_t options) mutable {
            decision.decide(options);
        });
    Retained<UNNotification> notification(UNNotification::withRequest(job->request));
    imp(delegate.get(), selector, center_, notification.get(), completion);
    // Gives up our reference. If the delegate neither called nor kept the block, it dies here and
    // its decision falls to 0: nothing is shown and the add succeeds.
    objc::release_block(completion);
}

void CenterCore::present(std::shared_ptr<PostJob> job, std::uint64_t options) {
    constexpr std::uint64_t kVisible = UNNotificationPresentationOptionBanner |
                                       UNNotificationPresentationOptionList |
                                       UNNotificationPresentationOptionAlert;
    if (stopping_)
        return;
    // kVisible is 16 + 8 + 4 = 28. Sound alone, 2, shares no bit with it and shows nothing; 18,
    // banner and sound, leaves 16 and is shown.
    if ((options & kVisible) == 0) {
        // Not shown, but the request itself was accepted.
        job->finish();
        return;
    }
    Retained<foundation::NSString> identifier(job->request->identifier());
    Retained<UNNotificationContent> content(job->request->content());
    Retained<foundation::NSString> title(content->title());
    Retained<foundation::NSString> body(content->body());
    Retained<UNNotificationSound> sound(content->sound());

    NotificationPayload payload;
    payload.title = std::string(title->view());
    payload.body = std::string(body->view());
    // Needs both a sound in the content and the delegate's consent: options of 16 show a
    // notification silently even when it has a sound.
    payload.play_sound =
        static_cast<bool>(sound) && (options & UNNotificationPresentationOptionSound) != 0;
    std::string key(identifier->view());
    // If "build" is still shown as id 7, a new "build" asks the server to replace 7 instead of
    // adding a second notification.
    if (auto it = id_by_identifier_.find(key); it != id_by_identifier_.end()) {
        payload.replaces_id = it->second;
    }
    backend_->notify(payload, [this, job, key = std::move(key)](
                                  std::expected<std::uint32_t, std::string> answer) {
        if (!answer) {
            job->finish(answer.error());
            return;
        }
        // A reference for shown_, which outlives the job; the job releases its own when the last
        // callback goes.
        objc::objc_retain(job->request);
        remember(key, job->request, *answer);
        job->finish();
    });
}

void CenterCore::remember(const std::string& identifier, UNNotificationRequest* request,
                          std::uint32_t id) {
    // Takes over the reference to request. Suppose "a" was id 7 and the server now answers 9:
    // forget(7) clears both maps, then 9 is entered for "a". If it answers 7 again, this step is
    // skipped and the entry below is updated in place.
    if (auto it = id_by_identifier_.find(identifier);
        it != id_by_identifier_.end() && it->second != id) {
        // The server showed the replacement under a new id; the old one is gone.
        objc::objc_release(forget(it->second));
    }
    if (auto it = shown_.find(id); it != shown_.end()) {
        // The server has given the id of another entry to this one; the other identifier must stop
        // leading to it, or its next post would replace the wrong notification.
        if (it->second.identifier != identifier)
            id_by_identifier_.erase(it->second.identifier);
        objc::objc_release(std::exchange(it->second.request, request));
        it->second.identifier = identifier;
    } else {
        shown_.emplace(id, Shown{identifier, request});
    }
    id_by_identifier_[identifier] = id;
}

// Removes the notification from both maps and hands its reference to the caller, who must release
// it. An unknown or already forgotten id gives nullptr, which the signal handlers use to ignore
// it.
UNNotificationRequest* CenterCore::forget(std::uint32_t id) {
    auto it = shown_.find(id);
    if (it == shown_.end())
        return nullptr;
    UNNotificationRequest* request = it->second.request;
    // The identifier may by now lead to a newer id; that mapping stays.
    if (auto by_name = id_by_identifier_.find(it->second.identifier);
        by_name != id_by_identifier_.end() && by_name->second == id) {
        id_by_identifier_.erase(by_name);
    }
    shown_.erase(it);
    return request;
}

void CenterCore::on_action_invoked(std::uint32_t id, std::string_view action_key) {
    if (action_key != kDefaultActionKey)
        return;
    // A clicked notification is done; the server's NotificationClosed that usually follows must
    // not read as a dismissal.
    Retained<UNNotificationRequest> request(forget(id));
    if (!request)
        return;
    Retained<foundation::NSString> action(UNNotificationDefaultActionIdentifier());
    deliver_response(request.get(), action.get());
}

void CenterCore::on_closed(std::uint32_t id, std::uint32_t reason) {
    // Forgotten whatever the reason, so an expired notification leaves the maps too; only reason 2
    // goes on to the delegate.
    Retained<UNNotificationRequest> request(forget(id));
    if (!request || reason != static_cast<std::uint32_t>(CloseReason::DismissedByUser))
        return;
    Retained<foundation::NSString> action(UNNotificationDismissActionIdentifier());
    deliver_response(request.get(), action.get());
}

void CenterCore::deliver_response(UNNotificationRequest* request, foundation::NSString* action) {
    // Tells the delegate about one click or dismissal. The request is borrowed: the caller holds
    // it until this returns. Without a delegate or the method, the response is dropped.
    const objc::SEL selector = objc::sel_registerName(kDidReceiveNotificationResponseSelector);
    Retained<objc::Object> delegate(delegate_retained());
    if (!delegate)
        return;
    const auto imp = reinterpret_cast<DidReceiveNotificationResponseIMP>(
        objc::class_getMethodImplementation(objc::object_getClass(delegate.get()), selector));
    if (imp == nullptr)
        return;
    Retained<UNNotification> notification(UNNotification::withRequest(request));
    Retained<UNNotificationResponse> response(
        UNNotificationResponse::withAction(action, notification.get()));
    // The method's signature calls for a completion handler, but nothing here waits for it, so the
    // block does nothing.
    auto* completion = objc::make_block<void()>([] {});
    imp(delegate.get(), selector, center_, response.get(), completion);
    objc::release_block(completion);
}

}  // namespace platform::un
