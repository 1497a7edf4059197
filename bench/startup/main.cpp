// Start-up and page-call benchmark of the GTK backend against a bare
// WebKitGTK program doing the same work.
//
//   startup_bench [--rounds N] [--calls N]     the driver (run it headless)
//   startup_bench load tovin|bare              one start-up
//   startup_bench round-trip tovin|bare CALLS  one series of page calls
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bare_side.hpp"
#include "driver.hpp"
#include "tovin_side.hpp"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: startup_bench [--rounds N] [--calls N]\n"
                 "       startup_bench load tovin|bare\n"
                 "       startup_bench round-trip tovin|bare CALLS\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "load" && argc == 3) {
        const std::string side = argv[2];
        return side == "tovin"  ? startup_bench::run_tovin_load()
               : side == "bare" ? startup_bench::run_bare_load()
                                : usage();
    }
    if (mode == "round-trip" && argc == 4) {
        const std::string side = argv[2];
        const int calls = std::atoi(argv[3]);
        return side == "tovin"  ? startup_bench::run_tovin_round_trip(calls)
               : side == "bare" ? startup_bench::run_bare_round_trip(calls)
                                : usage();
    }
    startup_bench::DriverOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if ((flag == "--rounds" || flag == "--calls") && i + 1 < argc) {
            (flag == "--rounds" ? options.rounds : options.calls) = std::atoi(argv[++i]);
        } else {
            return usage();
        }
    }
    if (options.rounds < 1 || options.calls < 1) {
        return usage();
    }
    return startup_bench::run_driver(options);
}
