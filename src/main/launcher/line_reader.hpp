// Lines of text from a pipe, read in blocks.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "platform/process/fd.hpp"

namespace tovin_desktop {

// A buffered reader that owns its descriptor. Move-only; moving it carries the
// bytes it has buffered but not yet handed out, so nothing is lost or read
// twice when another thread takes over. Reads block the calling thread only.
class LineReader {
  public:
    static constexpr std::size_t kCapacity = 8192;

    explicit LineReader(platform::Fd source, std::size_t capacity = kCapacity);

    // The next line without its line feed (and a carriage return before it);
    // none at end of input. A line longer than the buffer is still read whole.
    // A line that is not UTF-8 is consumed and answers an error, as does a
    // failed read.
    std::expected<std::optional<std::string>, std::string> read_line();

  private:
    platform::Fd source_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;  // first byte not handed out yet
    std::size_t end_ = 0;    // one past the last buffered byte
};

}  // namespace tovin_desktop
