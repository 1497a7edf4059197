/*
 * Checks the error side of the URL parser: the fixed message of each error kind, and the refusal
 * of input whose length doesn't fit in 32 bits.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <limits>

#include "expect_url.hpp"

namespace {

using url::ParseErrorKind;

TEST(Failure, EveryKindHasItsText) {
    // The escaped bytes in the message about setting a host are a typographic apostrophe in UTF-8;
    // a plain ' would not compare equal.
    const std::pair<ParseErrorKind, std::string_view> cases[] = {
        {ParseErrorKind::EmptyHost, "empty host"},
        {ParseErrorKind::IdnaError, "invalid international domain name"},
        {ParseErrorKind::InvalidPort, "invalid port number"},
        {ParseErrorKind::InvalidIpv4Address, "invalid IPv4 address"},
        {ParseErrorKind::InvalidIpv6Address, "invalid IPv6 address"},
        {ParseErrorKind::InvalidDomainCharacter, "invalid domain character"},
        {ParseErrorKind::RelativeUrlWithoutBase, "relative URL without a base"},
        {ParseErrorKind::RelativeUrlWithCannotBeABaseBase,
         "relative URL with a cannot-be-a-base base"},
        {ParseErrorKind::SetHostOnCannotBeABaseUrl,
         "a cannot-be-a-base URL doesn\xE2\x80\x99t have a host to set"},
        {ParseErrorKind::Overflow, "URLs more than 4 GB are not supported"},
    };
    for (const auto& [kind, text] : cases) {
        EXPECT_EQ(url::ParseError{kind}.text(), text);
    }
}

// Input over 4 GiB is refused before any of it is read; the mapping is never
// touched, so it costs no memory.
TEST(Failure, InputOverFourGigabytesIsRefused) {
    // 4,294,967,295 + 1 is the smallest length that 32 bits can't hold. The conversion to size_t
    // comes first, since a 32-bit sum would wrap to 0.
    const std::size_t size = std::size_t{std::numeric_limits<std::uint32_t>::max()} + 1;
    void* pages =
        mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    const auto parsed = url::parse(std::string_view(static_cast<const char*>(pages), size));
    // Unmapped before the assertions, because a failing ASSERT returns from the test at once.
    munmap(pages, size);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().kind, ParseErrorKind::Overflow);
}

}  // namespace
