#include "main/launcher/gateway_watcher.hpp"

#include <unistd.h>

#include <cstdio>

namespace tovin_desktop {

void watch_gateway_output(framework::AppHandle app, LineReader reader) {
    while (true) {
        auto line = reader.read_line();
        if (!line || !*line) {
            return;  // end of output or an unreadable line: nothing more to watch
        }
        if (**line == kUpdateReadyLine) {
            if (!app.exit(0)) {
                app.cleanup_before_exit();
                // Straight out: exit() would run static destructors under the
                // feet of the main thread.
                std::fflush(nullptr);
                ::_exit(0);
            }
            return;
        }
    }
}

}  // namespace tovin_desktop
