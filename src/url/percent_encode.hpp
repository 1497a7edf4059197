// Percent-encoding and decoding with the URL Standard's percent-encode sets.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace url::detail {

// The percent-encode sets of the WHATWG URL Standard. Each set also holds every
// byte above 0x7E, so non-ASCII code points are always encoded (as their UTF-8
// bytes).
enum class EncodeSet : std::uint8_t {
    C0Control = 1 << 0,
    Fragment = 1 << 1,
    Query = 1 << 2,
    SpecialQuery = 1 << 3,
    Path = 1 << 4,
    Userinfo = 1 << 5,
    Component = 1 << 6,
};

namespace encode_table {

constexpr std::uint8_t bit(EncodeSet set) {
    return static_cast<std::uint8_t>(set);
}

constexpr bool in_set(unsigned char c, EncodeSet set) {
    const auto c0 = c < 0x20 || c > 0x7E;
    const auto fragment = c0 || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    const auto query = c0 || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
    const auto special_query = query || c == '\'';
    const auto path = query || c == '?' || c == '`' || c == '{' || c == '}';
    const auto userinfo = path || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
                          (c >= '[' && c <= '^') || c == '|';
    const auto component = userinfo || (c >= '$' && c <= '&') || c == '+' || c == ',';
    switch (set) {
        case EncodeSet::C0Control:
            return c0;
        case EncodeSet::Fragment:
            return fragment;
        case EncodeSet::Query:
            return query;
        case EncodeSet::SpecialQuery:
            return special_query;
        case EncodeSet::Path:
            return path;
        case EncodeSet::Userinfo:
            return userinfo;
        case EncodeSet::Component:
            return component;
    }
    return true;
}

constexpr std::array<std::uint8_t, 256> build() {
    std::array<std::uint8_t, 256> table{};
    for (unsigned c = 0; c < 256; ++c) {
        for (auto set :
             {EncodeSet::C0Control, EncodeSet::Fragment, EncodeSet::Query, EncodeSet::SpecialQuery,
              EncodeSet::Path, EncodeSet::Userinfo, EncodeSet::Component}) {
            if (in_set(static_cast<unsigned char>(c), set)) {
                table[c] |= bit(set);
            }
        }
    }
    return table;
}

inline constexpr std::array<std::uint8_t, 256> table = build();

}  // namespace encode_table

inline bool must_encode(unsigned char byte, EncodeSet set) {
    return (encode_table::table[byte] & encode_table::bit(set)) != 0;
}

inline void append_percent_encoded(std::string& out, unsigned char byte, EncodeSet set) {
    if (!must_encode(byte, set)) {
        out.push_back(static_cast<char>(byte));
        return;
    }
    constexpr char hex[] = "0123456789ABCDEF";
    const char triple[3] = {'%', hex[byte >> 4], hex[byte & 0xF]};
    out.append(triple, 3);
}

// Appends `bytes`, already valid UTF-8, encoding what `set` holds.
void append_percent_encoded(std::string& out, std::string_view bytes, EncodeSet set);

// Percent-decodes bytes: "%" and two hex digits become that byte, anything else
// is kept as it stands.
std::string percent_decode(std::string_view input);

}  // namespace url::detail
