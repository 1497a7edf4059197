#include "url/input.hpp"

#include <cstdint>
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
    // One branch-free pass for the common case: ASCII without tabs or newlines.
    unsigned char high_bits = 0;
    bool has_tab_or_newline = false;
    for (char c : input) {
        high_bits |= static_cast<unsigned char>(c);
        has_tab_or_newline |= is_tab_or_newline(c);
    }
    const bool ascii = (high_bits & 0x80) == 0;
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
