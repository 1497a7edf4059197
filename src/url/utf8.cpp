/*
 * Checks and repairs UTF-8 with one shared decoder step. sequence_length judges the bytes at an
 * index and reports either a whole sequence to accept or how many bytes to give up on;
 * is_valid_utf8 stops at the first failure, while append_utf8_replacing_errors writes a
 * replacement and goes on. Both advance by at least one byte each round, so they end on any input.
 */
#include "url/utf8.hpp"

namespace url::detail {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence at `i`, or 0 when the bytes there are not
// one. `subpart` receives the length of the maximal subpart to replace.
std::size_t sequence_length(std::string_view bytes, std::size_t i, std::size_t& subpart) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    subpart = 1;
    if (lead < 0x80) {
        return 1;
    }
    std::size_t needed = 0;
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        // Only the second byte has a narrowed range. After E0 it shuts out overlong forms, after
        // ED the surrogates U+D800 to U+DFFF, after F0 overlong forms again, and after F4 anything
        // above U+10FFFF.
        if (lead == 0xE0) {
            lower = 0xA0;
        } else if (lead == 0xED) {
            upper = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        if (lead == 0xF0) {
            lower = 0x90;
        } else if (lead == 0xF4) {
            upper = 0x8F;
        }
    } else {
        // Stray continuation bytes, C0, C1 and F5 to FF cannot start a sequence; each counts as a
        // subpart of one byte.
        return 0;
    }
    for (std::size_t k = 1; k <= needed; ++k) {
        if (i + k >= bytes.size()) {
            return 0;
        }
        const auto b = static_cast<unsigned char>(bytes[i + k]);
        if (b < lower || b > upper) {
            return 0;
        }
        lower = 0x80;
        upper = 0xBF;
        // Counts the bytes accepted so far. For E2 82 41 it reaches 2 before 41 fails, so one
        // U+FFFD replaces E2 82 and the "A" is read afresh.
        subpart = k + 1;
    }
    return needed + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t subpart = 0;
        const auto length = sequence_length(bytes, i, subpart);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

void append_utf8_replacing_errors(std::string& out, std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t subpart = 0;
        const auto length = sequence_length(bytes, i, subpart);
        if (length == 0) {
            out.append(kReplacement);
            i += subpart;
        } else {
            out.append(bytes.substr(i, length));
            i += length;
        }
    }
}

}  // namespace url::detail
