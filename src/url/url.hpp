// A WHATWG URL Standard parser: parse, inspect and serialise URLs.
//
// This header is the contract the rest of the program codes against; the
// parser behind it follows the URL Standard's basic URL parser.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace url {

// Why a parse failed; each kind has one fixed English description.
enum class ParseErrorKind {
    EmptyHost,
    IdnaError,
    InvalidPort,
    InvalidIpv4Address,
    InvalidIpv6Address,
    InvalidDomainCharacter,
    RelativeUrlWithoutBase,
    RelativeUrlWithCannotBeABaseBase,
    SetHostOnCannotBeABaseUrl,
    Overflow,
};

struct ParseError {
    ParseErrorKind kind;
    // "empty host", "invalid port number", ... as the failure is described to users.
    std::string_view text() const;
};

enum class HostKind { Domain, Ipv4, Ipv6, Opaque, Empty };

struct Host {
    HostKind kind;
    // Serialised host: a lower-cased ASCII domain, dotted-decimal IPv4, an IPv6
    // address in brackets, or the percent-encoded opaque host.
    std::string text;

    friend bool operator==(const Host&, const Host&) = default;
};

// The origin of a URL: a (scheme, host, port) tuple, or opaque.
struct Origin {
    bool opaque = true;
    std::string scheme;
    std::string host;                   // serialised host
    std::optional<std::uint16_t> port;  // absent when it is the scheme's default

    // The ASCII serialisation: "scheme://host[:port]", or "null" when opaque.
    std::string serialize() const;
    friend bool operator==(const Origin&, const Origin&) = default;
};

class Url {
  public:
    // Accessors of the URL record.
    const std::string& scheme() const;  // lower case, without ":"
    const std::string& username() const;
    const std::string& password() const;
    const std::optional<Host>& host() const;
    std::optional<std::uint16_t> port() const;  // absent when default or not given
    bool has_opaque_path() const;
    std::string path() const;  // serialised path ("/a/b", or the opaque path)
    const std::optional<std::string>& query() const;     // without "?"
    const std::optional<std::string>& fragment() const;  // without "#"

    bool is_special() const;
    std::string href() const;  // the URL serialiser's output
    Origin origin() const;

    // The URL API's views, as JavaScript's URL names them.
    std::string protocol() const;        // "http:"
    std::string host_with_port() const;  // API "host"
    std::string hostname() const;
    std::string port_text() const;
    std::string pathname() const;
    std::string search() const;
    std::string hash() const;

    friend bool operator==(const Url&, const Url&) = default;

  private:
    friend class Parser;
    void append_path(std::string& out) const;

    std::string scheme_;
    std::string username_;
    std::string password_;
    std::optional<Host> host_;
    std::optional<std::uint16_t> port_;
    bool opaque_path_ = false;
    std::vector<std::string> path_;  // one element holding the whole path when opaque
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

// Parses `input` (UTF-8) against an optional base URL. Ill-formed UTF-8 reads
// as U+FFFD. Safe to call from any thread at the same time.
std::expected<Url, ParseError> parse(std::string_view input, const Url* base = nullptr);

}  // namespace url
