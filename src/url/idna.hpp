// Domain to ASCII: UTS #46 processing as the URL Standard asks for it.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "url/url.hpp"

namespace url::detail {

// `domain` is valid UTF-8. Answers the lower-case ASCII domain, or IdnaError
// when UTS #46 rejects it (or maps it to nothing), or InvalidDomainCharacter
// when the result holds a forbidden domain code point.
std::expected<std::string, ParseErrorKind> domain_to_ascii(std::string_view domain);

}  // namespace url::detail
