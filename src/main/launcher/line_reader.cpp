/*
 * Splits a descriptor's byte stream into lines. read_line hands out the bytes between begin_ and
 * end_ first and reads again only when the two meet. What lies behind a line feed stays buffered
 * for the next call, so calls on one reader build on each other, and no lock guards them.
 */
#include "main/launcher/line_reader.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "main/launcher/path_text.hpp"
#include "platform/process/system_error.hpp"

namespace tovin_desktop {

LineReader::LineReader(platform::Fd source, std::size_t capacity)
    : source_(std::move(source)), buffer_(capacity) {}

std::expected<std::optional<std::string>, std::string> LineReader::read_line() {
    std::string line;
    bool seen_any = false;
    bool complete = false;
    while (!complete) {
        if (begin_ == end_) {
            ssize_t count;
            do {
                count = ::read(source_.get(), buffer_.data(), buffer_.size());
            } while (count < 0 && errno == EINTR);
            if (count < 0) {
                return std::unexpected(platform::last_system_error().text());
            }
            if (count == 0) {
                // A last line without a line feed still counts as a line; seen_any tells it from
                // an end with nothing before it.
                break;
            }
            begin_ = 0;
            end_ = static_cast<std::size_t>(count);
        }
        const auto first = buffer_.begin() + static_cast<std::ptrdiff_t>(begin_);
        const auto last = buffer_.begin() + static_cast<std::ptrdiff_t>(end_);
        const auto feed = std::find(first, last, '\n');
        complete = feed != last;
        // With "ab\ncd" buffered, the line gets "ab\n", begin_ becomes 3 and "cd" waits.
        const auto taken = complete ? feed + 1 : last;
        line.append(first, taken);
        begin_ += static_cast<std::size_t>(taken - first);
        seen_any = true;
    }
    if (!seen_any) {
        return std::nullopt;
    }
    // Checked on the whole line, because a block may end in the middle of a character.
    if (!is_valid_utf8(line)) {
        return std::unexpected(std::string("stream did not contain valid UTF-8"));
    }
    if (line.ends_with('\n')) {
        line.pop_back();
        if (line.ends_with('\r')) {
            line.pop_back();
        }
    }
    return line;
}

}  // namespace tovin_desktop
