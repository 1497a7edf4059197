#include "platform/process/system_error.hpp"

#include <cerrno>
#include <cstring>

namespace platform {

std::string SystemError::text() const {
    char buffer[256];
    // The GNU strerror_r may answer a static string instead of filling the buffer.
    const char* description = strerror_r(code, buffer, sizeof buffer);
    return std::string(description) + " (os error " + std::to_string(code) + ")";
}

SystemError last_system_error() {
    return SystemError{errno};
}

}  // namespace platform
