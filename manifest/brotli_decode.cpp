/*
 * Runs the streaming Brotli decoder over input that is complete from the start, enlarging the
 * output buffer until the stream ends. As no further input can follow, a request for more counts
 * as failure, just like a decoding error.
 */
#include "manifest/brotli_decode.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace manifest {

namespace {

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> decompress_brotli(std::span<const std::uint8_t> stream) {
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) {
        return std::nullopt;
    }

    std::vector<std::uint8_t> out(stream.size());
    std::size_t available_in = stream.size();
    const std::uint8_t* next_in = stream.data();
    std::size_t written = 0;
    for (;;) {
        if (written == out.size()) {
            // The minimum matters for small buffers: 0 would stay 0 when doubled, and 100 becomes
            // 256 rather than 200. A 1000-byte stream gets room for 1000, then 2000, then 4000
            // bytes.
            out.resize(std::max<std::size_t>(out.size() * 2, 256));
        }
        std::size_t available_out = out.size() - written;
        // Taken anew in each round, because the resize may have moved the buffer.
        std::uint8_t* next_out = out.data() + written;
        const BrotliDecoderResult result = BrotliDecoderDecompressStream(
            decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        written = out.size() - available_out;
        switch (result) {
            case BROTLI_DECODER_RESULT_SUCCESS:
                // Bytes after the end of the stream mean the data is not one stream.
                if (available_in != 0) {
                    return std::nullopt;
                }
                out.resize(written);
                return out;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                // The decoder has advanced available_in and next_in, so the next round resumes
                // where this one stopped.
                continue;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // truncated: all input is given
            case BROTLI_DECODER_RESULT_ERROR:
                return std::nullopt;
        }
    }
}

}  // namespace manifest
