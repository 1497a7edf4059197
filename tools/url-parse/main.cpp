// url-parse: reads "input[TAB base]" lines from standard input and prints one
// JSON object a line with the URL's parts, or the failure text.
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "url/url.hpp"

namespace {

using Json = nlohmann::ordered_json;

// Members in the order the URL API lists them, after "input" and "base".
Json line_head(const std::string& input, const std::string* base) {
    Json out;
    out["input"] = input;
    out["base"] = base != nullptr ? Json(*base) : Json(nullptr);
    return out;
}

void describe(Json& out, const url::Url& address) {
    out["href"] = address.href();
    out["origin"] = address.origin().serialize();
    out["protocol"] = address.protocol();
    out["username"] = address.username();
    out["password"] = address.password();
    out["host"] = address.host_with_port();
    out["hostname"] = address.hostname();
    out["port"] = address.port_text();
    out["pathname"] = address.pathname();
    out["search"] = address.search();
    out["hash"] = address.hash();
}

void report(Json& out, const std::expected<url::Url, url::ParseError>& parsed) {
    if (parsed) {
        describe(out, *parsed);
    } else {
        out["failure"] = std::string(parsed.error().text());
    }
}

void print(const Json& out) {
    std::cout << out.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

}  // namespace

int main() {
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        const auto tab = line.find('\t');
        const std::string input = line.substr(0, tab);
        if (tab == std::string::npos) {
            auto out = line_head(input, nullptr);
            report(out, url::parse(input));
            print(out);
            continue;
        }
        const std::string base_text = line.substr(tab + 1);
        auto out = line_head(input, &base_text);
        // A base that fails to parse makes the input fail the same way.
        const auto base = url::parse(base_text);
        report(out, base ? url::parse(input, &*base) : base);
        print(out);
    }
    return 0;
}
