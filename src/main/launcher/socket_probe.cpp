#include "main/launcher/socket_probe.hpp"

#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>

#include "platform/process/fd.hpp"

namespace tovin_desktop {

bool socket_answers(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address needs room for the terminating NUL; a NUL inside the path
    // would silently name another socket.
    if (path.size() >= sizeof address.sun_path || path.find('\0') != std::string::npos) {
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    platform::Fd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket) {
        return false;
    }
    return ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
           0;
}

}  // namespace tovin_desktop
