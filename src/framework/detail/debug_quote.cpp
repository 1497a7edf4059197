/*
 * Walks a text one UTF-8 character at a time and builds its escaped form between double quotes.
 * decode turns the bytes at the current offset into a code point and reports how many it used;
 * debug_quote then picks a named escape, a hex escape or the original bytes. Invalid input does
 * not stop the walk, since a failed decode moves on by a single byte.
 */
#include "framework/detail/debug_quote.hpp"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace framework::detail {
namespace {

// Decodes one UTF-8 scalar value at `text[at]`; nullopt for an invalid or
// truncated sequence, which then counts as one byte.
std::optional<char32_t> decode(std::string_view text, std::size_t at, std::size_t& length) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
    const std::uint8_t lead = byte(0);
    std::size_t need = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    // Lead bytes 0x80 to 0xC1 and those above 0xF4 match no branch: they are continuation bytes,
    // could only begin overlong forms, or would pass U+10FFFF.
    if (lead < 0x80) {
        length = 1;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3, value = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    if (at + need >= text.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i <= need; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return std::nullopt;
        }
        value = (value << 6) | (byte(i) & 0x3F);
    }
    // The bit pattern alone admits values UTF-8 forbids: E0 80 80 decodes to 0, below the
    // three-byte minimum of 0x800, and ED A0 80 gives the surrogate 0xD800.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    length = need + 1;
    return value;
}

bool unprintable(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

}  // namespace

std::string debug_quote(std::string_view text) {
    std::string out = "\"";
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t length = 1;
        const std::optional<char32_t> decoded = decode(text, at, length);
        if (!decoded) {
            out += "\xEF\xBF\xBD";  // U+FFFD
            // One byte only, so a valid character right after a broken lead byte is still read: C3
            // 41 gives U+FFFD and then A.
            at += 1;
            continue;
        }
        const char32_t c = *decoded;
        switch (c) {
            case U'\t':
                out += "\\t";
                break;
            case U'\r':
                out += "\\r";
                break;
            case U'\n':
                out += "\\n";
                break;
            case U'\0':
                out += "\\0";
                break;
            case U'\\':
                out += "\\\\";
                break;
            case U'"':
                out += "\\\"";
                break;
            default:
                if (unprintable(c)) {
                    char buffer[16];
                    std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c));
                    out += buffer;
                } else {
                    out.append(text.substr(at, length));
                }
        }
        at += length;
    }
    out += '"';
    return out;
}

}  // namespace framework::detail
