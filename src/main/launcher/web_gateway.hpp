// Starting the web gateway and learning its address.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "framework/app.hpp"
#include "main/launcher/line_reader.hpp"
#include "platform/process/child.hpp"
#include "url/url.hpp"

namespace tovin_desktop {

// A gateway that has printed a line with "http://". `process` still holds the
// write end of its standard input; its output is read through `reader`, which
// keeps whatever it buffered beyond the address line.
struct StartedGateway {
    platform::Child process;
    LineReader reader;
    std::string address_text;
};

// Start-up worker: starts "tovin.web" (stdin and stdout piped, our stderr) and
// reads its output up to the first line containing "http://", without a time
// limit. The error is the text for the loading page. A gateway that ends its
// output first is killed (unless already reaped) but not waited for.
std::expected<StartedGateway, std::string> start_web_gateway(bool demo);

// Why the gateway step stopped the worker: a text for the loading page, or
// none when the failure went to standard error instead.
struct StartupFailure {
    std::optional<std::string> status_text;
};

// Start-up worker: start_web_gateway, then hands the rest of the output to a
// detached watcher thread, checks the address and stores the gateway in
// `Gateway`. On every failure after the start the gateway is released
// without being killed, and its standard input closes.
std::expected<url::Url, StartupFailure> start_gateway_and_watcher(const framework::AppHandle& app,
                                                                  bool demo);

}  // namespace tovin_desktop
