/*
 * Gives the English message for a parse error kind, as a view of a string literal that stays valid
 * after the ParseError is gone.
 */
#include "url/url.hpp"

namespace url {

std::string_view ParseError::text() const {
    // There is no default case, so a compiler that checks enum switches can point out a kind added
    // without a message.
    switch (kind) {
        case ParseErrorKind::EmptyHost:
            return "empty host";
        case ParseErrorKind::IdnaError:
            return "invalid international domain name";
        case ParseErrorKind::InvalidPort:
            return "invalid port number";
        case ParseErrorKind::InvalidIpv4Address:
            return "invalid IPv4 address";
        case ParseErrorKind::InvalidIpv6Address:
            return "invalid IPv6 address";
        case ParseErrorKind::InvalidDomainCharacter:
            return "invalid domain character";
        case ParseErrorKind::RelativeUrlWithoutBase:
            return "relative URL without a base";
        case ParseErrorKind::RelativeUrlWithCannotBeABaseBase:
            return "relative URL with a cannot-be-a-base base";
        case ParseErrorKind::SetHostOnCannotBeABaseUrl:
            return "a cannot-be-a-base URL doesn\u2019t have a host to set";
        case ParseErrorKind::Overflow:
            return "URLs more than 4 GB are not supported";
    }
    // Reached when kind matches no case above, so the text is never empty.
    return "invalid URL";
}

}  // namespace url
