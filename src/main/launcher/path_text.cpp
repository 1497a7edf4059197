/*
 * Handles paths as raw bytes and turns such bytes into text. join_path and parent_path work on the
 * characters alone, while is_regular_file and canonical_path ask the file system. is_valid_utf8
 * and lossy_utf8 walk their input with utf8_sequence, whose sign says whether the bytes were well
 * formed and whose size says how far to advance.
 */
#include "main/launcher/path_text.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

namespace tovin_desktop {

std::string join_path(std::string_view base, std::string_view piece) {
    if (piece.starts_with('/')) {
        return std::string(piece);
    }
    std::string joined(base);
    if (!joined.empty() && !joined.ends_with('/')) {
        joined += '/';
    }
    joined += piece;
    return joined;
}

std::optional<std::string> parent_path(std::string_view path) {
    // Trailing slashes do not make a component: "/a/b//" is treated as "/a/b", while "/" keeps its
    // only one.
    while (path.size() > 1 && path.ends_with('/')) {
        path.remove_suffix(1);
    }
    if (path.empty() || path == "/") {
        return std::nullopt;
    }
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return std::string();
    }
    std::string_view head = path.substr(0, slash);
    // Doubled separators go too: "/a//b" leaves "/a/", which shrinks to "/a". For "/b" the head is
    // empty, which stands for the root.
    while (head.size() > 1 && head.ends_with('/')) {
        head.remove_suffix(1);
    }
    return head.empty() ? std::string("/") : std::string(head);
}

bool is_regular_file(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::optional<std::string> canonical_path(const std::string& path) {
    // Given a null buffer, realpath allocates the result with malloc, so it has to be released
    // with free.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                         &std::free);
    if (!resolved) {
        return std::nullopt;
    }
    return std::string(resolved.get());
}

namespace {

// The lead bytes of well-formed UTF-8 (Unicode table 3-7): how many
// continuation bytes follow, and the range allowed for the first of them.
struct LeadRule {
    unsigned char first, last;
    std::size_t continuation;
    unsigned char low, high;
};
constexpr LeadRule kLeadRules[] = {
    {0xC2, 0xDF, 1, 0x80, 0xBF}, {0xE0, 0xE0, 2, 0xA0, 0xBF}, {0xE1, 0xEC, 2, 0x80, 0xBF},
    {0xED, 0xED, 2, 0x80, 0x9F}, {0xEE, 0xEF, 2, 0x80, 0xBF}, {0xF0, 0xF0, 3, 0x90, 0xBF},
    {0xF1, 0xF3, 3, 0x80, 0xBF}, {0xF4, 0xF4, 3, 0x80, 0x8F},
};

// Length of the well-formed UTF-8 sequence at the start of `bytes`, or, when
// it is ill-formed, minus the length of its maximal invalid subpart (>= 1).
long utf8_sequence(std::string_view bytes) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // Reads the first byte unchecked, so `bytes` must not be empty; both callers loop only while
    // something is left.
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    for (const LeadRule& rule : kLeadRules) {
        if (lead < rule.first || lead > rule.last) {
            continue;
        }
        std::size_t length = 1;
        unsigned char low = rule.low;
        unsigned char high = rule.high;
        for (std::size_t i = 0; i < rule.continuation; ++i) {
            // Input that ends too early fails here as well. For E2 82 41, 82 is accepted and 41 is
            // below 0x80, so the result is -2: lossy_utf8 writes one replacement for two bytes and
            // keeps the 41 as "A".
            if (length >= bytes.size() || byte(length) < low || byte(length) > high) {
                return -static_cast<long>(length);
            }
            ++length;
            // Only the first continuation byte can have a narrower range; later ones take the full
            // one.
            low = 0x80;
            high = 0xBF;
        }
        return static_cast<long>(length);
    }
    // A byte that fits no rule cannot begin a sequence and is skipped alone. The result is never
    // zero, so the callers' loops always advance.
    return -1;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const long length = utf8_sequence(bytes);
        if (length < 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(length));
    }
    return true;
}

std::string lossy_utf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const long length = utf8_sequence(bytes);
        if (length > 0) {
            text.append(bytes.substr(0, static_cast<std::size_t>(length)));
            bytes.remove_prefix(static_cast<std::size_t>(length));
        } else {
            text += "\xEF\xBF\xBD";
            bytes.remove_prefix(static_cast<std::size_t>(-length));
        }
    }
    return text;
}

std::optional<std::string> environment_value(const char* name) {
    // Copied at once, because a later change to the environment may invalidate the pointer. A
    // variable set to nothing gives an empty string, not none.
    if (const char* value = std::getenv(name)) {
        return std::string(value);
    }
    return std::nullopt;
}

std::string home_or_root() {
    return environment_value("HOME").value_or("/");
}

}  // namespace tovin_desktop
