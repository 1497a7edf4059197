// The benchmark's driver: runs both sides as child processes, alternately, in
// one run (the machines' speed drifts), and prints the ratios.
#pragma once

namespace startup_bench {

struct DriverOptions {
    int rounds = 10;
    int calls = 2000;
};

int run_driver(const DriverOptions& options);

}  // namespace startup_bench
