// Each way the start-up worker can fail before the workbench opens: the one
// text on the loading page, shown only after the pause, and what became of
// the two children.
#include <filesystem>

#include "main/shell/loading_status.hpp"
#include "startup_fixture.hpp"

namespace launcher_test {
namespace {

enum class GatewayFate { NeverStarted, Killed, Released };

struct FailureRow {
    const char* name;
    const char* service_mode;  // nullptr: a service already answers
    const char* gateway_mode;
    bool missing_interpreter;
    std::string text;  // "{tmp}" stands for the test's temporary folder
    GatewayFate gateway;
};

void PrintTo(const FailureRow& row, std::ostream* out) {
    *out << row.name;
}

class StartupFailure : public StartupWorker, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(StartupFailure, ShowsItsTextAfterThePause) {
    const FailureRow& row = GetParam();
    if (row.service_mode) {
        ::setenv("FIXTURE_SERVICE", row.service_mode, 1);
    } else {
        listen_as_service();
    }
    ::setenv("FIXTURE_GATEWAY", row.gateway_mode, 1);
    if (row.missing_interpreter) {
        ::setenv("TOVIN_PYTHON", (tmp_ / "no-such-python").c_str(), 1);
    }
    std::string text = row.text;
    if (auto at = text.find("{tmp}"); at != std::string::npos) {
        text.replace(at, 5, tmp_.path());
    }

    start();
    const auto scripts = wait_for_status();
    const auto shown_after = since_start();
    EXPECT_EQ(scripts, std::vector<std::string>{tovin_desktop::status_script(text)});
    EXPECT_GE(shown_after, timings_.error_pause - 20ms);
    // The worker ends: no workbench, the loading window stays, the app runs on.
    EXPECT_FALSE(ui_->has_window("main"));
    EXPECT_TRUE(ui_->has_window("loading"));
    EXPECT_FALSE(ui_->loop_ended());

    const pid_t gateway = pid_of("gateway");
    switch (row.gateway) {
        case GatewayFate::NeverStarted:
            EXPECT_EQ(gateway, -1);
            break;
        case GatewayFate::Killed: {
            // Killed but left for someone else to reap.
            const ChildFate fate = fate_of(gateway);
            EXPECT_EQ(fate.kind, ChildFate::Ended);
            EXPECT_EQ(fate.status, "signal: 9 (SIGKILL)");
            break;
        }
        case GatewayFate::Released: {
            // Not killed: it finds its input closed and ends by itself.
            const ChildFate fate = fate_of(gateway);
            EXPECT_EQ(fate.kind, ChildFate::Ended);
            EXPECT_EQ(fate.status, "exit status: 0");
            EXPECT_TRUE(saw_stdin_eof(gateway));
            break;
        }
    }
    if (row.service_mode) {
        // The application never creates the data folder.
        EXPECT_FALSE(std::filesystem::exists(data_dir_));
    }
}

const std::string kServiceFailed = "本地服务启动失败（";
const std::string kServiceHint = "），请在终端运行 tovin serve 查看原因";
const std::string kNoAddress = "网页网关已退出，没有给出地址";

INSTANTIATE_TEST_SUITE_P(
    Rows, StartupFailure,
    ::testing::Values(
        FailureRow{"ServiceExits2", "exit2", "address", false,
                   kServiceFailed + "exit status: 2" + kServiceHint, GatewayFate::NeverStarted},
        FailureRow{"ServiceKilled", "sigkill", "address", false,
                   kServiceFailed + "signal: 9 (SIGKILL)" + kServiceHint,
                   GatewayFate::NeverStarted},
        FailureRow{
            "ServiceInterpreterMissing", "exit2", "address", true,
            "无法启动本地服务（{tmp}/no-such-python）：No such file or directory (os error 2)",
            GatewayFate::NeverStarted},
        FailureRow{"GatewayInterpreterMissing", nullptr, "address", true,
                   "无法启动网页网关：No such file or directory (os error 2)",
                   GatewayFate::NeverStarted},
        FailureRow{"GatewayEndsOutputWithoutAddress", nullptr, "no-address-stay", false, kNoAddress,
                   GatewayFate::Killed},
        FailureRow{"GatewayPrintsInvalidUtf8First", nullptr, "invalid-utf8", false, kNoAddress,
                   GatewayFate::Killed},
        FailureRow{"GatewayAddressWithWordsAfterThePort", nullptr, "words-after-port", false,
                   "网页网关地址无效：invalid port number", GatewayFate::Released}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace launcher_test
