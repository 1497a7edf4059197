/*
 * Captures what report_thread_failure writes to standard error and checks the text around the
 * reported location. stderr_of swaps descriptor 2 for a pipe while the body runs.
 */
#include "main/launcher/thread_failure.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

namespace tovin_desktop {
namespace {

// Runs `body` with standard error sent into a pipe; answers what it wrote.
template <class Body>
std::string stderr_of(Body body) {
    // Nothing reads until body has returned, so its output must fit in the pipe's buffer.
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(ends[1], STDERR_FILENO);
    ::close(ends[1]);
    body();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::string text;
    char buffer[1024];
    ssize_t count;
    // This loop ends because restoring standard error closed the pipe's last write end.
    while ((count = ::read(ends[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(ends[0]);
    return text;
}

TEST(ReportThreadFailure, WritesTheFatalReportAndReturns) {
    const std::string report = stderr_of([] {
        // Joining inside the body ensures the report is written before standard error is restored.
        std::thread([] {
            report_thread_failure("failed to spawn thread",
                                  "Resource temporarily unavailable (os error 11)");
        }).join();
    });
    EXPECT_TRUE(report.starts_with("thread '<unnamed>' failed at ")) << report;
    EXPECT_TRUE(
        report.ends_with(":\nfailed to spawn thread: Resource temporarily unavailable "
                         "(os error 11)\n"))
        << report;
}

}  // namespace
}  // namespace tovin_desktop
