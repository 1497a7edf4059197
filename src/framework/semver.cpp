/*
 * Turns version text into a SemVer and back, reporting the first problem found as a readable
 * message. parse_semver drives one Reader from left to right: three numbers with dots between
 * them, then an optional pre-release, then optional build metadata. The steps share the Reader's
 * position, so their order is the grammar. Each step leaves the position on the first character it
 * did not consume, and whatever remains after the last step is an error.
 */
#include "framework/semver.hpp"

#include <limits>

namespace framework {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_identifier_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Control bytes and all bytes from 0x7f up are written in hex, which keeps messages printable
// ASCII even when the input is cut inside a UTF-8 sequence: the byte 0xC3 becomes "byte 0xc3". The
// casts to unsigned char matter because plain char may be signed, and a negative value would index
// outside kHex.
std::string describe(char c) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
        static constexpr char kHex[] = "0123456789abcdef";
        const auto byte = static_cast<unsigned char>(c);
        return std::string("byte 0x") + kHex[byte >> 4] + kHex[byte & 0xf];
    }
    return std::string("'") + c + "'";
}

// Reads the text from `pos` on, advancing `pos` past what it consumed.
class Reader {
  public:
    // Keeps only a view, so the text must outlive the Reader.
    explicit Reader(std::string_view text) : text_(text) {}

    bool at_end() const { return pos_ == text_.size(); }
    // Must not be called at the end of the text; callers test at_end() first.
    char peek() const { return text_[pos_]; }
    void skip() { ++pos_; }

    std::expected<std::uint64_t, std::string> number(std::string_view part) {
        if (at_end()) {
            return std::unexpected("unexpected end of input while parsing " + std::string(part));
        }
        if (!is_digit(peek())) {
            return std::unexpected("unexpected character " + describe(peek()) + " while parsing " +
                                   std::string(part));
        }
        const std::size_t start = pos_;
        std::uint64_t value = 0;
        while (!at_end() && is_digit(peek())) {
            const auto digit = static_cast<std::uint64_t>(peek() - '0');
            // Tests before multiplying, since unsigned overflow would wrap silently. With
            // 1844674407370955161 read so far, a next digit 5 gives exactly the 64-bit maximum and
            // passes, while 6 lowers the limit to 1844674407370955160 and is refused.
            if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
                return std::unexpected("value of " + std::string(part) +
                                       " exceeds the largest supported number");
            }
            value = value * 10 + digit;
            skip();
        }
        // Checked on the length of the whole run, so "0" is accepted while "00" and "01" are
        // refused.
        if (pos_ - start > 1 && text_[start] == '0') {
            return std::unexpected("invalid leading zero in " + std::string(part));
        }
        return value;
    }

    std::expected<void, std::string> dot(std::string_view after) {
        if (at_end()) {
            return std::unexpected("unexpected end of input after " + std::string(after));
        }
        if (peek() != '.') {
            return std::unexpected("unexpected character " + describe(peek()) + " after " +
                                   std::string(after));
        }
        skip();
        return {};
    }

    // Dot-separated identifiers of [0-9A-Za-z-], up to the end or `stop`.
    // Numeric identifiers of a pre-release may not have leading zeros.
    std::expected<std::string, std::string> identifiers(std::string_view part, char stop,
                                                        bool numeric_without_zeros) {
        // Remembers where the whole list begins, because the result is one string with its dots
        // kept, not separate segments.
        const std::size_t start = pos_;
        for (;;) {
            const std::size_t segment = pos_;
            bool numeric = true;
            while (!at_end() && is_identifier_char(peek())) {
                numeric = numeric && is_digit(peek());
                skip();
            }
            if (pos_ == segment) {
                // Catches a list with nothing in it ("1.0.0-"), a doubled dot ("a..b") and a
                // trailing dot ("a."), which arrives here after the dot has been skipped.
                if (at_end() || peek() == '.' || peek() == stop) {
                    return std::unexpected("empty identifier segment in " + std::string(part));
                }
                return std::unexpected("unexpected character " + describe(peek()) + " in " +
                                       std::string(part));
            }
            // Applies only to segments made entirely of digits: "1.0.0-01" is refused, but
            // "1.0.0-0" and "1.0.0-01a" are accepted.
            if (numeric_without_zeros && numeric && pos_ - segment > 1 && text_[segment] == '0') {
                return std::unexpected("invalid leading zero in " + std::string(part) +
                                       " identifier");
            }
            // The stop character is left unread, so the caller can still see the "+" that opens
            // the build metadata.
            if (at_end() || peek() == stop) {
                return std::string(text_.substr(start, pos_ - start));
            }
            if (peek() != '.') {
                return std::unexpected("unexpected character " + describe(peek()) + " in " +
                                       std::string(part));
            }
            skip();
        }
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

// Does not validate the fields. For a version that came from parse_semver the result equals the
// parsed text, since leading zeros were refused there.
std::string SemVer::to_string() const {
    std::string text =
        std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    if (!pre_release.empty()) {
        text += "-" + pre_release;
    }
    if (!build_metadata.empty()) {
        text += "+" + build_metadata;
    }
    return text;
}

std::expected<SemVer, std::string> parse_semver(std::string_view text) {
    if (text.empty()) {
        return std::unexpected("empty string, expected a semantic version");
    }
    Reader reader(text);
    SemVer version;

    auto major = reader.number("major version number");
    if (!major) {
        return std::unexpected(major.error());
    }
    if (auto dot = reader.dot("major version number"); !dot) {
        return std::unexpected(dot.error());
    }
    auto minor = reader.number("minor version number");
    if (!minor) {
        return std::unexpected(minor.error());
    }
    if (auto dot = reader.dot("minor version number"); !dot) {
        return std::unexpected(dot.error());
    }
    auto patch = reader.number("patch version number");
    if (!patch) {
        return std::unexpected(patch.error());
    }
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;

    // The hyphen is looked for before the plus, and only directly after the patch number. In
    // "1.2.3+a-b" the next character is "+", so the hyphen becomes part of the build metadata
    // "a-b".
    if (!reader.at_end() && reader.peek() == '-') {
        reader.skip();
        auto pre = reader.identifiers("pre-release version", '+', true);
        if (!pre) {
            return std::unexpected(pre.error());
        }
        version.pre_release = *std::move(pre);
    }
    if (!reader.at_end() && reader.peek() == '+') {
        reader.skip();
        // Here "+" is not a stop character, so a second one, as in "1.0.0+a+b", is an error.
        // Leading zeros are allowed: "1.0.0+001" parses.
        auto build = reader.identifiers("build metadata", '\0', false);
        if (!build) {
            return std::unexpected(build.error());
        }
        version.build_metadata = *std::move(build);
    }
    if (!reader.at_end()) {
        return std::unexpected("unexpected character " + describe(reader.peek()) +
                               " after patch version number");
    }
    return version;
}

}  // namespace framework
