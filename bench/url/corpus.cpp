/*
 * Builds the list of URLs to parse, either generated or read from a file. make_corpus() draws from
 * a generator with a fixed seed, picking a web address, a fixed address of another kind, or a
 * relative reference paired with a web address as its base. The sequence of draws determines the
 * corpus: adding, removing or reordering one changes the entries that follow, and results are then
 * no longer comparable with earlier runs.
 */
#include "corpus.hpp"

#include <array>
#include <cstdint>
#include <fstream>
#include <string_view>

namespace bench_url {
namespace {

// A 32-bit xorshift generator. The state must not be zero, because the shifts and XORs would then
// return zero forever; from a non-zero seed it never gets there.
class Random {
  public:
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    template <std::size_t N>
    std::string_view pick(const std::array<std::string_view, N>& items) {
        return items[next() % N];
    }
    // True for remainders below `percent`: chance(70) accepts 0 to 69 and rejects 70 to 99.
    bool chance(unsigned percent) { return next() % 100 < percent; }

  private:
    std::uint32_t state_ = 2463534242u;
};

// The literal with \xBC is split in two because a hex escape takes in as many hex digits as
// follow, and the "c" of "cher" is one.
constexpr std::array<std::string_view, 12> kHosts = {"example.com",
                                                     "www.example.org",
                                                     "api.github.com",
                                                     "127.0.0.1",
                                                     "localhost",
                                                     "cdn.jsdelivr.net",
                                                     "[::1]",
                                                     "192.168.1.20",
                                                     "b\xC3\xBC"
                                                     "cher.de",
                                                     "docs.tovin.dev",
                                                     "EXAMPLE.COM",
                                                     "a.b.c.example.co.uk"};
// Some segments give the parser more than copying to do: ".." removes a path level and the space
// has to be percent-encoded.
constexpr std::array<std::string_view, 10> kSegments = {
    "index.html",         "api", "v1", "users", "42", "assets", "main.js",
    "%E4%BD%A0%E5%A5%BD", "..",  "a b"};
constexpr std::array<std::string_view, 6> kQueries = {
    "q=search+term", "page=2&size=50", "utm_source=x&utm_medium=y", "id=%20x", "a=1", "x=\"y\""};
constexpr std::array<std::string_view, 8> kOthers = {
    "mailto:someone@example.com?subject=Hello%20there",
    "data:text/plain;base64,SGVsbG8sIFdvcmxkIQ==",
    "about:blank",
    "blob:https://example.com/550e8400-e29b-41d4-a716-446655440000",
    "file:///home/user/Documents/report.pdf",
    "javascript:void(0)",
    "tovin://localhost/index.html",
    "ws://127.0.0.1:4310/socket"};
constexpr std::array<std::string_view, 6> kRelatives = {
    "../img/logo.png", "/static/app.css?v=3", "?tab=2",
    "#section",        "page.html",           "//cdn.example.com/lib.js"};

std::string web_url(Random& random) {
    std::string out = random.chance(70) ? "https://" : "http://";
    if (random.chance(5)) {
        out += "user:secret@";
    }
    out += random.pick(kHosts);
    if (random.chance(25)) {
        out.push_back(':');
        // The port lies between 1024 and 1024 + 59999 = 61023, within the valid range.
        out += std::to_string(1024 + random.next() % 60000);
    }
    const auto depth = random.next() % 5;
    for (std::uint32_t i = 0; i < depth; ++i) {
        out += "/";
        out += random.pick(kSegments);
    }
    // An address without segments always gets its slash, and in that case chance(30) is not
    // evaluated and uses up no draw.
    if (depth == 0 || random.chance(30)) {
        out += "/";
    }
    if (random.chance(40)) {
        out += "?";
        out += random.pick(kQueries);
    }
    if (random.chance(15)) {
        out += "#top";
    }
    return out;
}

}  // namespace

std::vector<Entry> make_corpus(std::size_t count) {
    Random random;
    std::vector<Entry> corpus;
    corpus.reserve(count);
    while (corpus.size() < count) {
        // Remainders 0 to 74 give web addresses, 75 to 84 the other kinds and 85 to 99 relative
        // references, or about 75, 10 and 15 percent.
        const auto kind = random.next() % 100;
        if (kind < 75) {
            corpus.push_back({web_url(random), {}});
        } else if (kind < 85) {
            corpus.push_back({std::string(random.pick(kOthers)), {}});
        } else {
            // Braces evaluate their items from left to right, so the reference is drawn before its
            // base with any compiler. Function arguments would not guarantee that order.
            corpus.push_back({std::string(random.pick(kRelatives)), web_url(random)});
        }
    }
    return corpus;
}

// Splits at the first tab; further tabs stay in the base. A blank line becomes an entry with an
// empty input, and a file that cannot be opened gives an empty corpus.
std::vector<Entry> read_corpus(const std::string& path) {
    std::vector<Entry> corpus;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos) {
            corpus.push_back({line, {}});
        } else {
            corpus.push_back({line.substr(0, tab), line.substr(tab + 1)});
        }
    }
    return corpus;
}

}  // namespace bench_url
