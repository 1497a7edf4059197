// The gateway's output after its address line, as the watcher sees it.
#include <filesystem>

#include "main/shell/loading_status.hpp"
#include "startup_fixture.hpp"

namespace launcher_test {
namespace {

class GatewayOutput : public StartupWorker {
  protected:
    void start_with_gateway(const char* mode) {
        listen_as_service();
        ::setenv("FIXTURE_GATEWAY", mode, 1);
        start();
    }
};

TEST_F(GatewayOutput, UpdateLineEndsTheAppAndTheExitHandlingReapsTheGateway) {
    start_with_gateway("update-later");  // "TOVIN_UPDATE_READY\r\n" 0.5 s after the address
    ASSERT_TRUE(ui_->wait_for_window("main", 10s));
    const pid_t gateway = pid_of("gateway");
    EXPECT_EQ(run_->wait(10s), 0);
    // Killed and reaped by the exit handling, not by the test.
    EXPECT_EQ(fate_of(gateway, 0ms).kind, ChildFate::Reaped);
    EXPECT_FALSE(saw_stdin_eof(gateway));
}

TEST_F(GatewayOutput, UpdateLineBufferedWithTheAddressReachesTheWatcher) {
    start_with_gateway("update-with-address");  // both lines in one write
    EXPECT_EQ(run_->wait(10s), 0);
}

TEST_F(GatewayOutput, WatcherRunsOnAfterAnInvalidAddress) {
    start_with_gateway("invalid-then-update");
    EXPECT_EQ(wait_for_status(), std::vector<std::string>{tovin_desktop::status_script(
                                     "网页网关地址无效：invalid port number")});
    EXPECT_EQ(run_->wait(10s), 0);
}

TEST_F(GatewayOutput, LinesThatAreNotTheUpdateLineChangeNothing) {
    struct Case {
        const char* mode;
        const char* what;
    } cases[] = {
        {"update-before-address", "an update line before the address is only searched"},
        {"bad-line-then-update", "after an unreadable line the watcher has stopped"},
        {"padded-update", "blanks around the update line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start_with_gateway(c.mode);
        ASSERT_TRUE(ui_->wait_for_window("main", 10s));
        EXPECT_FALSE(ui_->wait_until([&] { return ui_->loop_ended(); }, 1500ms));
        const pid_t gateway = pid_of("gateway");
        run_.reset();  // the user quits: the exit handling kills the stored gateway
        EXPECT_EQ(fate_of(gateway, 0ms).kind, ChildFate::Reaped);
        listener_.reset();
        std::filesystem::remove(data_dir_ + "/control.sock");
    }
}

}  // namespace
}  // namespace launcher_test
