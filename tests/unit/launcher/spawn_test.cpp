/*
 * Starts real programs, many of them small /bin/sh scripts, and checks what they receive from
 * their parent and how their end is reported. shell builds such a command, and output_of runs one,
 * drains its output and then collects its status. The Spawn tests look at environment, folder,
 * arguments, program lookup and descriptors, while the Child tests look at waiting, killing and
 * dropping. Reading /proc ties the descriptor check to Linux.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "platform/process/child.hpp"
#include "test_support.hpp"

namespace platform {
namespace {

using launcher_test::ScopedEnv;
using launcher_test::TempDir;

// Runs `command` with its stdout piped; answers what it printed.
std::string output_of(Command command) {
    // Standard error is inherited so that a script's complaints appear in the test's own output.
    auto child = spawn(command, Stdio::Null, Stdio::Pipe, Stdio::Inherit);
    EXPECT_TRUE(child.has_value()) << (child ? "" : child.error().text());
    if (!child) {
        return {};
    }
    std::string output;
    char buffer[4096];
    ssize_t count;
    // Read to the end before waiting: a child that prints more than the pipe holds would block on
    // its write, and a wait placed first would then never return. The read gives 0 once the last
    // write end is closed.
    while ((count = ::read(child->stdout_pipe->get(), buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<std::size_t>(count));
    }
    EXPECT_EQ(child->wait()->text(), "exit status: 0");
    return output;
}

Command shell(std::string script) {
    // Arguments appended after the script become its $0, $1 and so on, as sh -c defines them.
    return Command{"/bin/sh", {"-c", std::move(script)}, {}, {}};
}

TEST(Spawn, EnvironmentOverridesApplyInOrderOverTheInheritedOnes) {
    ScopedEnv inherited("TOVIN_SPAWN_INHERITED", "parent");
    ScopedEnv replaced("TOVIN_SPAWN_REPLACED", "parent");
    Command command = shell(
        "printf '%s|%s|%s' \"$TOVIN_SPAWN_INHERITED\" "
        "\"$TOVIN_SPAWN_REPLACED\" \"$TOVIN_SPAWN_NEW\"");
    // The same name is set twice on purpose: the later entry wins, so the script sees "second".
    // The byte 0xff is not valid UTF-8 and has to reach the child unchanged.
    command.env = {{"TOVIN_SPAWN_REPLACED", "first"},
                   {"TOVIN_SPAWN_NEW", "\xff bytes"},
                   {"TOVIN_SPAWN_REPLACED", "second"}};
    EXPECT_EQ(output_of(command), "parent|second|\xff bytes");
}

TEST(Spawn, WorkingFolderAndArguments) {
    TempDir tmp;
    const std::string folder = tmp.mkdir("work \xe5\xb7\xa5");
    // pwd -P prints the path with symbolic links resolved, which is why the expected text uses the
    // canonical folder. printf repeats its format for each argument, so the empty one shows up as
    // [] instead of vanishing.
    Command command = shell("pwd -P; printf '[%s]' \"$0\" \"$@\"");
    command.args.insert(command.args.end(), {"sh", "a b", ""});
    command.cwd = folder;
    EXPECT_EQ(output_of(command), std::filesystem::canonical(folder).string() + "\n[sh][a b][]");
}

TEST(Spawn, StartFailuresAreTheSystemsErrors) {
    TempDir tmp;
    const std::string not_executable = tmp.write("script.sh", "#!/bin/sh\n");
    // Failures to enter the folder or to execute the program come back from spawn itself, not as
    // an exit status. A folder named as the program gives error 13, just like a file without the
    // execute bit. /bin/sh exists, so its case can fail only through the missing working folder.
    struct Case {
        Command command;
        std::string text;
    } cases[] = {
        {Command{"", {}, {}, {}}, "No such file or directory (os error 2)"},
        {Command{"/no/such/python", {}, {}, {}}, "No such file or directory (os error 2)"},
        {Command{not_executable, {}, {}, {}}, "Permission denied (os error 13)"},
        {Command{tmp.path(), {}, {}, {}}, "Permission denied (os error 13)"},
        {Command{"/bin/sh", {}, {}, tmp / "missing"}, "No such file or directory (os error 2)"},
        {Command{"tovin-no-such-program", {}, {}, {}}, "No such file or directory (os error 2)"},
    };
    for (const auto& c : cases) {
        auto child = spawn(c.command, Stdio::Null, Stdio::Null, Stdio::Null);
        ASSERT_FALSE(child.has_value()) << c.command.program;
        EXPECT_EQ(child.error().text(), c.text) << c.command.program;
    }
}

TEST(Spawn, ProgramWithoutSlashIsSearchedInTheChildsPath) {
    TempDir tmp;
    const std::string tool = tmp.write("bin/tovin-test-tool", "#!/bin/sh\necho found\n");
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    // The search has to get past a folder that does not exist and an empty element, which stands
    // for the current folder, before it reaches bin. The fresh folder is named only in the child's
    // PATH, so a lookup in the parent's would not find the tool.
    Command command{"tovin-test-tool", {}, {{"PATH", "/no/such/folder::" + tmp / "bin"}}, {}};
    EXPECT_EQ(output_of(command), "found\n");
}

// The descriptors this process lets every child inherit (none of 0-2): the
// ones it was itself started with, which are not ours to close.
std::string inheritable_above_stderr() {
    std::vector<int> fds;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        // The iterator's own descriptor is listed as well, but it is opened close-on-exec and so
        // drops out here.
        const int flags = ::fcntl(fd, F_GETFD);
        if (fd > 2 && flags >= 0 && !(flags & FD_CLOEXEC)) {
            fds.push_back(fd);
        }
    }
    std::vector<std::string> names{"0", "1", "2"};
    for (int fd : fds) {
        names.push_back(std::to_string(fd));
    }
    // The names are sorted as text, not as numbers: with descriptor 10 open the order is 0, 1, 10,
    // 2.
    std::sort(names.begin(), names.end());  // as ls sorts them
    std::string listing;
    for (const auto& name : names) {
        listing += name + "\n";
    }
    return listing;
}

TEST(Spawn, RelativeProgramIsTakenFromTheParentsFolder) {
    TempDir tmp;
    const std::string tool = tmp.write("tools/tovin-test-tool", "#!/bin/sh\necho \"$0\"\n");
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(tmp.path());
    // The child's folder has no tools/ below it, so the program can be found only if its path is
    // taken from the parent's folder before the child moves. The script prints its own $0, which
    // shows that an absolute path was executed.
    Command command{"tools/tovin-test-tool", {}, {}, tmp.mkdir("elsewhere")};
    const std::string output = output_of(command);
    // The current folder belongs to the whole process, so it is put back before anything is
    // checked and before tmp is removed.
    std::filesystem::current_path(before);
    EXPECT_EQ(output, std::filesystem::canonical(tmp.path()).string() + "/tools/tovin-test-tool\n");
}

TEST(Spawn, ChildrenInheritOnlyTheirStandardStreams) {
    // A first child waits for the end of its piped input; a second child,
    // started meanwhile, must hold none of the first one's pipe ends.
    auto waiting = spawn(shell("exec cat >/dev/null"), Stdio::Pipe, Stdio::Pipe, Stdio::Inherit);
    ASSERT_TRUE(waiting.has_value());
    const std::string expected = inheritable_above_stderr();
    // The trailing true keeps the shell from replacing itself with ls. Otherwise $$ would be ls,
    // whose descriptor for the folder it is reading would appear in the list.
    EXPECT_EQ(output_of(shell("ls /proc/$$/fd; true")), expected);

    waiting->stdin_pipe.reset();  // closes the only write end
    auto status = waiting->wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->text(), "exit status: 0");
}

TEST(Spawn, NullStreamsReadEmptyAndSwallowOutput) {
    // With no input, read leaves line empty, so test succeeds and echo runs. Status 0 therefore
    // shows both that the input was empty and that the write was accepted.
    auto child = spawn(shell("read line; test -z \"$line\" && echo gone"), Stdio::Null, Stdio::Null,
                       Stdio::Null);
    ASSERT_TRUE(child.has_value());
    EXPECT_FALSE(child->stdin_pipe || child->stdout_pipe || child->stderr_pipe);
    EXPECT_EQ(child->wait()->text(), "exit status: 0");
}

TEST(Child, WaitKillAndTryWaitKeepTheCollectedStatus) {
    // exec turns the shell into sleep, so the signal sent below hits the sleeping process itself
    // and leaves no orphan.
    auto child = spawn(shell("exec sleep 30"), Stdio::Null, Stdio::Null, Stdio::Null);
    ASSERT_TRUE(child.has_value());
    // The answer has two layers: the outer one tells whether the question worked, the inner one
    // stays empty while the child runs.
    auto running = child->try_wait();
    ASSERT_TRUE(running.has_value());
    EXPECT_FALSE(running->has_value());
    EXPECT_FALSE(child->status().has_value());

    ASSERT_TRUE(child->kill().has_value());
    EXPECT_EQ(child->wait()->text(), "signal: 9 (SIGKILL)");
    // Once reaped, the id is no longer ours: kill does nothing and succeeds,
    // and the questions answer the recorded status.
    EXPECT_TRUE(child->kill().has_value());
    EXPECT_EQ((*child->try_wait())->text(), "signal: 9 (SIGKILL)");
    EXPECT_EQ(child->wait()->text(), "signal: 9 (SIGKILL)");
}

TEST(Child, TryWaitReapsAnEndedChildWithoutBlocking) {
    auto child = spawn(shell("exit 3"), Stdio::Null, Stdio::Null, Stdio::Null);
    ASSERT_TRUE(child.has_value());
    std::optional<ExitStatus> status;
    // At most 500 passes of 10 ms, so about five seconds, before the test gives up on the child.
    for (int pass = 0; pass < 500 && !status; ++pass) {
        status = *child->try_wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->text(), "exit status: 3");
    EXPECT_EQ(child->status(), status);
}

TEST(Child, AFailedQuestionIsAnError) {
    // A process is never its own child, so the system refuses the wait with ECHILD, number 10.
    Child stranger(::getpid());  // not our child
    auto answer = stranger.try_wait();
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error().text(), "No child processes (os error 10)");
}

TEST(Child, DroppingAChildClosesItsPipesButLetsItRun) {
    // The loop ends only when the pipe's write end closes; the shell then becomes a sleep that
    // outlives the dropped Child.
    auto child = spawn(shell("while read x; do :; done; exec sleep 30"), Stdio::Pipe, Stdio::Null,
                       Stdio::Null);
    ASSERT_TRUE(child.has_value());
    // Taken before the move, because the id is needed once the Child is gone.
    const pid_t pid = child->id();
    { Child released = std::move(*child); }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(::kill(pid, 0), 0);  // still running
    ::kill(pid, SIGKILL);
    // A new Child built from the bare id collects the killed process, so no zombie is left.
    Child(pid).wait();
}

}  // namespace
}  // namespace platform
