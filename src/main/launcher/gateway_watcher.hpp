// Watching the web gateway's output once its address has been read.
#pragma once

#include "framework/app.hpp"
#include "main/launcher/line_reader.hpp"

namespace tovin_desktop {

// The line that tells the shell an update is ready and it should quit.
inline constexpr std::string_view kUpdateReadyLine = "TOVIN_UPDATE_READY";

// Body of the detached watcher thread; owns `reader` and `app`. Reads lines
// until the update line (then asks the application to exit with code 0; when
// the event loop takes no more requests, releases the framework and ends the
// process with 0 at once), the end of the output, or a read error.
void watch_gateway_output(framework::AppHandle app, LineReader reader);

}  // namespace tovin_desktop
