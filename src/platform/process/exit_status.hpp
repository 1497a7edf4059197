// A child's wait status, as waitpid() reported it.
#pragma once

#include <optional>
#include <string>

namespace platform {

struct ExitStatus {
    int raw = 0;  // the status word of waitpid()

    std::optional<int> code() const;    // the exit code of a normal exit
    std::optional<int> signal() const;  // the signal that ended the child
    bool core_dumped() const;
    bool success() const { return code() == 0; }

    // "exit status: 2", "signal: 9 (SIGKILL)", "signal: 6 (SIGABRT) (core dumped)".
    std::string text() const;

    friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};

// "SIGKILL" for 9 and so on; empty for a number without a well-known name.
std::string signal_name(int signal);

}  // namespace platform
