#include "framework/scheme.hpp"

#include <gtest/gtest.h>

#include "framework/detail/mime_type.hpp"

namespace {

TEST(AppUrl, ResolvesUnderTheAssetScheme) {
    EXPECT_EQ(framework::resolve_app_url("index.html"), "tovin://localhost/index.html");
    // A leading slash is absorbed, so both spellings give the same address without a double slash.
    EXPECT_EQ(framework::resolve_app_url("/index.html"), "tovin://localhost/index.html");
    EXPECT_EQ(framework::resolve_app_url("a/b.css"), "tovin://localhost/a/b.css");
    EXPECT_EQ(framework::resolve_app_url(""), "tovin://localhost/");
}

TEST(MimeType, ByExtension) {
    // Extensions match without regard to case. In "/dir.v2/file" the dot belongs to a folder, so
    // the file counts as having no extension and gets the octet-stream default.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/index.html", "text/html"},
        {"/INDEX.HTM", "text/html"},
        {"/app.js", "text/javascript"},
        {"/style.css", "text/css"},
        {"/icon.svg", "image/svg+xml"},
        {"/data.json", "application/json"},
        {"/dir.v2/file", "application/octet-stream"},
        {"/no-extension", "application/octet-stream"},
    };
    for (const auto& [path, type] : cases) {
        EXPECT_EQ(framework::detail::mime_type_for(path), type) << path;
    }
}

}  // namespace
