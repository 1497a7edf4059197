/*
 * Replaces the system's URL opener with a recording fixture and checks what open_with_system hands
 * to it. The fixture runs as a separate process, so the tests poll for the file named by
 * OPENER_RECORD. They also check that the caller is not held up, that the finished process is
 * reaped, and that a failed start passes quietly.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "platform/opener/open_url.hpp"
#include "test_support.hpp"

namespace platform {
namespace {

using namespace std::chrono_literals;
using launcher_test::ScopedEnv;
using launcher_test::TempDir;

class Opener : public ::testing::Test {
  protected:
    // The path for record_env_ comes from tmp_, so tmp_ must stay declared before it.
    Opener() : record_env_("OPENER_RECORD", tmp_ / "record") {
        set_system_opener_for_testing(TOVIN_TEST_FIXTURES "/record_opener");
    }
    // The override outlives a single fixture object, so it is cleared for the tests that follow.
    ~Opener() override { set_system_opener_for_testing(""); }

    // The opener's record: its pid, its argument count, then its arguments.
    std::vector<std::string> wait_for_record() {
        // Polls for up to about 5 seconds, 500 passes of 10 ms, and then returns an empty list,
        // which fails the caller's size check.
        for (int pass = 0; pass < 500; ++pass) {
            if (std::filesystem::exists(tmp_ / "record")) {
                std::vector<std::string> lines;
                std::istringstream text(launcher_test::read_file(tmp_ / "record"));
                for (std::string line; std::getline(text, line);) {
                    lines.push_back(line);
                }
                return lines;
            }
            std::this_thread::sleep_for(10ms);
        }
        return {};
    }

    TempDir tmp_;
    ScopedEnv record_env_;
};

TEST_F(Opener, TheSystemOpenerOfThisPlatform) {
    // Drops the fixture set by the constructor, so the platform's own choice is reported.
    set_system_opener_for_testing("");
#ifdef __APPLE__
    EXPECT_EQ(system_opener(), "/usr/bin/open");
#else
    EXPECT_EQ(system_opener(), "xdg-open");
#endif
}

TEST_F(Opener, HandsOverTheWholeAddressAndNeverWaits) {
    ScopedEnv linger("OPENER_SLEEP", "1");
    const std::string address = "mailto:someone@example.com?subject=Hi%20there&body=a b#frag";
    const auto before = std::chrono::steady_clock::now();
    open_with_system(address);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);

    const auto record = wait_for_record();
    ASSERT_EQ(record.size(), 3u);
    // One argument, although the address holds a space and an ampersand: it is neither split nor
    // read by a shell.
    EXPECT_EQ(record[1], "1");
    EXPECT_EQ(record[2], address);

    // Once it has finished, the opener is reaped in the background: its pid
    // disappears instead of lingering as a zombie.
    const pid_t pid = std::stoi(record[0]);
    bool gone = false;
    for (int pass = 0; pass < 500 && !gone; ++pass) {
        // Signal 0 only tests for existence. A zombie still exists, so ESRCH appears only after
        // the process has been reaped.
        gone = ::kill(pid, 0) != 0 && errno == ESRCH;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(gone);
}

TEST_F(Opener, AnOpenerThatCannotStartIsDropped) {
    set_system_opener_for_testing(tmp_ / "no-such-opener");
    open_with_system("https://example.com/");
    // Gives an opener that did start, against expectation, time to leave its record.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(std::filesystem::exists(tmp_ / "record"));
}

}  // namespace
}  // namespace platform
