// Making sure the product's local service answers on its socket.
#pragma once

#include <expected>
#include <string>

#include "main/launcher/startup_timings.hpp"

namespace tovin_desktop {

// Runs on the start-up worker and blocks it. When nothing answers on
// <data_dir>/control.sock, starts "tovin.cli serve" (null stdin and stdout,
// our stderr) and polls until the socket answers, the service exits, or the
// deadline passes. The started service is never killed or waited for: it is
// released, still running, on success and on timeout alike. The error is the
// text for the loading page.
std::expected<void, std::string> ensure_local_service(const std::string& data_dir, bool demo,
                                                      const StartupTimings& timings = {});

}  // namespace tovin_desktop
