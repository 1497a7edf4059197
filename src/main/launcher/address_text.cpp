/*
 * Cuts a web address out of a line of text and trims white space by whole UTF-8 characters. The
 * trimming loops measure the character at one end, decode it, look it up in the table and stop at
 * the first one that is not listed. The input must be well-formed UTF-8, as lengths are found from
 * continuation bytes alone.
 */
#include "main/launcher/address_text.hpp"

#include <algorithm>
#include <array>

namespace tovin_desktop {
namespace {

// Every code point with the White_Space property (Unicode PropList.txt).
constexpr std::array<char32_t, 25> kWhiteSpace{
    0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680,
    0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
    0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
};

bool is_white_space(char32_t code_point) {
    return std::find(kWhiteSpace.begin(), kWhiteSpace.end(), code_point) != kWhiteSpace.end();
}

bool is_continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The code point of one well-formed UTF-8 sequence.
char32_t decode(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (bytes.size() == 1) {
        return lead;
    }
    // The mask keeps the payload bits of the lead byte. For E3 80 80 it is 0x7F >> 3 = 0x0F,
    // leaving 3; two shifts by six bits then give U+3000.
    char32_t value = lead & (0x7F >> bytes.size());
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        value = (value << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
    }
    return value;
}

std::size_t first_length(std::string_view text) {
    std::size_t length = 1;
    while (length < text.size() && is_continuation(text[length])) {
        ++length;
    }
    return length;
}

// Walks back over continuation bytes to the lead byte; the text must not be empty.
std::size_t last_length(std::string_view text) {
    std::size_t length = 1;
    while (length < text.size() && is_continuation(text[text.size() - length])) {
        ++length;
    }
    return length;
}

}  // namespace

// The result points into the caller's buffer.
std::string_view trim_white_space(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = first_length(text);
        if (!is_white_space(decode(text.substr(0, length)))) {
            break;
        }
        text.remove_prefix(length);
    }
    while (!text.empty()) {
        const std::size_t length = last_length(text);
        if (!is_white_space(decode(text.substr(text.size() - length)))) {
            break;
        }
        text.remove_suffix(length);
    }
    return text;
}

std::optional<std::string> address_text(std::string_view line) {
    const std::size_t marker = line.find("http://");
    if (marker == std::string_view::npos) {
        return std::nullopt;
    }
    return std::string(trim_white_space(line.substr(marker)));
}

}  // namespace tovin_desktop
