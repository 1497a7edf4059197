// bench-url: parses a realistic corpus and prints URLs parsed per second.
//   bench-url [--count N] [--rounds N] [--corpus FILE] [--print-corpus]
// A relative entry parses its base first and then itself against it, which
// is the work `new URL(input, base)` does in a browser or in Node.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "corpus.hpp"
#include "url/url.hpp"

// The corpus is complete before the first clock reading, so generating or reading it is not timed.
int main(int argc, char** argv) {
    std::size_t count = 100000;
    int rounds = 5;
    std::string corpus_file;
    bool print_corpus = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option that lacks its value fails this test and ends at the usage message with code
        // 2.
        if (arg == "--count" && i + 1 < argc) {
            count = std::strtoul(argv[++i], nullptr, 10);
        } else if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else if (arg == "--corpus" && i + 1 < argc) {
            corpus_file = argv[++i];
        } else if (arg == "--print-corpus") {
            print_corpus = true;
        } else {
            std::fprintf(stderr,
                         "usage: bench-url [--count N] [--rounds N] [--corpus FILE] "
                         "[--print-corpus]\n");
            return 2;
        }
    }
    // With --corpus the file decides the number of entries and --count has no effect.
    const auto corpus =
        corpus_file.empty() ? bench_url::make_corpus(count) : bench_url::read_corpus(corpus_file);
    // Prints the "input[TAB base]" form that read_corpus() accepts, so the output can be saved and
    // passed back with --corpus.
    if (print_corpus) {
        for (const auto& entry : corpus) {
            std::printf("%s%s%s\n", entry.input.c_str(), entry.base.empty() ? "" : "\t",
                        entry.base.c_str());
        }
        return 0;
    }
    std::size_t failures = 0;
    // Adding up the lengths of the results keeps the parsing from being optimised away, and gives
    // a total to compare between runs with the same corpus and rounds.
    std::size_t checksum = 0;
    double best = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (const auto& entry : corpus) {
            // A default-constructed std::expected holds a value, so `base` alone cannot tell
            // whether a base was parsed; the test for an empty entry.base below is needed too.
            std::expected<url::Url, url::ParseError> base;
            if (!entry.base.empty()) {
                base = url::parse(entry.base);
            }
            // If the base does not parse, the input is parsed without one.
            const auto parsed =
                url::parse(entry.input, !entry.base.empty() && base ? &*base : nullptr);
            if (parsed) {
                checksum += parsed->href().size();
            } else {
                ++failures;
            }
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        // Counts entries, not parse calls: 100000 entries in 0.05 s are 2,000,000 URLs/s, even
        // where an entry also had its base parsed.
        const double rate = static_cast<double>(corpus.size()) / elapsed.count();
        best = rate > best ? rate : best;
        std::printf("round %d: %.0f URLs/s\n", round + 1, rate);
    }
    // Failures add up over the rounds, so 3 bad entries in 5 rounds give 15 / 5 = 3. The checksum
    // remains the sum of all rounds.
    std::printf("bench-url: %zu URLs, best %.0f URLs/s (failures %zu, checksum %zu)\n",
                corpus.size(), best, failures / static_cast<std::size_t>(rounds > 0 ? rounds : 1),
                checksum);
    return 0;
}
