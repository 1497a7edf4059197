#include "main/launcher/line_reader.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

namespace tovin_desktop {
namespace {

// A reader over a pipe that already holds `bytes`, written from a thread so
// inputs larger than the pipe's buffer work too; the write end then closes.
LineReader reader_over(std::string bytes) {
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    std::thread([fd = ends[1], bytes = std::move(bytes)] {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }).detach();
    return LineReader(platform::Fd(ends[0]));
}

using Line = std::expected<std::optional<std::string>, std::string>;
const Line kEnd = std::optional<std::string>();
Line line(std::string text) {
    return std::optional<std::string>(std::move(text));
}
const Line kNotText = std::unexpected(std::string("stream did not contain valid UTF-8"));

TEST(LineReader, SplitsLinesAndDropsTheirEnds) {
    struct Case {
        const char* what;
        std::string input;
        std::vector<Line> lines;
    } cases[] = {
        {"line feeds", "a\nb\n", {line("a"), line("b"), kEnd}},
        {"CRLF", "TOVIN_UPDATE_READY\r\n", {line("TOVIN_UPDATE_READY"), kEnd}},
        {"only the CR before the LF", "a\r\r\n\rb\n", {line("a\r"), line("\rb"), kEnd}},
        {"last line without a feed", "a\nlast\r", {line("a"), line("last\r"), kEnd}},
        {"empty lines", "\n\r\n", {line(""), line(""), kEnd}},
        {"nothing at all", "", {kEnd, kEnd}},
        {"invalid UTF-8 is an error, the next line reads",
         "\xff\xfe\nok\n",
         {kNotText, line("ok"), kEnd}},
        {"a truncated sequence before the feed", "\xe4\xb8\n", {kNotText, kEnd}},
        {"Chinese text",
         "\xe5\xb7\xb2\xe5\x90\xaf\xe5\x8a\xa8\n",
         {line("\xe5\xb7\xb2\xe5\x90\xaf\xe5\x8a\xa8"), kEnd}},
    };
    for (const auto& c : cases) {
        LineReader reader = reader_over(c.input);
        for (const auto& expected : c.lines) {
            EXPECT_EQ(reader.read_line(), expected) << c.what;
        }
    }
}

TEST(LineReader, ReadsLinesLongerThanItsBuffer) {
    const std::string longer(3 * LineReader::kCapacity + 17, 'x');
    // A multi-byte character across a block boundary must not count as invalid.
    std::string straddling(LineReader::kCapacity - 1, 'y');
    straddling += "\xe4\xb8\xad";
    LineReader reader = reader_over(longer + "\n" + straddling + "\nend");
    EXPECT_EQ(reader.read_line(), line(longer));
    EXPECT_EQ(reader.read_line(), line(straddling));
    EXPECT_EQ(reader.read_line(), line("end"));
    EXPECT_EQ(reader.read_line(), kEnd);
}

TEST(LineReader, MovingKeepsTheBufferedBytes) {
    // Both lines arrive in one block; the second is already buffered when the
    // first is handed out, and must reach whoever holds the reader next.
    LineReader first = reader_over("http://127.0.0.1:4310\nTOVIN_UPDATE_READY\n");
    EXPECT_EQ(first.read_line(), line("http://127.0.0.1:4310"));
    LineReader moved = std::move(first);
    EXPECT_EQ(moved.read_line(), line("TOVIN_UPDATE_READY"));
    EXPECT_EQ(moved.read_line(), kEnd);
}

TEST(LineReader, AFailedReadIsAnError) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]);
    // Reading from the write end of a pipe fails with EBADF.
    LineReader reader{platform::Fd(ends[1])};
    EXPECT_EQ(reader.read_line(),
              Line(std::unexpected(std::string("Bad file descriptor (os error 9)"))));
}

}  // namespace
}  // namespace tovin_desktop
