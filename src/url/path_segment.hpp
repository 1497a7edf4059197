// Path segment tests of the URL Standard: dot segments and Windows drive letters.
#pragma once

#include <string_view>

#include "url/ascii.hpp"

namespace url::detail {

constexpr bool is_single_dot_segment(std::string_view s) {
    return s == "." || ascii_iequals(s, "%2e");
}

constexpr bool is_double_dot_segment(std::string_view s) {
    return s == ".." || ascii_iequals(s, ".%2e") || ascii_iequals(s, "%2e.") ||
           ascii_iequals(s, "%2e%2e");
}

// "C:" or "C|".
constexpr bool is_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

// "C:" only.
constexpr bool is_normalized_windows_drive_letter(std::string_view s) {
    return is_windows_drive_letter(s) && s[1] == ':';
}

// A drive letter followed by the end or by one of "/", "\", "?", "#".
constexpr bool starts_with_windows_drive_letter(std::string_view s) {
    if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) {
        return false;
    }
    return s.size() == 2 || s[2] == '/' || s[2] == '\\' || s[2] == '?' || s[2] == '#';
}

}  // namespace url::detail
