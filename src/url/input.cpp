#include "url/input.hpp"

#include <cstdint>
#include <cstring>
#include <limits>

#include "url/utf8.hpp"

namespace url::detail {
namespace {

constexpr bool is_c0_or_space(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}
constexpr bool is_tab_or_newline(char c) {
    return c == '\t' || c == '\n' || c == '\r';
}

// Finds out whether `input` is all ASCII and whether it holds a tab or newline.
// Eight bytes at a time: a word with no byte at or above 0x80 and none below
// 0x0E (the newline characters are below it) needs no closer look.
void scan_bytes(std::string_view input, bool& ascii, bool& has_tab_or_newline) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    const auto look_at = [&](char c) {
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        has_tab_or_newline = has_tab_or_newline || is_tab_or_newline(c);
    };
    std::size_t i = 0;
    for (; i + 8 <= input.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, input.data() + i, sizeof word);
        const auto below_0e = (word - kOnes * 0x0E) & ~word & kHighs;
        if (((word & kHighs) | below_0e) != 0) {
            for (std::size_t k = i; k < i + 8; ++k) {
                look_at(input[k]);
            }
        }
    }
    for (; i < input.size(); ++i) {
        look_at(input[i]);
    }
}

}  // namespace

std::expected<std::string_view, ParseErrorKind> clean_input(std::string_view input,
                                                            std::string& storage) {
    if (input.size() > std::numeric_limits<std::uint32_t>::max()) {
        return std::unexpected(ParseErrorKind::Overflow);
    }
    while (!input.empty() && is_c0_or_space(input.front())) {
        input.remove_prefix(1);
    }
    while (!input.empty() && is_c0_or_space(input.back())) {
        input.remove_suffix(1);
    }
    bool ascii = true;
    bool has_tab_or_newline = false;
    scan_bytes(input, ascii, has_tab_or_newline);
    const bool valid = ascii || is_valid_utf8(input);
    if (!has_tab_or_newline && valid) {
        return input;
    }
    // Ill-formed bytes are replaced before tabs and newlines go, so removing a
    // tab can never join two halves of a broken sequence into a character.
    std::string repaired;
    std::string_view source = input;
    if (!valid) {
        repaired.reserve(input.size() + 8);
        append_utf8_replacing_errors(repaired, input);
        source = repaired;
    }
    if (!has_tab_or_newline) {
        storage = std::move(repaired);
        return std::string_view(storage);
    }
    storage.clear();
    storage.reserve(source.size());
    for (char c : source) {
        if (!is_tab_or_newline(c)) {
            storage.push_back(c);
        }
    }
    return std::string_view(storage);
}

}  // namespace url::detail
