// Asking whether something listens on a Unix-domain socket.
#pragma once

#include <string>

namespace tovin_desktop {

// Connects a stream socket to `path` and closes it at once, sending nothing.
// False for every failure, a path too long for a socket address included.
bool socket_answers(const std::string& path);

}  // namespace tovin_desktop
