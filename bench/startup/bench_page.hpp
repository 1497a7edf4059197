// The pages both sides of the benchmark load, and how a side reports.
#pragma once

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace startup_bench {

// A small page with some Chinese text, as the loading page has.
inline std::string load_page() {
    return "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
           "<title>Tovin</title><style>body{display:flex;align-items:center;"
           "justify-content:center;font-family:sans-serif}</style></head>"
           "<body><p id=\"state\">正在启动 Tovin…</p></body></html>";
}

// `calls` sequential calls through `call_expression(command)` answered at
// once, then one call of "done" with the elapsed milliseconds as `ms`.
inline std::string round_trip_page(const std::string& call_prefix, int calls) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script>"
           "window.addEventListener('load', async () => {"
           "  const started = performance.now();"
           "  for (let i = 0; i < " +
           std::to_string(calls) + "; i++) { await " + call_prefix +
           "('ping', {}); }"
           "  " +
           call_prefix +
           "('done', { ms: performance.now() - started });"
           "});</script></head><body></body></html>";
}

inline std::int64_t monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// What a side prints for the driver: "finished <monotonic ns>" once the page
// has loaded, or "rate <calls per second>".
inline void print_finished() {
    std::printf("finished %lld\n", static_cast<long long>(monotonic_ns()));
    std::fflush(stdout);
}
inline void print_rate(int calls, double ms) {
    std::printf("rate %.1f\n", ms > 0 ? calls * 1000.0 / ms : 0.0);
    std::fflush(stdout);
}

}  // namespace startup_bench
