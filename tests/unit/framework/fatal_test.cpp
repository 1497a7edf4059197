/*
 * Runs framework::fatal in death-test child processes and matches exit code 101 together with the
 * report on stderr. The report is a line with thread and source position, then the message, then
 * an optional detail after a colon.
 */
#include "framework/fatal.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <thread>

namespace {

using FatalDeathTest = ::testing::Test;

TEST_F(FatalDeathTest, ReportsThreadPositionAndMessage) {
    EXPECT_EXIT(framework::fatal("failed to spawn thread"), ::testing::ExitedWithCode(101),
                "^thread 'main' failed at .*fatal_test\\.cpp:[0-9]+:\nfailed to spawn thread\n$");
}

TEST_F(FatalDeathTest, AppendsTheErrorRendering) {
    EXPECT_EXIT(framework::fatal("无法创建 Tovin 窗口", "Runtime(\"no display\")"),
                ::testing::ExitedWithCode(101),
                "\n无法创建 Tovin 窗口: Runtime\\(\"no display\"\\)\n$");
}

void fail_on_thread(const char* name) {
    std::thread worker([name] {
        pthread_setname_np(pthread_self(), name);
        framework::fatal("boom");
    });
    // Does not return in a passing run, because fatal ends the whole process from the worker.
    worker.join();
}

TEST_F(FatalDeathTest, NamesTheFailingThread) {
    // Linux allows 15 characters in a thread name, and this one has exactly 15.
    EXPECT_EXIT(fail_on_thread("context-builder"), ::testing::ExitedWithCode(101),
                "^thread 'context-builder' failed at ");
    EXPECT_EXIT(fail_on_thread(""), ::testing::ExitedWithCode(101),
                "^thread '<unnamed>' failed at ");
}

}  // namespace
