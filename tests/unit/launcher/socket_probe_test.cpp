/*
 * Checks that socket_answers is true only while something listens on the path, using real Unix
 * sockets in a temporary folder. The listener's scope decides how long the path answers.
 */
#include "main/launcher/socket_probe.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>

#include "platform/process/fd.hpp"
#include "test_support.hpp"

namespace tovin_desktop {
namespace {

platform::Fd listen_on(const std::string& path) {
    platform::Fd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    EXPECT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(listener.get(), 4), 0);
    return listener;
}

TEST(SocketAnswers, OnlyAListeningSocketAnswers) {
    launcher_test::TempDir tmp;
    EXPECT_FALSE(socket_answers(tmp / "control.sock"));  // no such file
    {
        // Closing the listener at the end of this block does not unlink its path, so the socket
        // file stays behind for the next check.
        platform::Fd listener = listen_on(tmp / "control.sock");
        EXPECT_TRUE(socket_answers(tmp / "control.sock"));
    }
    EXPECT_FALSE(socket_answers(tmp / "control.sock"));  // stale file: refused
    EXPECT_FALSE(socket_answers(tmp.write("plain-file")));
    EXPECT_FALSE(socket_answers(tmp / std::string(200, 'x')));  // too long for an address
    // The explicit length 14 keeps the embedded NUL: 12 characters, the NUL and an x.
    EXPECT_FALSE(socket_answers(std::string("control.sock\0x", 14)));
}

}  // namespace
}  // namespace tovin_desktop
