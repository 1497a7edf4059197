/*
 * Collects a child's end through waitpid() at most once. try_wait() and wait() keep the result in
 * status_, and from then on all three methods answer from it without touching the process id,
 * which the system may reuse.
 */
#include "platform/process/child.hpp"

#include <sys/wait.h>

#include <cerrno>
#include <csignal>

namespace platform {

std::expected<std::optional<ExitStatus>, SystemError> Child::try_wait() {
    if (status_) {
        return status_;
    }
    int raw = 0;
    const pid_t result = ::waitpid(pid_, &raw, WNOHANG);
    if (result < 0) {
        return std::unexpected(last_system_error());
    }
    // With WNOHANG, zero means the child is still running, so nothing is recorded.
    if (result == 0) {
        return std::nullopt;
    }
    status_ = ExitStatus{raw};
    return status_;
}

std::expected<void, SystemError> Child::kill() {
    if (status_) {
        return {};
    }
    if (::kill(pid_, SIGKILL) != 0) {
        return std::unexpected(last_system_error());
    }
    return {};
}

std::expected<ExitStatus, SystemError> Child::wait() {
    if (status_) {
        return *status_;
    }
    int raw = 0;
    while (::waitpid(pid_, &raw, 0) < 0) {
        if (errno != EINTR) {
            return std::unexpected(last_system_error());
        }
    }
    status_ = ExitStatus{raw};
    return *status_;
}

}  // namespace platform
