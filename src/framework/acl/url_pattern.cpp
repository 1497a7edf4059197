/*
 * Decides whether a page's address falls under a remote URL pattern. Validation explains why a
 * pattern is unusable; matching parses the pattern again and refuses unusable ones itself, so its
 * answer does not depend on validation having run. Origins are compared first, and only equal ones
 * go on to the path glob.
 */
#include "framework/acl/url_pattern.hpp"

#include "url/url.hpp"

namespace framework {

std::expected<void, std::string> validate_remote_pattern(std::string_view pattern) {
    const auto parsed = url::parse(pattern);
    if (!parsed) {
        return std::unexpected("remote URL pattern " + std::string(pattern) +
                               " is not a valid URL: " + std::string(parsed.error().text()));
    }
    if (parsed->origin().opaque) {
        return std::unexpected("remote URL pattern " + std::string(pattern) +
                               " has no origin to match");
    }
    if (parsed->query() || parsed->fragment()) {
        return std::unexpected("remote URL pattern " + std::string(pattern) +
                               " must not carry a query or fragment");
    }
    return {};
}

bool remote_pattern_matches(std::string_view pattern, const url::Url& page) {
    const auto parsed = url::parse(pattern);
    if (!parsed || parsed->query() || parsed->fragment()) {
        return false;
    }
    // Pages without a hierarchical path (blob:, data:, ...) are never served pages.
    if (page.has_opaque_path()) {
        return false;
    }
    const url::Origin granted = parsed->origin();
    const url::Origin actual = page.origin();
    if (granted.opaque || actual.opaque || granted != actual) {
        return false;
    }
    return path_glob_matches(parsed->path(), page.path());
}

bool path_glob_matches(std::string_view glob, std::string_view path) {
    // Greedy matching that backtracks only to the last "*": linear in practice.
    std::size_t g = 0;
    std::size_t p = 0;
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (p < path.size()) {
        // Tested before the literal comparison, so a "*" in the glob stays a wildcard even where
        // the path holds a "*" too.
        if (g < glob.size() && glob[g] == '*') {
            star = g++;
            resume = p;
        } else if (g < glob.size() && glob[g] == path[p]) {
            ++g;
            ++p;
        } else if (star != std::string_view::npos) {
            // Mismatch: the last star swallows one more byte. With "/a*c" and "/abcc", resume
            // moves from 2 to 3 to 4 until the final "c" ends both strings.
            g = star + 1;
            p = ++resume;
        } else {
            return false;
        }
    }
    while (g < glob.size() && glob[g] == '*') {
        ++g;
    }
    return g == glob.size();
}

}  // namespace framework
