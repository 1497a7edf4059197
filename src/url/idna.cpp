#include "url/idna.hpp"

#include <unicode/uidna.h>

#include <algorithm>
#include <cstdint>

#include "url/ascii.hpp"

namespace url::detail {
namespace {

// CheckHyphens and VerifyDnsLength are off in the URL Standard, so the errors
// those checks raise are not failures.
constexpr std::uint32_t kIgnoredErrors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// The UTS #46 processor is immutable once opened and safe to share between
// threads; it lives for the whole process.
const UIDNA* uts46() {
    static const UIDNA* const processor = [] {
        UErrorCode status = U_ZERO_ERROR;
        // UseSTD3ASCIIRules stays off: it is not among the options.
        UIDNA* opened =
            uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                                UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
                            &status);
        return U_SUCCESS(status) ? opened : nullptr;
    }();
    return processor;
}

// An ASCII domain none of whose labels starts with "xn--" maps under UTS #46
// (with these options) to its lower-case form, so ICU is not needed for it.
// Answers false, leaving `out` unspecified, when the domain needs ICU.
bool lower_plain_ascii(std::string_view domain, std::string& out) {
    out.resize(domain.size());
    std::size_t label_start = 0;
    for (std::size_t i = 0; i < domain.size(); ++i) {
        const char c = domain[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
        out[i] = to_ascii_lower(c);
        if (c == '.') {
            label_start = i + 1;
        } else if (i == label_start + 3 && out.compare(label_start, 4, "xn--") == 0) {
            return false;
        }
    }
    return true;
}

std::expected<std::string, ParseErrorKind> icu_to_ascii(std::string_view domain) {
    const UIDNA* processor = uts46();
    if (processor == nullptr || domain.size() > INT32_MAX / 4) {
        return std::unexpected(ParseErrorKind::IdnaError);
    }
    std::string out(std::max<std::size_t>(domain.size() + 16, 64), '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        const auto length =
            uidna_nameToASCII_UTF8(processor, domain.data(), static_cast<int32_t>(domain.size()),
                                   out.data(), static_cast<int32_t>(out.size()), &info, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
            out.assign(static_cast<std::size_t>(length), '\0');
            continue;
        }
        if (U_FAILURE(status) || (info.errors & ~kIgnoredErrors) != 0) {
            return std::unexpected(ParseErrorKind::IdnaError);
        }
        out.resize(static_cast<std::size_t>(length));
        return out;
    }
    return std::unexpected(ParseErrorKind::IdnaError);
}

}  // namespace

std::expected<std::string, ParseErrorKind> domain_to_ascii(std::string_view domain) {
    std::string result;
    if (!lower_plain_ascii(domain, result)) {
        auto converted = icu_to_ascii(domain);
        if (!converted) {
            return converted;
        }
        result = std::move(*converted);
    }
    if (result.empty()) {
        return std::unexpected(ParseErrorKind::IdnaError);
    }
    if (std::any_of(result.begin(), result.end(), is_forbidden_domain_code_point)) {
        return std::unexpected(ParseErrorKind::InvalidDomainCharacter);
    }
    return result;
}

}  // namespace url::detail
