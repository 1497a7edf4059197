/*
 * Measures the two sides by running this same executable as a child for each sample and parsing
 * the line it prints. run_self() spawns the child and collects its output, and value_after() picks
 * out the number for measure_load() and measure_rate(). alternate() gathers the samples into a
 * Series and stops at the first failure; run_driver() prints medians and ratios. Start-up times
 * can be taken across two processes because both stamps come from CLOCK_MONOTONIC.
 */
#include "driver.hpp"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench_page.hpp"

extern char** environ;

namespace startup_bench {

namespace {

constexpr int kChildSeconds = 60;

// The stamp is taken just before posix_spawn, so creating the process counts towards the start-up
// time.
struct ChildOutput {
    std::int64_t spawned_ns = 0;
    std::string text;
};

// Runs this executable with `args`; its standard output, or nothing when it
// failed or overran its time.
std::optional<ChildOutput> run_self(const std::vector<std::string>& args) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in this order in the child: the write end becomes standard output first, and
    // then both original descriptors are closed.
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);

    std::vector<std::string> all{"/proc/self/exe"};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers refer to the strings in `all`, which must not change or go away before the
    // spawn. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& arg : all) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    ChildOutput output;
    output.spawned_ns = monotonic_ns();
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its own copy of the write end; while it stayed open, read() would not
    // report end of file after the child exits.
    close(pipe_fds[1]);
    if (spawned != 0) {
        close(pipe_fds[0]);
        return std::nullopt;
    }

    const std::int64_t deadline = output.spawned_ns + std::int64_t{kChildSeconds} * 1'000'000'000;
    bool overran = false;
    char buffer[4096];
    for (;;) {
        // Worked out afresh on each pass, so output that trickles in does not extend the limit.
        // Less than a full millisecond left rounds down to 0 and counts as overrun.
        const std::int64_t left_ms = (deadline - monotonic_ns()) / 1'000'000;
        if (left_ms <= 0) {
            overran = true;
            break;
        }
        pollfd readable{pipe_fds[0], POLLIN, 0};
        // A timeout or an interrupted wait goes back to the deadline check above.
        if (poll(&readable, 1, static_cast<int>(left_ms)) <= 0) {
            continue;
        }
        const ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        output.text.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipe_fds[0]);
    if (overran) {
        kill(pid, SIGKILL);
    }
    int status = 0;
    // Collects the child after a kill as well, so that it does not remain as a zombie.
    waitpid(pid, &status, 0);
    // Text from a child that was killed or returned non-zero is dropped, even if it had already
    // printed a figure.
    if (overran || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return output;
}

// For "rate 4000.0" and the word "rate", the number starts at 0 + 4 + 1 = 5. std::stod stops at
// the newline after it. A missing word gives nothing.
std::optional<double> value_after(const std::string& text, const std::string& word) {
    const auto at = text.find(word + " ");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    return std::stod(text.substr(at + word.size() + 1));
}

// Milliseconds from spawning the side to its page's load FINISHED.
std::optional<double> measure_load(const std::string& side) {
    auto output = run_self({"load", side});
    if (!output) {
        return std::nullopt;
    }
    auto finished = value_after(output->text, "finished");
    if (!finished) {
        return std::nullopt;
    }
    // Nanoseconds to milliseconds: a finish at 1,350,000,000 and a spawn at 1,000,000,000 give
    // 350.0.
    return (*finished - static_cast<double>(output->spawned_ns)) / 1e6;
}

// The page times its own calls, so the child's start-up is not part of the rate.
std::optional<double> measure_rate(const std::string& side, int calls) {
    auto output = run_self({"round-trip", side, std::to_string(calls)});
    return output ? value_after(output->text, "rate") : std::nullopt;
}

// Sorts its own copy. `values` must not be empty, as the even branch reads the element before the
// middle. For {3, 1, 2, 10} the result is (2 + 3) / 2 = 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Series {
    std::vector<double> tovin;
    std::vector<double> bare;
};

// On success both vectors have grown by `rounds` values. The first failed measurement ends the
// whole series, so a median is not taken over fewer samples than the report states.
template <class Measure>
bool alternate(int rounds, Series& series, Measure measure) {
    for (int round = 0; round < rounds; ++round) {
        // Each side goes first in every other round.
        const bool tovin_first = round % 2 == 0;
        for (const char* side :
             tovin_first ? std::vector{"tovin", "bare"} : std::vector{"bare", "tovin"}) {
            auto value = measure(side);
            if (!value) {
                std::fprintf(stderr, "the %s side failed in round %d\n", side, round + 1);
                return false;
            }
            (std::string(side) == "tovin" ? series.tovin : series.bare).push_back(*value);
        }
    }
    return true;
}

}  // namespace

int run_driver(const DriverOptions& options) {
    // One untimed run of each first: the first GTK program on a fresh display
    // pays for starting the session's services.
    (void)measure_load("bare");
    (void)measure_load("tovin");

    Series load;
    if (!alternate(options.rounds, load, [](const char* side) { return measure_load(side); })) {
        return 1;
    }
    Series rate;
    if (!alternate(options.rounds, rate,
                   [&](const char* side) { return measure_rate(side, options.calls); })) {
        return 1;
    }

    const double load_tovin = median(load.tovin);
    const double load_bare = median(load.bare);
    const double rate_tovin = median(rate.tovin);
    const double rate_bare = median(rate.bare);
    std::printf("start-up to page loaded (median of %d): tovin %.1f ms, bare %.1f ms\n",
                options.rounds, load_tovin, load_bare);
    std::printf("round trips of %d calls (median of %d): tovin %.0f/s, bare %.0f/s\n",
                options.calls, options.rounds, rate_tovin, rate_bare);
    // The two ratios point in opposite directions: 330 ms against 300 ms gives 1.100, which is
    // slower, while a rate ratio of 1.100 is faster.
    std::printf("ratio startup_time tovin/bare %.3f (lower is better)\n", load_tovin / load_bare);
    std::printf("ratio round_trip_rate tovin/bare %.3f (higher is better)\n",
                rate_tovin / rate_bare);
    return 0;
}

}  // namespace startup_bench
