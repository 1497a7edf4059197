// A deterministic corpus of realistic URLs for the parser benchmark.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bench_url {

struct Entry {
    std::string input;
    std::string base;  // empty: parse as an absolute URL
};

// The same `count` entries on every run: mostly http(s) addresses with paths,
// queries and fragments, some credentials, IP addresses, international
// domains, opaque-path schemes, file URLs, and relative references.
std::vector<Entry> make_corpus(std::size_t count);

// Reads "input[TAB base]" lines.
std::vector<Entry> read_corpus(const std::string& path);

}  // namespace bench_url
