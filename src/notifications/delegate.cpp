/*
 * Creates the notification delegate once and hands it to the centre. Installation fetches the
 * centre, then the thread's slot, and creates the object only when the slot is empty, so a second
 * call on that thread reuses it. The slot moves from Fresh to Live to Destroyed and cannot be
 * fetched after that.
 */
#include "notifications/delegate.hpp"

#include "framework/fatal.hpp"
#include "notifications/delegate_class.hpp"
#include "notifications/notification_center.hpp"

namespace tovin_desktop::notifications {

namespace objc = platform::objc;

namespace {

// Trivially destructible, so it stays readable while the thread's other
// storage is torn down.
constinit thread_local NotificationDelegateSlot slot_storage;

// Its destructor, registered with the thread's end on first use, empties the slot.
struct SlotTeardown {
    ~SlotTeardown() {
        // The mark comes before the release, because releasing may run the delegate's
        // deallocation; code reached from there that asks for the slot then stops in the Destroyed
        // case.
        slot_storage.state = NotificationDelegateSlot::State::Destroyed;
        objc::objc_release(std::exchange(slot_storage.delegate, nullptr));
    }
};
thread_local SlotTeardown slot_teardown;

}  // namespace

NotificationDelegateSlot& current_delegate_slot() {
    switch (slot_storage.state) {
        // Naming slot_teardown counts as its first use and registers its destructor; without that,
        // the delegate would not be released at the thread's end.
        case NotificationDelegateSlot::State::Fresh:
            (void)&slot_teardown;
            slot_storage.state = NotificationDelegateSlot::State::Live;
            break;
        case NotificationDelegateSlot::State::Live:
            break;
        case NotificationDelegateSlot::State::Destroyed:
            framework::fatal(
                "cannot access the notification delegate slot during or after its thread's "
                "teardown");
    }
    return slot_storage;
}

objc::id new_notification_delegate(NotificationDelegateSlot& slot,
                                   const framework::AppHandle& app) {
    register_delegate_class_once();
    const DelegateClassLayout& layout = delegate_class_layout();

    objc::id instance = objc::objc_alloc(layout.cls);
    if (instance == nullptr) {
        framework::fatal("could not allocate a TovinNotificationDelegate");
    }
    // The instance data and its flag are set before init is sent, so a release from then on, such
    // as the one in the reentrant case, finds both filled.
    delegate_ivars(instance) = new NotificationDelegateIvars{app};
    delegate_drop_flag(instance) = 1;

    // Starts the method lookup at the superclass, so its init runs with this instance as the
    // receiver.
    objc::objc_super super{instance, objc::class_getSuperclass(layout.cls)};
    objc::id initialised = objc::objc_msgSendSuper<objc::id>(&super, objc::sel_init());
    if (initialised == nullptr) {
        framework::fatal("init of TovinNotificationDelegate answered nil");
    }
    // Checked after init, which may run code that fills the slot; overwriting it would lose the
    // slot's owned reference.
    if (slot.delegate != nullptr) {
        objc::objc_release(initialised);
        framework::fatal("reentrant init");
    }
    slot.delegate = initialised;
    return initialised;
}

void install_notification_delegate(const framework::AppHandle& app) {
    auto center = notification_center();
    if (!center) {
        return;
    }
    NotificationDelegateSlot& slot = current_delegate_slot();
    if (slot.delegate == nullptr) {
        new_notification_delegate(slot, app);
    }
    (*center)->setDelegate(slot.delegate);
    // Gives back the reference to the centre obtained above; the delegate itself stays owned by
    // the slot.
    objc::objc_release(*center);
}

}  // namespace tovin_desktop::notifications
