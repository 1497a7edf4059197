/*
 * Checks the embedded asset table from two sides. The table from build_asset_table must hold the
 * loading page exactly as its source file has it, compressed, under one path that is matched byte
 * for byte. Tables built by hand from small constant arrays then cover what the real one does not
 * contain: content security hashes and a damaged stream.
 */
#include "manifest/asset_table.hpp"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "manifest/brotli_decode.hpp"

namespace {

std::string as_text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each line is returned without its line feed. For "a\nb\n" the loop yields a and b and leaves
    // start at 4, the text's size; text after the last feed is not returned and fails the check
    // below.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "text after the last line feed";
    return lines;
}

TEST(LoadingPage, IsServedAsTheExactBytesOfTheSourcePage) {
    const auto page = manifest::build_asset_table().get_asset("/index.html");
    ASSERT_TRUE(page.has_value());
    // The expected bytes are read from the source page at run time, in binary mode so that nothing
    // is translated. Only the size of 444 is fixed here, so editing the page means changing that
    // number too.
    std::ifstream source(TOVIN_TEST_LOADING_PAGE, std::ios::binary);
    const std::vector<std::uint8_t> expected{std::istreambuf_iterator<char>(source),
                                             std::istreambuf_iterator<char>()};
    EXPECT_EQ(*page, expected);
    EXPECT_EQ(page->size(), 444u);
    EXPECT_EQ(page->back(), '\n');
}

TEST(LoadingPage, HasThirteenLinesWithTheStatusLineTitleAndLanguage) {
    const std::string page = as_text(*manifest::build_asset_table().get_asset("/index.html"));
    EXPECT_EQ(page.find('\r'), std::string::npos);
    // These three bytes are the UTF-8 byte order mark, which must not precede the doctype.
    EXPECT_NE(page.substr(0, 3), "\xEF\xBB\xBF");

    const std::vector<std::string> lines = split_lines(page);
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], "<!doctype html>");
    EXPECT_EQ(lines[1], "<html lang=\"zh-CN\">");
    EXPECT_EQ(lines[4], "<title>Tovin</title>");
    EXPECT_EQ(lines[11], "<body><p id=\"state\">正在启动本地服务…</p></body>");
    EXPECT_EQ(lines[12], "</html>");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool indented = i >= 6 && i <= 8;
        EXPECT_EQ(lines[i].starts_with("  ") && lines[i][2] != ' ', indented) << "line " << i + 1;
        // The check above is also false for a line with one space or with three, so the remaining
        // lines are tested separately for having none.
        if (!indented) {
            EXPECT_FALSE(lines[i].starts_with(' ')) << "line " << i + 1;
        }
    }
    EXPECT_TRUE(lines[8].ends_with("} }"));
}

TEST(AssetTable, MatchesPathsByteForByteOnly) {
    const manifest::AssetTable table = manifest::build_asset_table();
    for (std::string_view path :
         {"index.html", "/INDEX.HTML", "/Index.html", "/index.htm", "/index.html/", "//index.html",
          "/./index.html", "/index.html ", "/index.html?x", "", "/"}) {
        EXPECT_FALSE(table.get_asset(path).has_value()) << "path \"" << path << "\"";
    }
    // The length 12 takes in the NUL after the 11 characters of the path. A lookup that stopped at
    // the NUL would wrongly find the page.
    EXPECT_FALSE(table.get_asset(std::string_view("/index.html\0", 12)).has_value());
}

TEST(AssetTable, ListsTheOneCompressedEntry) {
    const manifest::AssetTable table = manifest::build_asset_table();
    const auto entries = table.list_assets();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, "/index.html");
    EXPECT_LT(entries[0].second.size(), 444u);
    // The listed bytes are the compressed stream, while get_asset returns the decoded page, so
    // decoding the one must give the other.
    EXPECT_EQ(manifest::decompress_brotli(entries[0].second), table.get_asset("/index.html"));
}

TEST(AssetTable, LoadingPageHasNoContentSecurityHashes) {
    const manifest::AssetTable table = manifest::build_asset_table();
    EXPECT_TRUE(table.asset_csp_hashes("/index.html").empty());
    EXPECT_TRUE(table.asset_csp_hashes("/other.html").empty());
}

TEST(AssetTable, YieldsGlobalHashesThenThoseOfTheExactPage) {
    static constexpr std::array<manifest::CspHashRecord, 1> global = {{{"sha256", "global"}}};
    static constexpr std::array<manifest::CspHashRecord, 2> page = {
        {{"sha256", "page-a"}, {"sha384", "page-b"}}};
    static constexpr std::array<manifest::PageCspHashes, 1> pages = {{{"/index.html", page}}};
    // The arguments are the entries, the hashes for every page and the hashes by page. No entry is
    // needed, because the hashes are looked up without the page being present.
    const manifest::AssetTable table({}, global, pages);

    const auto hashes = table.asset_csp_hashes("/index.html");
    // One global hash plus two for the page make three, with the global one first.
    ASSERT_EQ(hashes.size(), 3u);
    EXPECT_EQ(hashes[0].value, "global");
    EXPECT_EQ(hashes[1].value, "page-a");
    EXPECT_EQ(hashes[2].algorithm, "sha384");

    // A path that differs only in case gets no page hashes but still gets the global one.
    const auto elsewhere = table.asset_csp_hashes("/INDEX.html");
    ASSERT_EQ(elsewhere.size(), 1u);
    EXPECT_EQ(elsewhere[0].value, "global");
}

TEST(AssetTable, EntryWithACorruptStreamYieldsNothing) {
    static constexpr std::array<std::uint8_t, 4> garbage = {0xff, 0xff, 0xff, 0xff};
    static constexpr std::array<manifest::AssetEntry, 1> entries = {{{"/broken.html", garbage}}};
    const manifest::AssetTable table(entries, {}, {});
    // The path does match here; it is the decoding that fails, and the caller sees the same empty
    // result as for an unknown path.
    EXPECT_FALSE(table.get_asset("/broken.html").has_value());
}

}  // namespace
