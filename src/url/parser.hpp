// The URL Standard's basic URL parser, run without a state override.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "url/url.hpp"

namespace url {

class Parser {
  public:
    // States that take a run of code points at once (authority, host, port,
    // path segments, query, fragment) leave the pointer on the last one they
    // used, so the main loop goes on after it.
    //
    // `input` has already been trimmed, stripped of tabs and newlines and made
    // valid UTF-8; it must outlive the parser.
    Parser(std::string_view input, const Url* base) : input_(input), base_(base) {}

    std::expected<Url, ParseError> run();

  private:
    enum class State {
        SchemeStart,
        Scheme,
        NoScheme,
        SpecialRelativeOrAuthority,
        PathOrAuthority,
        Relative,
        RelativeSlash,
        SpecialAuthoritySlashes,
        SpecialAuthorityIgnoreSlashes,
        Authority,
        Host,
        Port,
        File,
        FileSlash,
        FileHost,
        PathStart,
        Path,
        OpaquePath,
        Query,
        Fragment,
    };
    static constexpr int kEof = -1;

    bool step(int c);
    bool scheme_start(int c);
    bool scheme(int c);
    bool no_scheme(int c);
    bool special_relative_or_authority(int c);
    bool path_or_authority(int c);
    bool relative(int c);
    bool relative_slash(int c);
    bool special_authority_slashes(int c);
    bool special_authority_ignore_slashes(int c);
    bool authority(int c);
    bool host(int c);
    bool port(int c);
    bool file(int c);
    bool file_slash(int c);
    bool file_host(int c);
    bool path_start(int c);
    bool path(int c);
    bool opaque_path(int c);
    bool query(int c);
    bool fragment(int c);

    bool fail(ParseErrorKind kind) {
        error_ = kind;
        return false;
    }
    int at(std::ptrdiff_t index) const {
        return index >= 0 && static_cast<std::size_t>(index) < input_.size()
                   ? static_cast<unsigned char>(input_[static_cast<std::size_t>(index)])
                   : kEof;
    }
    // The pointer as an index; states that read ahead run only while it is in range.
    std::size_t here() const { return static_cast<std::size_t>(pointer_); }
    std::string_view remaining() const;
    std::string_view from_pointer() const;
    bool ends_segment(int c) const { return c == '/' || (special_ && c == '\\'); }
    bool ends_authority(int c) const {
        return c == kEof || c == '/' || c == '?' || c == '#' || (special_ && c == '\\');
    }
    void set_scheme_from(const Url& other);
    void copy_authority(const Url& other);
    void shorten_path();
    void begin_query();
    void begin_fragment();
    // A path ends at the end of input, or where a query or fragment begins.
    void end_path_at(int c);

    std::string_view input_;
    const Url* base_;
    Url url_;
    State state_ = State::SchemeStart;
    std::string buffer_;
    std::ptrdiff_t pointer_ = 0;
    bool special_ = false;
    ParseErrorKind error_ = ParseErrorKind::Overflow;
};

}  // namespace url
