// Build-time generator: decodes the bundle icon to raw RGBA pixels and writes a
// C++ source that embeds them with .incbin, so the pixels sit in the
// executable's read-only data without a multi-megabyte array literal.
//
//   tovin_decode_icon <icon.png> <output.rgba> <output.cpp>

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kSide = 1024;
constexpr const char* kSymbol = "tovin_window_icon_rgba";

int fail(const std::string& message) {
    std::fprintf(stderr, "tovin_decode_icon: %s\n", message.c_str());
    return 1;
}

// The assembler reads the path inside double quotes; keep it literal.
bool quotable(const std::string& path) {
    return path.find_first_of("\"\\\n") == std::string::npos;
}

std::string embedding_source(const std::string& raw_path, std::size_t size) {
    std::ostringstream out;
    out << "// Generated at build time from the bundle icon; do not edit.\n"
        << "// " << size << " bytes of straight-alpha RGBA, rows from the top.\n"
        << "#if defined(__APPLE__)\n"
        << "asm(\".section __TEXT,__const\\n\"\n"
        << "    \".p2align 4\\n\"\n"
        << "    \".globl _" << kSymbol << "\\n\"\n"
        << "    \"_" << kSymbol << ":\\n\"\n"
        << "    \".incbin \\\"" << raw_path << "\\\"\\n\"\n"
        << "    \".text\\n\");\n"
        << "#else\n"
        << "asm(\".pushsection .rodata." << kSymbol << ",\\\"a\\\",@progbits\\n\"\n"
        << "    \".balign 16\\n\"\n"
        << "    \".globl " << kSymbol << "\\n\"\n"
        << "    \".type " << kSymbol << ", @object\\n\"\n"
        << "    \"" << kSymbol << ":\\n\"\n"
        << "    \".incbin \\\"" << raw_path << "\\\"\\n\"\n"
        << "    \".size " << kSymbol << ", . - " << kSymbol << "\\n\"\n"
        << "    \".popsection\\n\");\n"
        << "#endif\n";
    return out.str();
}

bool write_file(const std::string& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        return fail("usage: tovin_decode_icon <icon.png> <output.rgba> <output.cpp>");
    }
    const std::string png_path = argv[1];
    const std::string raw_path = argv[2];
    const std::string source_path = argv[3];
    if (!quotable(raw_path)) {
        return fail("output path must not contain quotes, backslashes or line breaks: " + raw_path);
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, png_path.c_str())) {
        return fail("cannot decode " + png_path + ": " + image.message);
    }
    if (image.width != kSide || image.height != kSide) {
        png_image_free(&image);
        return fail(png_path + " is " + std::to_string(image.width) + " x " +
                    std::to_string(image.height) + " pixels; the window icon must be 1024 x 1024");
    }
    image.format = PNG_FORMAT_RGBA;  // 8 bits a channel, straight alpha
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        const std::string message = image.message;
        png_image_free(&image);
        return fail("cannot decode " + png_path + ": " + message);
    }

    if (!write_file(raw_path, pixels.data(), pixels.size())) {
        return fail("cannot write " + raw_path);
    }
    const std::string source = embedding_source(raw_path, pixels.size());
    if (!write_file(source_path, source.data(), source.size())) {
        return fail("cannot write " + source_path);
    }
    return 0;
}
