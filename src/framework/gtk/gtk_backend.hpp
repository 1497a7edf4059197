// The GTK 3 + WebKitGTK backend of the framework.
#pragma once

#include <memory>

#include "framework/backend.hpp"

namespace framework::gtk {

// A backend whose init() must run on the thread that will run the loop. Its
// windows report a user's close (and close()) to the host from inside the
// call that destroys them; shutdown() destroys the rest without reporting.
std::unique_ptr<framework::Backend> create_backend();

}  // namespace framework::gtk
