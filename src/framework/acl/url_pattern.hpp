// Remote URL patterns of capabilities, such as "http://127.0.0.1:4310/*".
//
// A pattern is an absolute URL whose path may hold "*" (any run of characters,
// "/" included). A page matches when its origin (scheme, host, port) equals the
// pattern's exactly and its path matches the pattern's path. Both are compared
// after URL parsing, so letter case of scheme and host, default ports, dot
// segments and credentials cannot make a foreign page look like a granted one.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace url {
class Url;
}

namespace framework {

// Fails with a readable text when `pattern` can never match a page: it does not
// parse, has no (tuple) origin, or carries a query or fragment.
std::expected<void, std::string> validate_remote_pattern(std::string_view pattern);

bool remote_pattern_matches(std::string_view pattern, const url::Url& page);

// "*" matches any run of bytes; every other byte matches itself.
bool path_glob_matches(std::string_view glob, std::string_view path);

}  // namespace framework
