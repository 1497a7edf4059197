/*
 * Turns input_ into a Url, resolving against base_ when needed, with a state machine. run() calls
 * step() for the current state and then moves pointer_ on by one, so a state that wants its
 * successor to see the same byte steps back first. Larger components, such as the authority, host,
 * path and query, are scanned whole in one call rather than byte by byte. The states share url_,
 * buffer_ and special_, and special_ has to match the scheme in url_.
 */
#include "url/parser.hpp"

#include <algorithm>

#include "url/ascii.hpp"
#include "url/host.hpp"
#include "url/path_segment.hpp"
#include "url/percent_encode.hpp"
#include "url/scheme.hpp"

namespace url {

using detail::EncodeSet;

namespace {

// Covers the characters after the first one, which must be a letter and is checked by
// scheme_start.
constexpr bool is_scheme_code_point(char c) {
    return detail::is_ascii_alphanumeric(c) || c == '+' || c == '-' || c == '.';
}

}  // namespace

std::expected<Url, ParseError> Parser::run() {
    for (;;) {
        // The end of input gets a step of its own, so that a state can finish its component there.
        // If that step moves pointer_ back, the loop goes round again for the next state.
        if (!step(at(pointer_))) {
            return std::unexpected(ParseError{error_});
        }
        // The size is cast to signed because pointer_ can be -1 here; as an unsigned number that
        // would look like the end.
        if (pointer_ >= static_cast<std::ptrdiff_t>(input_.size())) {
            break;
        }
        ++pointer_;
    }
    // url_ is moved out, so a Parser serves for one parse.
    return std::move(url_);
}

// States that scan ahead by themselves ignore c and start from here() or from_pointer().
bool Parser::step(int c) {
    switch (state_) {
        case State::SchemeStart:
            return scheme_start(c);
        case State::Scheme:
            return scheme(c);
        case State::NoScheme:
            return no_scheme(c);
        case State::SpecialRelativeOrAuthority:
            return special_relative_or_authority(c);
        case State::PathOrAuthority:
            return path_or_authority(c);
        case State::Relative:
            return relative(c);
        case State::RelativeSlash:
            return relative_slash(c);
        case State::SpecialAuthoritySlashes:
            return special_authority_slashes(c);
        case State::SpecialAuthorityIgnoreSlashes:
            return special_authority_ignore_slashes(c);
        case State::Authority:
            return authority(c);
        case State::Host:
            return host(c);
        case State::Port:
            return port(c);
        case State::File:
            return file(c);
        case State::FileSlash:
            return file_slash(c);
        case State::FileHost:
            return file_host(c);
        case State::PathStart:
            return path_start(c);
        case State::Path:
            return path(c);
        case State::OpaquePath:
            return opaque_path(c);
        case State::Query:
            return query(c);
        case State::Fragment:
            return fragment(c);
    }
    return true;
}

std::string_view Parser::remaining() const {
    const auto next = static_cast<std::size_t>(pointer_ + 1);
    return next < input_.size() ? input_.substr(next) : std::string_view{};
}

std::string_view Parser::from_pointer() const {
    const auto here = static_cast<std::size_t>(pointer_);
    return here < input_.size() ? input_.substr(here) : std::string_view{};
}

// special_ is derived from the scheme and has to change with it, since later states use it to
// choose slashes, host syntax and encode sets.
void Parser::set_scheme_from(const Url& other) {
    url_.scheme_ = other.scheme_;
    special_ = detail::is_special_scheme(url_.scheme_);
}

// Leaves path and query alone, because callers differ in whether they keep those.
void Parser::copy_authority(const Url& other) {
    url_.username_ = other.username_;
    url_.password_ = other.password_;
    url_.host_ = other.host_;
    url_.port_ = other.port_;
}

// Removes the last segment, except that a file path holding just a drive letter keeps it, so ".."
// cannot climb above "C:".
void Parser::shorten_path() {
    auto& path = url_.path_;
    if (url_.scheme_ == "file" && path.size() == 1 &&
        detail::is_normalized_windows_drive_letter(path.front())) {
        return;
    }
    if (!path.empty()) {
        path.pop_back();
    }
}

void Parser::begin_query() {
    // emplace() replaces a query copied from the base with an empty one. It also gives query() a
    // value to append to, so a bare "?" yields an empty query rather than none.
    url_.query_.emplace();
    state_ = State::Query;
}

void Parser::begin_fragment() {
    url_.fragment_.emplace();
    state_ = State::Fragment;
}

// Other values of c leave state_ alone, so after a slash the path state runs again for the next
// segment.
void Parser::end_path_at(int c) {
    if (c == '?') {
        begin_query();
    } else if (c == '#') {
        begin_fragment();
    }
}

bool Parser::scheme_start(int c) {
    if (c != kEof && detail::is_ascii_alpha(static_cast<char>(c))) {
        buffer_.push_back(detail::to_ascii_lower(static_cast<char>(c)));
        state_ = State::Scheme;
    } else {
        state_ = State::NoScheme;
        // Lets no_scheme see the same byte, or kEof for empty input.
        --pointer_;
    }
    return true;
}

bool Parser::scheme(int) {
    // buffer_ already holds the first letter from scheme_start, so this goes on from the second
    // character.
    auto i = here();
    while (i < input_.size() && is_scheme_code_point(input_[i])) {
        buffer_.push_back(detail::to_ascii_lower(input_[i]));
        ++i;
    }
    if (at(i) != ':') {
        // Not a scheme after all: read the input again as a relative reference.
        buffer_.clear();
        state_ = State::NoScheme;
        // run() adds one, which brings the pointer to the first byte.
        pointer_ = -1;
        return true;
    }
    // pointer_ rests on the ":", so remaining() below is what follows it.
    pointer_ = static_cast<std::ptrdiff_t>(i);
    url_.scheme_ = std::move(buffer_);
    buffer_.clear();
    special_ = detail::is_special_scheme(url_.scheme_);
    if (url_.scheme_ == "file") {
        state_ = State::File;
    } else if (special_ && base_ != nullptr && base_->scheme_ == url_.scheme_) {
        // With an http base, "http:a" is a relative reference. With an https base it goes to the
        // branch below and "a" becomes the host.
        state_ = State::SpecialRelativeOrAuthority;
    } else if (special_) {
        state_ = State::SpecialAuthoritySlashes;
    } else if (remaining().starts_with('/')) {
        state_ = State::PathOrAuthority;
        // Moves onto the "/", which run() then steps over, so path_or_authority sees the byte
        // after it.
        ++pointer_;
    } else {
        url_.opaque_path_ = true;
        // An opaque path is held as a single segment, which must exist before opaque_path appends
        // to it.
        url_.path_.assign(1, std::string());
        state_ = State::OpaquePath;
    }
    return true;
}

bool Parser::no_scheme(int c) {
    if (base_ == nullptr) {
        return fail(ParseErrorKind::RelativeUrlWithoutBase);
    }
    if (base_->opaque_path_) {
        // An opaque path has no segments to resolve against, so the reference must start with "#".
        // It keeps the base's path and query.
        if (c != '#') {
            return fail(ParseErrorKind::RelativeUrlWithCannotBeABaseBase);
        }
        set_scheme_from(*base_);
        url_.opaque_path_ = true;
        url_.path_ = base_->path_;
        url_.query_ = base_->query_;
        begin_fragment();
        return true;
    }
    state_ = base_->scheme_ == "file" ? State::File : State::Relative;
    --pointer_;
    return true;
}

bool Parser::special_relative_or_authority(int c) {
    if (c == '/' && remaining().starts_with('/')) {
        state_ = State::SpecialAuthorityIgnoreSlashes;
        ++pointer_;
    } else {
        state_ = State::Relative;
        --pointer_;
    }
    return true;
}

bool Parser::path_or_authority(int c) {
    if (c == '/') {
        state_ = State::Authority;
    } else {
        // The first "/" is already behind pointer_, so "a:/b" starts its path at "b".
        state_ = State::Path;
        --pointer_;
    }
    return true;
}

bool Parser::relative(int c) {
    set_scheme_from(*base_);
    if (c == '/' || (special_ && c == '\\')) {
        state_ = State::RelativeSlash;
        return true;
    }
    // Not done for a leading slash, because relative_slash must first see whether a second one
    // brings a new authority.
    copy_authority(*base_);
    url_.path_ = base_->path_;
    url_.query_ = base_->query_;
    if (c == '?') {
        begin_query();
    } else if (c == '#') {
        begin_fragment();
    } else if (c != kEof) {
        // A reference with a path drops the base's query and last segment: "c" against "/a/b?q"
        // gives "/a/c". At the end of input this is skipped and all that was copied stays.
        url_.query_.reset();
        shorten_path();
        state_ = State::Path;
        --pointer_;
    }
    return true;
}

bool Parser::relative_slash(int c) {
    if (ends_segment(c)) {
        state_ = special_ ? State::SpecialAuthorityIgnoreSlashes : State::Authority;
    } else {
        // One slash keeps the base's authority but not its path, which relative() has not copied.
        copy_authority(*base_);
        state_ = State::Path;
        --pointer_;
    }
    return true;
}

bool Parser::special_authority_slashes(int c) {
    state_ = State::SpecialAuthorityIgnoreSlashes;
    if (c == '/' && remaining().starts_with('/')) {
        ++pointer_;
    } else {
        --pointer_;
    }
    return true;
}

bool Parser::special_authority_ignore_slashes(int c) {
    if (c != '/' && c != '\\') {
        state_ = State::Authority;
        --pointer_;
    }
    return true;
}

// Takes the whole authority at once. Everything before its last "@" is the
// userinfo: the user name up to the first ":", the password after it, with any
// earlier "@" kept as "%40".
bool Parser::authority(int) {
    const auto start = here();
    auto end = start;
    while (end < input_.size() && !ends_authority(static_cast<unsigned char>(input_[end]))) {
        ++end;
    }
    const auto authority = input_.substr(start, end - start);
    const auto at_sign = authority.rfind('@');
    auto host_start = start;
    if (at_sign != std::string_view::npos) {
        const auto userinfo = authority.substr(0, at_sign);
        const auto colon = userinfo.find(':');
        detail::append_percent_encoded(url_.username_, userinfo.substr(0, colon),
                                       EncodeSet::Userinfo);
        if (colon != std::string_view::npos) {
            detail::append_percent_encoded(url_.password_, userinfo.substr(colon + 1),
                                           EncodeSet::Userinfo);
        }
        host_start = start + at_sign + 1;
        // "user@" with nothing after it fails for any scheme, although host() accepts an empty
        // host in a non-special URL.
        if (host_start == end) {
            return fail(ParseErrorKind::EmptyHost);
        }
    }
    // Goes back to the start of the host, which host() scans again, this time stopping at ":" as
    // well.
    pointer_ = static_cast<std::ptrdiff_t>(host_start) - 1;
    state_ = State::Host;
    return true;
}

bool Parser::host(int) {
    const auto start = here();
    auto end = start;
    bool inside_brackets = false;
    for (; end < input_.size(); ++end) {
        const char c = input_[end];
        // Colons inside brackets belong to an IPv6 address, so "[::1]:80" is split at the colon
        // after "]".
        if ((c == ':' && !inside_brackets) || ends_authority(static_cast<unsigned char>(c))) {
            break;
        }
        if (c == '[') {
            inside_brackets = true;
        } else if (c == ']') {
            inside_brackets = false;
        }
    }
    const auto text = input_.substr(start, end - start);
    const bool port_follows = at(end) == ':';
    // Only a special URL needs a host, but a port always needs one before it.
    if (text.empty() && (special_ || port_follows)) {
        return fail(ParseErrorKind::EmptyHost);
    }
    auto parsed = detail::parse_host(
        text, special_ ? detail::HostSyntax::Special : detail::HostSyntax::Opaque);
    if (!parsed) {
        return fail(parsed.error());
    }
    url_.host_ = std::move(*parsed);
    if (port_follows) {
        state_ = State::Port;
        // Rests on the ":" so that port() starts after it. Without a port the pointer stops one
        // earlier, because path_start needs to see the byte at end.
        pointer_ = static_cast<std::ptrdiff_t>(end);
    } else {
        state_ = State::PathStart;
        pointer_ = static_cast<std::ptrdiff_t>(end) - 1;
    }
    return true;
}

bool Parser::port(int) {
    const auto start = here();
    auto end = start;
    std::uint32_t value = 0;
    for (; end < input_.size() && detail::is_ascii_digit(input_[end]); ++end) {
        value = value * 10 + static_cast<std::uint32_t>(input_[end] - '0');
        // Checked after each digit, so value stays below 655360 and cannot wrap, however many
        // digits there are.
        if (value > 65535) {
            return fail(ParseErrorKind::InvalidPort);
        }
    }
    // The digits must reach the end of the authority, so "80a" fails.
    if (!ends_authority(at(end))) {
        return fail(ParseErrorKind::InvalidPort);
    }
    if (end > start) {
        const auto port = static_cast<std::uint16_t>(value);
        // The scheme's default port is stored as no port, so a URL that spells it out ends up the
        // same as one that omits it.
        if (port == detail::default_port(url_.scheme_)) {
            url_.port_.reset();
        } else {
            url_.port_ = port;
        }
    }
    state_ = State::PathStart;
    pointer_ = static_cast<std::ptrdiff_t>(end) - 1;
    return true;
}

bool Parser::file(int c) {
    // Needed for a relative reference, which comes from no_scheme with no scheme set.
    url_.scheme_ = "file";
    special_ = true;
    // A starting value: the base's host or the one read by file_host may replace it.
    url_.host_ = Host{HostKind::Empty, {}};
    if (c == '/' || c == '\\') {
        state_ = State::FileSlash;
        return true;
    }
    if (base_ == nullptr || base_->scheme_ != "file") {
        state_ = State::Path;
        --pointer_;
        return true;
    }
    url_.host_ = base_->host_;
    url_.path_ = base_->path_;
    url_.query_ = base_->query_;
    if (c == '?') {
        begin_query();
    } else if (c == '#') {
        begin_fragment();
    } else if (c != kEof) {
        url_.query_.reset();
        if (!detail::starts_with_windows_drive_letter(from_pointer())) {
            shorten_path();
        } else {
            // Base segments left in place would stand before the new drive letter, and path()
            // would no longer treat it as the first segment.
            url_.path_.clear();
        }
        state_ = State::Path;
        --pointer_;
    }
    return true;
}

bool Parser::file_slash(int c) {
    if (c == '/' || c == '\\') {
        state_ = State::FileHost;
        return true;
    }
    if (base_ != nullptr && base_->scheme_ == "file") {
        url_.host_ = base_->host_;
        if (!detail::starts_with_windows_drive_letter(from_pointer()) && !base_->path_.empty() &&
            detail::is_normalized_windows_drive_letter(base_->path_.front())) {
            url_.path_.push_back(base_->path_.front());
        }
    }
    state_ = State::Path;
    --pointer_;
    return true;
}

bool Parser::file_host(int c) {
    if (c != kEof && c != '/' && c != '\\' && c != '?' && c != '#') {
        buffer_.push_back(static_cast<char>(c));
        return true;
    }
    // The successful branches below all need the next state to see the byte that ended the host.
    --pointer_;
    if (detail::is_windows_drive_letter(buffer_)) {
        // "file://C:/": the drive letter starts the path, and the buffer stays.
        state_ = State::Path;
        return true;
    }
    if (buffer_.empty()) {
        url_.host_ = Host{HostKind::Empty, {}};
        state_ = State::PathStart;
        return true;
    }
    auto parsed = detail::parse_host(buffer_, detail::HostSyntax::Special);
    if (!parsed) {
        return fail(parsed.error());
    }
    if (parsed->text == "localhost") {
        parsed = Host{HostKind::Empty, {}};
    }
    url_.host_ = std::move(*parsed);
    // path() starts its segment with whatever is in buffer_, so the host text must not stay there.
    buffer_.clear();
    state_ = State::PathStart;
    return true;
}

bool Parser::path_start(int c) {
    if (special_) {
        state_ = State::Path;
        if (c != '/' && c != '\\') {
            --pointer_;
        }
    } else if (c == '?') {
        begin_query();
    } else if (c == '#') {
        begin_fragment();
    } else if (c != kEof) {
        state_ = State::Path;
        if (c != '/') {
            --pointer_;
        }
    }
    return true;
}

// The segment is written straight into the path and taken out again when it
// turns out to be a dot segment.
bool Parser::path(int) {
    auto& segments = url_.path_;
    // A drive letter is only recognised as the first segment of a file path.
    const bool first_file_segment = segments.empty() && url_.scheme_ == "file";
    // Must come after the emptiness test above, which it would change. buffer_ holds text here
    // just when file_host left a drive letter in it.
    auto& segment =
        buffer_.empty() ? segments.emplace_back() : segments.emplace_back(std::move(buffer_));
    buffer_.clear();
    // "?" and "#" are in the path percent-encode set, so only bytes to encode
    // need the closer look.
    auto end = here();
    // The bytes from run up to end need no encoding. They are appended in one go before each
    // encoded byte and once more after the loop.
    auto run = end;
    for (; end < input_.size(); ++end) {
        const auto byte = static_cast<unsigned char>(input_[end]);
        if (ends_segment(byte)) {
            break;
        }
        if (detail::must_encode(byte, EncodeSet::Path)) {
            if (byte == '?' || byte == '#') {
                break;
            }
            segment.append(input_.substr(run, end - run));
            detail::append_percent_encoded(segment, byte, EncodeSet::Path);
            run = end + 1;
        }
    }
    segment.append(input_.substr(run, end - run));
    const int c = at(end);
    pointer_ = static_cast<std::ptrdiff_t>(end);

    // pop_back() destroys segment, so these branches must not touch it afterwards. For "/a/b/.."
    // the first removal takes "..", and shorten_path then takes "b".
    if (detail::is_double_dot_segment(segment)) {
        segments.pop_back();
        shorten_path();
        if (!ends_segment(c)) {
            // A dot segment at the end leaves an empty segment, so "/a/b/.." becomes "a" and "",
            // which keeps the trailing slash. Before a further slash the next call adds the
            // segment itself.
            segments.emplace_back();
        }
    } else if (detail::is_single_dot_segment(segment)) {
        segments.pop_back();
        if (!ends_segment(c)) {
            segments.emplace_back();
        }
    } else if (first_file_segment && detail::is_windows_drive_letter(segment)) {
        // Turns "C|" into "C:", the normalized form.
        segment[1] = ':';
    }
    end_path_at(c);
    return true;
}

bool Parser::opaque_path(int) {
    auto end = here();
    // Slashes and dots have no special meaning here, so the text is taken as one piece.
    while (end < input_.size() && input_[end] != '?' && input_[end] != '#') {
        ++end;
    }
    detail::append_percent_encoded(url_.path_.front(), input_.substr(here(), end - here()),
                                   EncodeSet::C0Control);
    pointer_ = static_cast<std::ptrdiff_t>(end);
    end_path_at(at(end));
    return true;
}

bool Parser::query(int) {
    const auto rest = from_pointer();
    // Without a "#" find() gives npos, and min() turns that into the whole rest.
    const auto end = std::min(rest.find('#'), rest.size());
    detail::append_percent_encoded(*url_.query_, rest.substr(0, end),
                                   special_ ? EncodeSet::SpecialQuery : EncodeSet::Query);
    pointer_ += static_cast<std::ptrdiff_t>(end);
    if (end < rest.size()) {
        // pointer_ is on the "#", which run() steps over before fragment() starts.
        begin_fragment();
    }
    return true;
}

bool Parser::fragment(int) {
    const auto rest = from_pointer();
    // Relies on begin_fragment() having filled the optional. It takes all that is left, further
    // "#" characters included, so the parse ends with this step.
    detail::append_percent_encoded(*url_.fragment_, rest, EncodeSet::Fragment);
    pointer_ += static_cast<std::ptrdiff_t>(rest.size());
    return true;
}

}  // namespace url
