/*
 * Compresses data with the real Brotli encoder and checks that decompress_brotli restores it, or
 * yields nothing when the stream is damaged, cut short or followed by extra bytes.
 */
#include "manifest/brotli_decode.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> compress(const std::vector<std::uint8_t>& plain) {
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(plain.size()));
    // size goes in as the buffer's capacity and comes back as the number of bytes written, to
    // which the buffer is then cut.
    std::size_t size = out.size();
    EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW,
                                      BROTLI_MODE_GENERIC, plain.size(), plain.data(), &size,
                                      out.data()));
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> sample_text() {
    std::vector<std::uint8_t> plain;
    // The changing numbers keep the text from shrinking to a few bytes, which leaves a stream long
    // enough to cut and damage.
    for (int i = 0; i < 5000; ++i) {
        const std::string line = "line " + std::to_string(i) + " of the sample\n";
        plain.insert(plain.end(), line.begin(), line.end());
    }
    return plain;
}

TEST(DecompressBrotli, GrowsTheBufferFarBeyondTheCompressedLength) {
    const std::vector<std::uint8_t> plain(3 * 1024 * 1024, 'a');
    const std::vector<std::uint8_t> stream = compress(plain);
    // For 3,145,728 bytes of plain text the stream must stay below 3,146 bytes, so a buffer sized
    // as a small multiple of the input would not do.
    ASSERT_LT(stream.size() * 1000, plain.size());
    EXPECT_EQ(manifest::decompress_brotli(stream), plain);
}

TEST(DecompressBrotli, EmptyContentRoundTrips) {
    // Empty content still compresses to a stream of at least one byte, unlike the case without any
    // bytes below, which is an error.
    const std::vector<std::uint8_t> stream = compress({});
    const auto plain = manifest::decompress_brotli(stream);
    ASSERT_TRUE(plain.has_value());
    EXPECT_TRUE(plain->empty());
}

TEST(DecompressBrotli, BadStreamsYieldNothing) {
    const std::vector<std::uint8_t> plain = sample_text();
    const std::vector<std::uint8_t> good = compress(plain);
    // The undamaged stream has to decode first, so that the failures below can be put down to the
    // damage.
    ASSERT_EQ(manifest::decompress_brotli(good), plain);

    std::vector<std::uint8_t> flipped = good;
    for (std::size_t i = 0; i < flipped.size(); i += 7) {
        // Changes every seventh byte, starting with the first, which belongs to the stream's
        // header.
        flipped[i] ^= 0x5a;
    }
    std::vector<std::uint8_t> trailing = good;
    trailing.push_back(0x00);

    const struct {
        const char* name;
        std::vector<std::uint8_t> stream;
    } cases[] = {
        {"no bytes at all", {}},
        {"truncated to half", {good.begin(), good.begin() + good.size() / 2}},
        {"missing its last byte", {good.begin(), good.end() - 1}},
        {"bytes flipped", flipped},
        {"stray byte after the end", trailing},
        {"plain text", {'<', 'h', 't', 'm', 'l', '>'}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(manifest::decompress_brotli(c.stream).has_value()) << c.name;
    }
}

}  // namespace
