/*
 * Builds a report that names the calling thread and the source position, then writes it to
 * standard error without stdio. The thread's name is compared with the process's name, since Linux
 * threads inherit their creator's name.
 */
#include "main/launcher/thread_failure.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace tovin_desktop {
namespace {

std::string process_name() {
    char name[64] = {};
    const int fd = ::open("/proc/self/comm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    const ssize_t length = ::read(fd, name, sizeof name - 1);
    ::close(fd);
    // A failed read gives an empty name rather than an error.
    std::string text(name, length > 0 ? static_cast<std::size_t>(length) : 0);
    // The kernel ends this text with a line feed that pthread names lack; left in, the comparison
    // would never match.
    if (text.ends_with('\n')) {
        text.pop_back();
    }
    return text;
}

std::string current_thread_name() {
    // On Linux the main thread's id equals the process id. It is tested first, as its name is
    // normally the process's and would come out as "<unnamed>".
    if (::gettid() == ::getpid()) {
        return "main";
    }
    // A thread that was never named carries the process's name; say it has none.
    char name[64] = {};
    if (::pthread_getname_np(::pthread_self(), name, sizeof name) != 0 || name[0] == '\0' ||
        name == process_name()) {
        return "<unnamed>";
    }
    return name;
}

}  // namespace

void report_thread_failure(std::string_view message, std::string_view error_rendering,
                           std::source_location where) {
    std::string report = "thread '" + current_thread_name() + "' failed at " + where.file_name() +
                         ":" + std::to_string(where.line()) + ":\n";
    report.append(message).append(": ").append(error_rendering).append("\n");
    // One write, so reports of several threads never interleave.
    std::string_view rest = report;
    while (!rest.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // Nothing is left to report to, so the rest is dropped; a partial write goes on with what
        // remains.
        if (written <= 0) {
            return;
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace tovin_desktop
