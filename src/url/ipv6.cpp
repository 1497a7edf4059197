/*
 * Converts between IPv6 text and eight 16-bit pieces. parse_ipv6 walks the text once, filling
 * pieces from the left and remembering where "::" stood, then moves the pieces after it to the
 * right end. When it meets a dot it hands the pointer and piece index to parse_embedded_ipv4,
 * which advances both. serialize_ipv6 goes the other way and writes lower-case hex, with no dotted
 * form.
 */
#include "url/ipv6.hpp"

#include "url/ascii.hpp"

namespace url::detail {
namespace {

// Reads the dotted IPv4 tail of an address into two pieces at `piece_index`.
bool parse_embedded_ipv4(std::string_view input, std::size_t& pointer, Ipv6Address& address,
                         std::size_t& piece_index) {
    // The tail takes two pieces, so it must start at piece 6 or earlier.
    if (piece_index > 6) {
        return false;
    }
    int numbers_seen = 0;
    while (pointer < input.size()) {
        // -1 means no digit read yet, which tells a plain 0 from a leading zero: "0" is fine, "01"
        // fails on its second digit.
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
            if (input[pointer] == '.' && numbers_seen < 4) {
                ++pointer;
            } else {
                return false;
            }
        }
        if (pointer >= input.size() || !is_ascii_digit(input[pointer])) {
            return false;
        }
        while (pointer < input.size() && is_ascii_digit(input[pointer])) {
            const int number = input[pointer] - '0';
            if (ipv4_piece == -1) {
                ipv4_piece = number;
            } else if (ipv4_piece == 0) {
                return false;  // no leading zeros
            } else {
                ipv4_piece = ipv4_piece * 10 + number;
            }
            if (ipv4_piece > 255) {
                return false;
            }
            ++pointer;
        }
        // Two numbers share a piece, the first ending up in the high byte: 192 then 168 gives 192
        // * 256 + 168 = 0xC0A8. This relies on the piece still being zero.
        address[piece_index] =
            static_cast<std::uint16_t>(address[piece_index] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) {
            ++piece_index;
        }
    }
    return numbers_seen == 4;
}

}  // namespace

std::optional<Ipv6Address> parse_ipv6(std::string_view input) {
    Ipv6Address address{};
    std::size_t piece_index = 0;
    std::optional<std::size_t> compress;
    std::size_t pointer = 0;
    const auto at = [&](std::size_t i) { return i < input.size() ? input[i] : '\0'; };
    const auto eof = [&] { return pointer >= input.size(); };

    if (at(pointer) == ':' && !eof()) {
        if (at(pointer + 1) != ':' || pointer + 1 >= input.size()) {
            return std::nullopt;
        }
        pointer += 2;
        // A leading "::" counts as one piece, which leaves address[0] zero and puts the gap at
        // piece 1.
        ++piece_index;
        compress = piece_index;
    }
    while (!eof()) {
        // More text after eight pieces fails here, before anything is written to address[8].
        if (piece_index == 8) {
            return std::nullopt;
        }
        if (input[pointer] == ':') {
            // The colon that ends a piece is consumed with that piece, so one met here belongs to
            // a "::". A second "::" fails.
            if (compress) {
                return std::nullopt;
            }
            ++pointer;
            ++piece_index;
            compress = piece_index;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        while (length < 4 && !eof() && is_hex_digit(input[pointer])) {
            value = value * 0x10 + static_cast<unsigned>(hex_value(input[pointer]));
            ++pointer;
            ++length;
        }
        if (!eof() && input[pointer] == '.') {
            if (length == 0) {
                return std::nullopt;
            }
            // The digits just read as hex are really the first decimal number, so step back and
            // let the IPv4 reader take them again.
            pointer -= length;
            if (!parse_embedded_ipv4(input, pointer, address, piece_index)) {
                return std::nullopt;
            }
            break;
        }
        if (!eof() && input[pointer] == ':') {
            ++pointer;
            // A single colon must be followed by something: "1:" fails, while "1::" goes on to the
            // compression branch.
            if (eof()) {
                return std::nullopt;
            }
        } else if (!eof()) {
            return std::nullopt;
        }
        address[piece_index] = static_cast<std::uint16_t>(value);
        ++piece_index;
    }
    if (compress) {
        // Swaps the pieces after the gap to the right end, last one first. "1::2:3" is stored as
        // 1, 0, 2, 3 with compress 2 and piece_index 4, so two swaps give 1, 0, 0, 0, 0, 0, 2, 3.
        auto swaps = piece_index - *compress;
        piece_index = 7;
        while (piece_index != 0 && swaps > 0) {
            std::swap(address[piece_index], address[*compress + swaps - 1]);
            --piece_index;
            --swaps;
        }
    } else if (piece_index != 8) {
        return std::nullopt;
    }
    return address;
}

std::string serialize_ipv6(const Ipv6Address& address) {
    // The first longest run of two or more zero pieces becomes "::".
    std::size_t best_start = 8;
    // Starting at 1 keeps a single zero piece from being compressed, and the strict comparison
    // below keeps the first of two equal runs. A best_start of 8 matches no piece.
    std::size_t best_length = 1;
    for (std::size_t i = 0; i < 8;) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < 8 && address[end] == 0) {
            ++end;
        }
        if (end - i > best_length) {
            best_start = i;
            best_length = end - i;
        }
        i = end;
    }
    std::string out;
    // Eight pieces of four digits and seven colons make 39 characters.
    out.reserve(39);
    constexpr char hex[] = "0123456789abcdef";
    bool ignore0 = false;
    for (std::size_t i = 0; i < 8; ++i) {
        if (ignore0 && address[i] == 0) {
            continue;
        }
        ignore0 = false;
        if (i == best_start) {
            // Past index 0 the piece before has already written one colon, so one more makes "::".
            out += i == 0 ? "::" : ":";
            ignore0 = true;
            continue;
        }
        const auto piece = address[i];
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const auto digit = (piece >> shift) & 0xF;
            // Leading zeros are dropped, but the last digit is always written, so a zero piece
            // comes out as "0".
            if (digit != 0 || started || shift == 0) {
                out.push_back(hex[digit]);
                started = true;
            }
        }
        if (i != 7) {
            out.push_back(':');
        }
    }
    return out;
}

}  // namespace url::detail
