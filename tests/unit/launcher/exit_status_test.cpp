/*
 * Checks the text made from a raw wait status, first from statuses composed by hand and then from
 * real child processes. The first table reaches ends that are awkward to produce, such as core
 * dumps, stops and continues; the second confirms that spawn and wait pass the status through.
 */
#include "platform/process/exit_status.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "platform/process/child.hpp"

namespace platform {
namespace {

TEST(ExitStatus, TextOfEachKindOfEnd) {
    // W_EXITCODE puts the exit code in the second byte and the signal in the low bits, so
    // W_EXITCODE(2, 0) is 512. WCOREFLAG adds the core dump bit. SIGRTMIN is not a constant in
    // glibc, so that row computes its expected number.
    struct Case {
        int raw;
        std::string text;
    } cases[] = {
        {W_EXITCODE(0, 0), "exit status: 0"},
        {W_EXITCODE(2, 0), "exit status: 2"},
        {W_EXITCODE(255, 0), "exit status: 255"},
        {W_EXITCODE(0, SIGKILL), "signal: 9 (SIGKILL)"},
        {W_EXITCODE(0, SIGTERM), "signal: 15 (SIGTERM)"},
        {W_EXITCODE(0, SIGABRT) | WCOREFLAG, "signal: 6 (SIGABRT) (core dumped)"},
        {W_EXITCODE(0, SIGSEGV) | WCOREFLAG, "signal: 11 (SIGSEGV) (core dumped)"},
        // A real-time signal has no conventional name.
        {W_EXITCODE(0, SIGRTMIN + 1), "signal: " + std::to_string(SIGRTMIN + 1)},
        {W_STOPCODE(SIGSTOP), "stopped (not terminated) by signal: 19 (SIGSTOP)"},
        {__W_CONTINUED, "continued (WIFCONTINUED)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExitStatus{c.raw}.text(), c.text) << c.raw;
    }
}

TEST(ExitStatus, StatusOfRealChildren) {
    struct Case {
        std::string script;
        std::string text;
    } cases[] = {
        {"exit 2", "exit status: 2"},
        {"kill -9 $$", "signal: 9 (SIGKILL)"},
        {"kill -TERM $$", "signal: 15 (SIGTERM)"},
    };
    // In the scripts $$ is the shell's own pid, so the shell is ended by its own signal.
    for (const auto& c : cases) {
        auto child = spawn(Command{"/bin/sh", {"-c", c.script}, {}, {}}, Stdio::Null, Stdio::Null,
                           Stdio::Inherit);
        ASSERT_TRUE(child.has_value());
        auto status = child->wait();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(status->text(), c.text);
    }
}

}  // namespace
}  // namespace platform
