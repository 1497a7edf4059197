/*
 * Percent-encodes text by copying untouched runs whole and escaping only the bytes the set holds,
 * and decodes text in one left-to-right pass.
 */
#include "url/percent_encode.hpp"

#include "url/ascii.hpp"

namespace url::detail {

void append_percent_encoded(std::string& out, std::string_view bytes, EncodeSet set) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (must_encode(byte, set)) {
            out.append(bytes.substr(start, i - start));
            append_percent_encoded(out, byte, set);
            // The next run starts after the escaped byte: "a b" with the Query set appends "a",
            // then "%20", and the tail append adds "b".
            start = i + 1;
        }
    }
    out.append(bytes.substr(start));
}

std::string percent_decode(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        // A cut-off "%4" stays as text, and "%2541" gives "%41" because decoded output is not read
        // again.
        if (input[i] == '%' && i + 2 < input.size() && is_hex_digit(input[i + 1]) &&
            is_hex_digit(input[i + 2])) {
            out.push_back(
                static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2])));
            i += 2;
        } else {
            out.push_back(input[i]);
        }
    }
    return out;
}

}  // namespace url::detail
