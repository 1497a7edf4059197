/*
 * Turns a status text into a single assignment statement and queues it for the loading page. The
 * literal is built first and put behind a fixed prefix, so the text reaches the page as data, not
 * as script.
 */
#include "main/shell/loading_status.hpp"

namespace tovin_desktop {

namespace {
constexpr std::string_view kStatusPrefix =
    "(document.getElementById('state') || document.body).textContent = ";
}

std::string status_literal(std::string_view text) {
    std::string literal;
    // Room for the text and its two quotes; each escape can make the string grow past this.
    literal.reserve(text.size() + 2);
    literal.push_back('"');
    // Bytes of multi-byte UTF-8 sequences are all >= 0x80, so a byte-wise walk
    // sees exactly the ASCII characters and copies the rest unchanged.
    for (const char c : text) {
        switch (c) {
            case '"':
                literal.append("\\\"");
                break;
            case '\\':
                literal.append("\\\\");
                break;
            case '\n':
                literal.append("\\n");
                break;
            case '<':
                literal.append("\\u003c");
                break;
            default:
                // Without the cast, a signed char holding 0xE5 would be negative and count as
                // below 0x20, turning UTF-8 text into spaces. A tab, 0x09, does become one.
                if (static_cast<unsigned char>(c) < 0x20) {
                    literal.push_back(' ');
                } else {
                    literal.push_back(c);
                }
        }
    }
    literal.push_back('"');
    return literal;
}

std::string status_script(std::string_view text) {
    std::string script(kStatusPrefix);
    script.append(status_literal(text));
    return script;
}

void set_loading_status(const framework::Window& loading, std::string_view text) {
    (void)loading.eval(status_script(text));
}

}  // namespace tovin_desktop
