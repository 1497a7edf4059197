// Decompression of the embedded pages' Brotli (RFC 7932) streams.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace manifest {

// Decompresses one whole Brotli stream into a fresh buffer whose first capacity
// is the compressed length, growing as needed. Nothing when the stream is
// corrupt, truncated or followed by stray bytes. Safe from any thread.
std::optional<std::vector<std::uint8_t>> decompress_brotli(std::span<const std::uint8_t> stream);

}  // namespace manifest
