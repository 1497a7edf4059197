// Build-time generator: compresses one file with Brotli and writes a C++ header
// holding the compressed stream as a constexpr byte array.
//
//   tovin_compress_asset <input> <output.hpp> <array name>

#include <brotli/encode.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "tovin_compress_asset: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        return fail("usage: tovin_compress_asset <input> <output.hpp> <array name>");
    }
    const std::string input_path = argv[1];
    const std::string output_path = argv[2];
    const std::string name = argv[3];

    std::ifstream input(input_path, std::ios::binary);
    if (!input) {
        return fail("cannot read " + input_path);
    }
    const std::vector<std::uint8_t> plain{std::istreambuf_iterator<char>(input),
                                          std::istreambuf_iterator<char>()};

    // Highest quality: the page is compressed once, at build time.
    std::vector<std::uint8_t> compressed(BrotliEncoderMaxCompressedSize(plain.size()));
    std::size_t compressed_size = compressed.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                               plain.size(), plain.data(), &compressed_size, compressed.data())) {
        return fail("Brotli compression of " + input_path + " failed");
    }
    compressed.resize(compressed_size);

    std::ostringstream out;
    out << "// Generated at build time from " << input_path << "; do not edit.\n"
        << "#pragma once\n\n#include <array>\n#include <cstddef>\n#include <cstdint>\n\n"
        << "namespace manifest::generated {\n\n"
        << "inline constexpr std::size_t " << name << "PlainSize = " << plain.size() << ";\n"
        << "inline constexpr std::array<std::uint8_t, " << compressed.size() << "> " << name
        << " = {";
    for (std::size_t i = 0; i < compressed.size(); ++i) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02x,", compressed[i]);
        out << (i % 12 == 0 ? "\n    " : " ") << byte;
    }
    out << "\n};\n\n}  // namespace manifest::generated\n";

    std::ofstream output(output_path, std::ios::binary | std::ios::trunc);
    output << out.str();
    if (!output.flush()) {
        return fail("cannot write " + output_path);
    }
    return 0;
}
