// Making the application the notification centre's delegate.
#pragma once

#include "framework/app.hpp"
#include "platform/objc/runtime.hpp"

namespace tovin_desktop::notifications {

// The one strong reference to the delegate, kept by the thread that installed
// it (the main thread). The centre does not keep its delegate alive.
struct NotificationDelegateSlot {
    enum class State { Fresh, Live, Destroyed };

    State state = State::Fresh;
    platform::objc::id delegate = nullptr;  // owned
};

// This thread's slot, live from the first call; its reference is released when
// the thread's storage is torn down (for the main thread, at process exit),
// after the slot is marked destroyed. Fatal once destroyed.
NotificationDelegateSlot& current_delegate_slot();

// Creates the delegate with its own clone of `app`, puts it in `slot` (which
// must be empty) and answers it; the slot owns it. Fatal ("reentrant init")
// when the slot was filled meanwhile.
platform::objc::id new_notification_delegate(NotificationDelegateSlot& slot,
                                             const framework::AppHandle& app);

// Creates the delegate once and hands it to the centre. Without a bundle
// identifier it does nothing and says nothing. Main thread, in the setup step.
void install_notification_delegate(const framework::AppHandle& app);

}  // namespace tovin_desktop::notifications
