// Operating-system errors as values, described the way users see them.
#pragma once

#include <string>

namespace platform {

struct SystemError {
    int code = 0;  // the errno value

    // The system's description followed by " (os error N)",
    // e.g. "No such file or directory (os error 2)".
    std::string text() const;

    friend bool operator==(const SystemError&, const SystemError&) = default;
};

// The error the calling thread's errno holds right now.
SystemError last_system_error();

}  // namespace platform
