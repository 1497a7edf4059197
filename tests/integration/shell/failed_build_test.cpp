/*
 * Checks that when the backend cannot initialise, build_and_run ends the process with code 101 and
 * writes the reason to standard error.
 */
#include <gtest/gtest.h>

#include "framework/recording/recording_backend.hpp"
#include "framework/recording/test_context.hpp"
#include "main/shell/application.hpp"

namespace tovin_desktop {
namespace {

TEST(FailedBuild, ReportsAndExitsWith101) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The last argument is a regular expression, hence the escaped parentheses around the quoted
    // error.
    EXPECT_EXIT(
        {
            auto backend = std::make_unique<framework::recording::RecordingBackend>();
            backend->fail_init("cannot open display");
            framework::Builder builder;
            configure_builder(builder, false);
            build_and_run(std::move(builder), framework::recording::make_test_context(),
                          std::move(backend));
        },
        ::testing::ExitedWithCode(101),
        "无法创建 Tovin 窗口: Runtime\\(\"cannot open display\"\\)");
}

}  // namespace
}  // namespace tovin_desktop
