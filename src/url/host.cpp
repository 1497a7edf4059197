/*
 * Turns the host part of a URL into a typed, serialized host or an error. A leading bracket
 * selects IPv6, and the opaque syntax gets only a character check and percent-encoding. Everything
 * else is percent-decoded, repaired to valid UTF-8, mapped to ASCII and finally tested for IPv4.
 */
#include "url/host.hpp"

#include <algorithm>

#include "url/ascii.hpp"
#include "url/idna.hpp"
#include "url/ipv4.hpp"
#include "url/ipv6.hpp"
#include "url/percent_encode.hpp"
#include "url/utf8.hpp"

namespace url::detail {
namespace {

std::expected<Host, ParseErrorKind> parse_bracketed_ipv6(std::string_view input) {
    // The size check keeps size() - 2 below from wrapping around for a lone "[".
    if (input.size() < 2 || input.back() != ']') {
        return std::unexpected(ParseErrorKind::InvalidIpv6Address);
    }
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) {
        return std::unexpected(ParseErrorKind::InvalidIpv6Address);
    }
    Host host{HostKind::Ipv6, "["};
    host.text += serialize_ipv6(*address);
    host.text.push_back(']');
    return host;
}

std::expected<Host, ParseErrorKind> parse_opaque_host(std::string_view input) {
    if (std::any_of(input.begin(), input.end(), is_forbidden_host_code_point)) {
        return std::unexpected(ParseErrorKind::InvalidDomainCharacter);
    }
    Host host{HostKind::Opaque, {}};
    append_percent_encoded(host.text, input, EncodeSet::C0Control);
    // Only empty input leaves the text empty, and it gets a kind of its own instead of an error.
    if (host.text.empty()) {
        host.kind = HostKind::Empty;
    }
    return host;
}

}  // namespace

std::expected<Host, ParseErrorKind> parse_host(std::string_view input, HostSyntax syntax) {
    if (!input.empty() && input.front() == '[') {
        return parse_bracketed_ipv6(input);
    }
    if (syntax == HostSyntax::Opaque) {
        return parse_opaque_host(input);
    }
    // Declared at this level because domain may point into it until domain_to_ascii has run.
    std::string decoded;
    std::string_view domain = input;
    if (input.find('%') != std::string_view::npos) {
        decoded = percent_decode(input);
        domain = decoded;
    }
    // Percent-decoding may leave bytes that are not UTF-8; they decode as U+FFFD.
    std::string repaired;
    if (!is_valid_utf8(domain)) {
        append_utf8_replacing_errors(repaired, domain);
        domain = repaired;
    }
    auto ascii = domain_to_ascii(domain);
    if (!ascii) {
        return std::unexpected(ascii.error());
    }
    if (ends_in_a_number(*ascii)) {
        const auto address = parse_ipv4(*ascii);
        if (!address) {
            return std::unexpected(ParseErrorKind::InvalidIpv4Address);
        }
        return Host{HostKind::Ipv4, serialize_ipv4(*address)};
    }
    return Host{HostKind::Domain, std::move(*ascii)};
}

}  // namespace url::detail
