// IPv6 hosts: the URL Standard's IPv6 parser (compression, embedded IPv4) and
// the serialiser that compresses the first longest run of zero pieces.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace url::detail {

using Ipv6Address = std::array<std::uint16_t, 8>;

// `input` is the text between the brackets.
std::optional<Ipv6Address> parse_ipv6(std::string_view input);

// Without brackets.
std::string serialize_ipv6(const Ipv6Address& address);

}  // namespace url::detail
