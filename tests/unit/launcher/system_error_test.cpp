/*
 * Checks that a system error reads as the C library's description followed by its number, with the
 * numbers Linux uses.
 */
#include "platform/process/system_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace platform {
namespace {

TEST(SystemError, DescriptionThenTheNumber) {
    struct Case {
        int code;
        std::string text;
    } cases[] = {
        {ENOENT, "No such file or directory (os error 2)"},
        {EACCES, "Permission denied (os error 13)"},
        {EAGAIN, "Resource temporarily unavailable (os error 11)"},
        {ECONNREFUSED, "Connection refused (os error 111)"},
        {99999, "Unknown error 99999 (os error 99999)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SystemError{c.code}.text(), c.text);
    }
    // last_system_error takes its code from errno, so errno is set directly before the call.
    errno = ENOTDIR;
    EXPECT_EQ(last_system_error(), SystemError{ENOTDIR});
}

}  // namespace
}  // namespace platform
