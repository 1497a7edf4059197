/*
 * Turns a finished URL record back into text and starts the parse that fills one. parse() cleans
 * the input and hands it to Parser, which writes the private fields directly; the methods here
 * only read them. The path has a single writer, append_path, shared by path() and href(), so the
 * two agree on it. Origin is worked out from the scheme, and for a blob URL by parsing its path as
 * a URL of its own.
 */
#include "url/url.hpp"

#include "url/input.hpp"
#include "url/parser.hpp"
#include "url/scheme.hpp"

namespace url {
namespace {

std::string prefixed(char prefix, const std::string& text) {
    std::string out;
    out.reserve(text.size() + 1);
    out.push_back(prefix);
    out += text;
    return out;
}

}  // namespace

const std::string& Url::scheme() const {
    return scheme_;
}
const std::string& Url::username() const {
    return username_;
}
const std::string& Url::password() const {
    return password_;
}
const std::optional<Host>& Url::host() const {
    return host_;
}
std::optional<std::uint16_t> Url::port() const {
    return port_;
}
bool Url::has_opaque_path() const {
    return opaque_path_;
}
const std::optional<std::string>& Url::query() const {
    return query_;
}
const std::optional<std::string>& Url::fragment() const {
    return fragment_;
}
bool Url::is_special() const {
    return detail::is_special_scheme(scheme_);
}

std::string Url::path() const {
    std::string out;
    append_path(out);
    return out;
}

void Url::append_path(std::string& out) const {
    if (opaque_path_) {
        if (!path_.empty()) {
            out += path_.front();
        }
        return;
    }
    // Each segment brings its own leading slash, so {"a", "b"} gives "/a/b", {"a", ""} gives "/a/"
    // and an empty list gives nothing.
    for (const auto& segment : path_) {
        out.push_back('/');
        out += segment;
    }
}

std::string Url::href() const {
    // The 16 spare bytes cover the separators and the longest port: ":", "//", ":", "@", ":65535",
    // "?" and "#" come to 13.
    std::size_t length = scheme_.size() + username_.size() + password_.size() + 16;
    length += host_ ? host_->text.size() : 0;
    for (const auto& segment : path_) {
        length += segment.size() + 1;
    }
    length += query_ ? query_->size() : 0;
    length += fragment_ ? fragment_->size() : 0;
    std::string out;
    out.reserve(length);
    out += scheme_;
    out.push_back(':');
    // Credentials and port are written only inside this branch, so a record without a host shows
    // neither.
    if (host_) {
        out += "//";
        // A password alone still needs the "@" part: an empty user name with password "pw" gives
        // ":pw@".
        if (!username_.empty() || !password_.empty()) {
            out += username_;
            if (!password_.empty()) {
                out.push_back(':');
                out += password_;
            }
            out.push_back('@');
        }
        out += host_->text;
        if (port_) {
            out.push_back(':');
            out += std::to_string(*port_);
        }
    } else if (!opaque_path_ && path_.size() > 1 && path_.front().empty()) {
        // Keeps "web+demo:/.//p" from reading back as a URL with host "p".
        out += "/.";
    }
    append_path(out);
    if (query_) {
        out.push_back('?');
        out += *query_;
    }
    if (fragment_) {
        out.push_back('#');
        out += *fragment_;
    }
    return out;
}

Origin Url::origin() const {
    // path() leaves out query and fragment, so only the wrapped address is parsed. The recursion
    // goes one level deep, because the inner scheme must be http or https.
    if (scheme_ == "blob") {
        // A blob URL's origin is that of the URL it wraps, for web schemes.
        const auto inner = parse(path());
        if (inner && (inner->scheme_ == "http" || inner->scheme_ == "https")) {
            return inner->origin();
        }
        return Origin{};
    }
    if (scheme_ == "http" || scheme_ == "https" || scheme_ == "ws" || scheme_ == "wss" ||
        scheme_ == "ftp") {
        return Origin{false, scheme_, host_ ? host_->text : std::string(), port_};
    }
    // A default Origin is opaque, which is the answer for every scheme not named above, file among
    // them.
    return Origin{};
}

std::string Origin::serialize() const {
    if (opaque) {
        return "null";
    }
    auto out = scheme + "://" + host;
    if (port) {
        out.push_back(':');
        out += std::to_string(*port);
    }
    return out;
}

std::string Url::protocol() const {
    return scheme_ + ":";
}

std::string Url::host_with_port() const {
    if (!host_) {
        return {};
    }
    if (!port_) {
        return host_->text;
    }
    return host_->text + ":" + std::to_string(*port_);
}

std::string Url::hostname() const {
    return host_ ? host_->text : std::string();
}

std::string Url::port_text() const {
    return port_ ? std::to_string(*port_) : std::string();
}

std::string Url::pathname() const {
    return path();
}

std::string Url::search() const {
    // Unlike href(), this gives the same empty text for an absent query and an empty one; hash()
    // treats fragments likewise.
    return query_ && !query_->empty() ? prefixed('?', *query_) : std::string();
}

std::string Url::hash() const {
    return fragment_ && !fragment_->empty() ? prefixed('#', *fragment_) : std::string();
}

std::expected<Url, ParseError> parse(std::string_view input, const Url* base) {
    // The parser keeps a view of its input, not a copy, so this buffer is declared here to live
    // until run() returns.
    std::string storage;
    const auto cleaned = detail::clean_input(input, storage);
    if (!cleaned) {
        return std::unexpected(ParseError{cleaned.error()});
    }
    return Parser(*cleaned, base).run();
}

}  // namespace url
