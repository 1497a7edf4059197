// Byte paths and the environment as the operating system hands them over:
// neither is required to be UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovin_desktop {

// Appends `piece` as a path: one "/" goes between the two unless `base` is
// empty or already ends in "/"; a `piece` that begins with "/" replaces `base`.
std::string join_path(std::string_view base, std::string_view piece);

// The path without its last component: "/a/b" -> "/a", "/a" -> "/", "a" -> "".
// None for "/" and for the empty path.
std::optional<std::string> parent_path(std::string_view path);

// Whether the path, following links, names a regular file. A path that cannot
// be examined is not one.
bool is_regular_file(const std::string& path);

// The absolute path with links, "." and ".." resolved; none when that fails,
// for instance because the path does not exist.
std::optional<std::string> canonical_path(const std::string& path);

bool is_valid_utf8(std::string_view bytes);

// `bytes` as text: each maximal invalid UTF-8 sequence becomes U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// The raw value of an environment variable; none when it is unset.
std::optional<std::string> environment_value(const char* name);

// `HOME` as raw bytes, or "/" when it is unset.
std::string home_or_root();

}  // namespace tovin_desktop
