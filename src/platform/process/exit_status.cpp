/*
 * Decodes the status word of waitpid() with the system's W* macros and words it for people. code()
 * and signal() exclude each other, so text() tries them in turn, then the stopped and continued
 * states, and falls back to the raw number.
 */
#include "platform/process/exit_status.hpp"

#include <sys/wait.h>

#include <csignal>
#include <cstdio>

namespace platform {

std::optional<int> ExitStatus::code() const {
    // WEXITSTATUS is meaningful only after WIFEXITED. It holds the low eight bits, so a child that
    // calls exit(256) reads as 0.
    if (WIFEXITED(raw)) {
        return WEXITSTATUS(raw);
    }
    return std::nullopt;
}

std::optional<int> ExitStatus::signal() const {
    if (WIFSIGNALED(raw)) {
        return WTERMSIG(raw);
    }
    return std::nullopt;
}

bool ExitStatus::core_dumped() const {
    // The core flag means something only for a child ended by a signal, hence the first test.
    return WIFSIGNALED(raw) && WCOREDUMP(raw);
}

// Signal numbers differ between systems (SIGUSR1 is 10 on x86 Linux, 30 on macOS), so the macros
// are matched, not numbers. Two macros with one value, such as SIGIO and SIGPOLL on Linux, cannot
// both be cases.
std::string signal_name(int signal) {
    switch (signal) {
        case SIGHUP:
            return "SIGHUP";
        case SIGINT:
            return "SIGINT";
        case SIGQUIT:
            return "SIGQUIT";
        case SIGILL:
            return "SIGILL";
        case SIGTRAP:
            return "SIGTRAP";
        case SIGABRT:
            return "SIGABRT";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGKILL:
            return "SIGKILL";
        case SIGUSR1:
            return "SIGUSR1";
        case SIGSEGV:
            return "SIGSEGV";
        case SIGUSR2:
            return "SIGUSR2";
        case SIGPIPE:
            return "SIGPIPE";
        case SIGALRM:
            return "SIGALRM";
        case SIGTERM:
            return "SIGTERM";
        case SIGCHLD:
            return "SIGCHLD";
        case SIGCONT:
            return "SIGCONT";
        case SIGSTOP:
            return "SIGSTOP";
        case SIGTSTP:
            return "SIGTSTP";
        case SIGTTIN:
            return "SIGTTIN";
        case SIGTTOU:
            return "SIGTTOU";
        case SIGURG:
            return "SIGURG";
        case SIGXCPU:
            return "SIGXCPU";
        case SIGXFSZ:
            return "SIGXFSZ";
        case SIGVTALRM:
            return "SIGVTALRM";
        case SIGPROF:
            return "SIGPROF";
        case SIGWINCH:
            return "SIGWINCH";
        case SIGIO:
            return "SIGIO";
        case SIGSYS:
            return "SIGSYS";
#ifdef SIGSTKFLT
        case SIGSTKFLT:
            return "SIGSTKFLT";
#endif
#ifdef SIGPWR
        case SIGPWR:
            return "SIGPWR";
#endif
#ifdef SIGEMT
        case SIGEMT:
            return "SIGEMT";
#endif
#ifdef SIGINFO
        case SIGINFO:
            return "SIGINFO";
#endif
        default:
            return "";
    }
}

namespace {

std::string signal_suffix(int signal) {
    std::string name = signal_name(signal);
    return name.empty() ? std::string() : " (" + name + ")";
}

}  // namespace

std::string ExitStatus::text() const {
    if (auto exit_code = code()) {
        return "exit status: " + std::to_string(*exit_code);
    }
    // On Linux a raw value of 139 is 128 + 11, the core flag plus SIGSEGV, and gives "signal: 11
    // (SIGSEGV) (core dumped)".
    if (auto number = signal()) {
        std::string text = "signal: " + std::to_string(*number) + signal_suffix(*number);
        if (core_dumped()) {
            text += " (core dumped)";
        }
        return text;
    }
    // waitpid() reports stops and continues when asked by WUNTRACED or WCONTINUED, or for a traced
    // child. Child passes neither flag.
    if (WIFSTOPPED(raw)) {
        const int number = WSTOPSIG(raw);
        return "stopped (not terminated) by signal: " + std::to_string(number) +
               signal_suffix(number);
    }
    if (WIFCONTINUED(raw)) {
        return "continued (WIFCONTINUED)";
    }
    // A 32-bit value needs at most "0xffffffff" and the terminator, 11 bytes.
    char hex[16];
    std::snprintf(hex, sizeof hex, "%#x", static_cast<unsigned>(raw));
    return "unrecognised wait status: " + std::to_string(raw) + " " + hex;
}

}  // namespace platform
