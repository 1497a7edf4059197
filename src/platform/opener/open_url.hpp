// Handing an address to the system's URL opener.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The opener program: "/usr/bin/open" on macOS, "xdg-open" elsewhere.
std::string system_opener();

// Starts the system opener with `address` as its one argument, inheriting the
// standard streams, environment and working folder. Never waits on the calling
// thread: the finished opener is reaped in the background. Failures are dropped.
void open_with_system(std::string_view address);

// Lets tests run another program in place of the system opener; an empty
// string restores the system's.
void set_system_opener_for_testing(std::string program);

}  // namespace platform
