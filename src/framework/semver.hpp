// Semantic Versioning 2.0.0 versions.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace framework {

struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;     // without the leading "-"; empty when none
    std::string build_metadata;  // without the leading "+"; empty when none

    std::string to_string() const;
    friend bool operator==(const SemVer&, const SemVer&) = default;
};

// Parses "MAJOR.MINOR.PATCH[-PRE][+BUILD]"; the error is a readable text.
std::expected<SemVer, std::string> parse_semver(std::string_view text);

}  // namespace framework
