// Starting child processes and holding them.
#pragma once

#include <sys/types.h>

#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/process/exit_status.hpp"
#include "platform/process/fd.hpp"
#include "platform/process/system_error.hpp"

namespace platform {

// What each of the child's standard streams is connected to.
enum class Stdio { Null, Pipe, Inherit };

// A command that has not been started. All strings are byte strings: paths and
// values need not be UTF-8.
struct Command {
    // A path, or a name searched in the child's PATH. A relative path is taken
    // from the parent's working folder, whatever `cwd` says. argv[0] is this
    // text as given.
    std::string program;
    std::vector<std::string> args;  // not counting the program
    // Applied in order over the inherited environment; a later entry replaces
    // an earlier or inherited variable of the same name.
    std::vector<std::pair<std::string, std::string>> env;
    std::string cwd;  // empty: the parent's working folder
};

// A started child. Move-only. It owns the parent's ends of its pipes; the
// destructor closes them and never kills or waits, so dropping a Child
// releases the process to run on.
class Child {
  public:
    explicit Child(pid_t pid) : pid_(pid) {}
    Child(Child&&) noexcept = default;
    Child& operator=(Child&&) noexcept = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() = default;

    pid_t id() const { return pid_; }
    // Present once the child has been reaped by try_wait() or wait().
    const std::optional<ExitStatus>& status() const { return status_; }

    // The parent's pipe ends, present for streams started as Stdio::Pipe.
    // Take one with std::exchange(child.stdout_pipe, std::nullopt).
    std::optional<Fd> stdin_pipe;
    std::optional<Fd> stdout_pipe;
    std::optional<Fd> stderr_pipe;

    // Asks without blocking whether the child has ended; reaps it and records
    // the status if so. Answers the recorded status once there is one.
    std::expected<std::optional<ExitStatus>, SystemError> try_wait();

    // Sends SIGKILL. Does nothing once the status has been collected, since the
    // process id may belong to another process by then.
    std::expected<void, SystemError> kill();

    // Blocks until the child ends (EINTR retried); reaps it and records the
    // status. Answers the recorded status at once when there is one.
    std::expected<ExitStatus, SystemError> wait();

  private:
    pid_t pid_;
    std::optional<ExitStatus> status_;
};

// Starts `command`. Every descriptor the parent opens here is close-on-exec,
// so the child inherits only its three standard streams (plus whatever the
// caller left inheritable). A failure to execute the program is reported as
// that exec's error, e.g. ENOENT for a missing or empty program path.
std::expected<Child, SystemError> spawn(const Command& command, Stdio in, Stdio out, Stdio err);

}  // namespace platform
