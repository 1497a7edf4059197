/*
 * Turns host text into a 32-bit IPv4 address and back. Deciding and parsing are separate steps:
 * ends_in_a_number looks at the last label alone, while parse_ipv4 reads all the parts, so a host
 * can pass the first and still fail the second. Both use parse_ipv4_number, whose results may be
 * larger than a byte and are range-checked by parse_ipv4.
 */
#include "url/ipv4.hpp"

#include <array>

#include "url/ascii.hpp"

namespace url::detail {
namespace {

// Any value above this fails every later range check, so parsing saturates
// here instead of needing big numbers.
constexpr std::uint64_t kSaturated = std::uint64_t{1} << 33;

std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
    if (input.empty()) {
        return std::nullopt;
    }
    unsigned radix = 10;
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        // A bare "0x" leaves no digits, so the loop below is skipped and the value is 0, not a
        // failure.
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {
        // A lone "0" is too short for this branch and is read as decimal. "08" fails, because 8 is
        // not an octal digit.
        input.remove_prefix(1);
        radix = 8;
    }
    std::uint64_t value = 0;
    for (char c : input) {
        unsigned digit = 0;
        if (radix == 16 && is_hex_digit(c)) {
            digit = static_cast<unsigned>(hex_value(c));
        } else if (is_ascii_digit(c) && static_cast<unsigned>(c - '0') < radix) {
            digit = static_cast<unsigned>(c - '0');
        } else {
            return std::nullopt;
        }
        value = value * radix + digit;
        // Clamping in each round keeps the product far from 64-bit overflow: 2^33 times 16 is
        // 2^37.
        if (value > kSaturated) {
            value = kSaturated;
        }
    }
    return value;
}

}  // namespace

bool ends_in_a_number(std::string_view domain) {
    if (domain.empty()) {
        return false;
    }
    if (domain.back() == '.') {
        domain.remove_suffix(1);
    }
    const auto dot = domain.rfind('.');
    const auto last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
    if (!last.empty()) {
        bool digits = true;
        for (char c : last) {
            digits = digits && is_ascii_digit(c);
        }
        // An all-digit label counts even if it does not parse: "08" answers true here.
        if (digits) {
            return true;
        }
    }
    return parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
    if (!input.empty() && input.back() == '.') {
        input.remove_suffix(1);  // one trailing dot is allowed
    }
    std::array<std::uint64_t, 4> numbers{};
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        const auto dot = input.find('.', start);
        const auto part = input.substr(start, dot == std::string_view::npos ? dot : dot - start);
        // Checked before the store below, so a fifth part cannot write past the array.
        if (count == numbers.size()) {
            return std::nullopt;
        }
        const auto number = parse_ipv4_number(part);
        if (!number) {
            return std::nullopt;
        }
        numbers[count++] = *number;
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (numbers[i] > 255) {
            return std::nullopt;
        }
    }
    const auto last = numbers[count - 1];
    // The last part fills the 5 - count bytes left over. With two parts the limit is 2^24, so
    // "1.256" passes and becomes 1.0.1.0.
    if (last >= (std::uint64_t{1} << (8 * (5 - count)))) {
        return std::nullopt;
    }
    std::uint64_t address = last;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        address += numbers[i] << (8 * (3 - i));
    }
    return static_cast<std::uint32_t>(address);
}

std::string serialize_ipv4(std::uint32_t address) {
    std::string out;
    out.reserve(15);
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += std::to_string((address >> shift) & 0xFF);
        if (shift != 0) {
            out.push_back('.');
        }
    }
    return out;
}

}  // namespace url::detail
