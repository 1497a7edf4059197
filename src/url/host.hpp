// The URL Standard's host parser.
#pragma once

#include <expected>
#include <string_view>

#include "url/url.hpp"

namespace url::detail {

// Special schemes have domains and IP addresses; other schemes have opaque
// hosts (or bracketed IPv6 addresses).
enum class HostSyntax { Special, Opaque };

// `input` is the host as written in the URL, still percent-encoded.
std::expected<Host, ParseErrorKind> parse_host(std::string_view input, HostSyntax syntax);

}  // namespace url::detail
