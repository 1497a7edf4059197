// How the desktop names and pictures the application.
#pragma once

#include "framework/context.hpp"

namespace framework::gtk {

// Before gtk_init, which takes the window class from the program name: the
// application name and the program name.
void apply_app_names(const AppContext& context);

// Main thread, after gtk_init: the default window icon. Its pixels are used
// where they lie, in constant data, without a copy.
void apply_default_icon(const AppContext& context);

}  // namespace framework::gtk
