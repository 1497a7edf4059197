// The one way the program gives up: a report on standard error, then exit code 101.
#pragma once

#include <source_location>
#include <string_view>

namespace framework {

// Writes "thread '<name>' failed at <file>:<line>:\n<message>" to standard error
// and ends the process with exit code 101. Safe from any thread.
[[noreturn]] void fatal(std::string_view message,
                        std::source_location where = std::source_location::current());

// As above, with ": " and the error's diagnostic rendering after the message.
[[noreturn]] void fatal(std::string_view message, std::string_view error_rendering,
                        std::source_location where = std::source_location::current());

}  // namespace framework
