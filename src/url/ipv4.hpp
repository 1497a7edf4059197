// IPv4 hosts: the URL Standard's IPv4 parser, its "ends in a number" checker
// and the dotted-decimal serialiser.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace url::detail {

// True when the last label (ignoring one trailing empty label) is all digits or
// parses as an IPv4 number, so the whole host must be read as an IPv4 address.
bool ends_in_a_number(std::string_view domain);

// Accepts one to four parts, each decimal, "0x" hex or "0" octal; the last part
// fills the remaining bytes. Empty optional on failure.
std::optional<std::uint32_t> parse_ipv4(std::string_view input);

std::string serialize_ipv4(std::uint32_t address);

}  // namespace url::detail
