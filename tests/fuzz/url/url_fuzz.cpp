// Fuzzes url::parse: it must never crash, and every URL it yields must read
// back from its own serialisation unchanged.
//
// The data is one input, optionally followed by a line feed and a base URL
// (line feeds are dropped from URLs anyway, so little is lost).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "url/url.hpp"

namespace {

void check_round_trip(const url::Url& address) {
    const auto href = address.href();
    const auto again = url::parse(href);
    if (!again) {
        std::fprintf(stderr, "serialisation \"%s\" does not parse: %s\n", href.c_str(),
                     std::string(again.error().text()).c_str());
        std::abort();
    }
    if (again->href() != href || !(*again == address)) {
        std::fprintf(stderr, "\"%s\" reads back as \"%s\"\n", href.c_str(), again->href().c_str());
        std::abort();
    }
    // The views and the origin must hold up for any URL.
    (void)address.origin().serialize();
    (void)address.host_with_port();
    (void)address.search();
    (void)address.hash();
}

void parse_and_check(std::string_view input, const url::Url* base) {
    const auto parsed = url::parse(input, base);
    if (parsed) {
        check_round_trip(*parsed);
    } else if (parsed.error().text().empty()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    parse_and_check(text, nullptr);
    const auto newline = text.find('\n');
    if (newline != std::string_view::npos) {
        const auto base = url::parse(text.substr(newline + 1));
        if (base) {
            parse_and_check(text.substr(0, newline), &*base);
        }
    }
    return 0;
}
