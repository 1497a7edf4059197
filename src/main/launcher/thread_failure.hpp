// Reporting that a thread of the program's own could not be created, when
// that ends only the calling thread rather than the program.
#pragma once

#include <source_location>
#include <string_view>

namespace tovin_desktop {

// Writes the same report as framework::fatal ("thread '<name>' failed at
// <file>:<line>:\n<message>: <error>") to standard error, but returns: the
// caller then ends its own thread.
void report_thread_failure(std::string_view message, std::string_view error_rendering,
                           std::source_location where = std::source_location::current());

}  // namespace tovin_desktop
