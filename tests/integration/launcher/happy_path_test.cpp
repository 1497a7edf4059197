// The whole start-up with the sample package, and the commands both Python
// children are started with.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "main/launcher/socket_probe.hpp"
#include "startup_fixture.hpp"

namespace launcher_test {
namespace {

// Sends one plain HTTP GET to 127.0.0.1:`port`; answers the response's first line.
std::string http_get(int port, const std::string& path) {
    platform::Fd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port and address go into the structure in network byte order, so both pass through a
    // host-to-network conversion.
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return "connect failed";
    }
    // An HTTP/1.0 request without keep-alive has the server close the connection after its answer.
    // The read loop below relies on that close to end.
    const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    EXPECT_EQ(::write(socket.get(), request.data(), request.size()),
              static_cast<ssize_t>(request.size()));
    std::string response;
    char buffer[4096];
    ssize_t count;
    // One read may return just part of the response. The loop stops at 0 (connection closed) or -1
    // (error) and keeps whatever had arrived by then.
    while ((count = ::read(socket.get(), buffer, sizeof buffer)) > 0) {
        response.append(buffer, static_cast<std::size_t>(count));
    }
    // "HTTP/1.0 200 OK\r\nServer: x" gives "HTTP/1.0 200 OK". Without a line end, find() answers
    // npos and the whole text is returned, so an empty response gives "".
    return response.substr(0, response.find("\r\n"));
}

TEST_F(StartupWorker, SamplePackageOpensTheWorkbenchAndQuitsOnUpdate) {
    // Has to be set before start(), which copies timings_ into the worker thread.
    timings_.service_deadline = 20s;  // real interpreters on a busy machine
    start();
    ASSERT_TRUE(ui_->wait_for_window("main", 30s))
        << testing::PrintToString(ui_->scripts("loading"));
    EXPECT_TRUE(ui_->scripts("loading").empty());
    // "loading" may still be open at the moment "main" appears, so its closing is waited for, not
    // checked once.
    EXPECT_TRUE(ui_->wait_until([&] { return !ui_->has_window("loading"); }));

    const std::string address = ui_->window("main")->url.location;
    ASSERT_TRUE(address.starts_with("http://127.0.0.1:")) << address;
    const int port = std::stoi(address.substr(17));
    EXPECT_GT(port, 0);
    // Rebuilding the address from the parsed number shows that nothing but the port and one slash
    // follows the host.
    EXPECT_EQ(address, "http://127.0.0.1:" + std::to_string(port) + "/");
    EXPECT_EQ(http_get(port, "/"), "HTTP/1.0 200 OK");

    const pid_t service = pid_of("service");
    const pid_t gateway = pid_of("gateway");
    EXPECT_TRUE(tovin_desktop::socket_answers(data_dir_ + "/control.sock"));
    // A timeout of 0 ms makes fate_of() look exactly once, without waiting.
    EXPECT_EQ(fate_of(gateway, 0ms).kind, ChildFate::Running);

    // The gateway announces an update: the application quits with 0, the exit
    // handling kills and reaps the gateway, and the service lives on.
    EXPECT_EQ(http_get(port, "/__test__/update-ready"), "HTTP/1.0 200 OK");
    // The exit code has to be in before the gateway is looked at: the single look that follows
    // expects it to be reaped already.
    EXPECT_EQ(run_->wait(10s), 0);
    EXPECT_EQ(fate_of(gateway, 0ms).kind, ChildFate::Reaped);
    // The 200 ms give the service time to end, should the quit have brought it down as well.
    EXPECT_EQ(fate_of(service, 200ms).kind, ChildFate::Running);
    EXPECT_TRUE(tovin_desktop::socket_answers(data_dir_ + "/control.sock"));
}

TEST_F(StartupWorker, BothChildrenGetTheirArgumentsEnvironmentAndStreams) {
    std::filesystem::create_directories(data_dir_);
    ::setenv("FIXTURE_SERVICE", "answer-once", 1);
    ::setenv("FIXTURE_GATEWAY", "address", 1);
    ::setenv("PATH", "/usr/bin:/bin", 1);
    // The demo flag is what puts "--demo" into both argument lists below.
    start(/*demo=*/true);
    ASSERT_TRUE(ui_->wait_for_window("main", 10s));

    using Args = std::vector<std::string>;
    const auto service = records("service");
    const auto gateway = records("gateway");
    ASSERT_EQ(service.size(), 1u);
    ASSERT_EQ(gateway.size(), 1u);
    const Args service_args = service[0]["argv"].get<Args>();
    const Args gateway_args = gateway[0]["argv"].get<Args>();
    // The first element, the program itself, is left out, so only the arguments passed to it are
    // compared.
    EXPECT_EQ(Args(service_args.begin() + 1, service_args.end()),
              (Args{"-m", "tovin.cli", "--demo", "serve"}));
    EXPECT_EQ(Args(gateway_args.begin() + 1, gateway_args.end()),
              (Args{"-m", "tovin.web", "--demo", "--port", "0", "--no-open", "--exit-with-stdin"}));

    // The link text names what the descriptor is open on, such as a terminal or a numbered pipe.
    // The same text in a child's record shows that it inherited this process's stderr.
    const std::string own_stderr = std::filesystem::read_symlink("/proc/self/fd/2").string();
    for (const auto& record : {service[0], gateway[0]}) {
        const auto& env = record["env"];
        EXPECT_EQ(record["cwd"], resources_);
        EXPECT_EQ(env["PYTHONPATH"], resources_);
        EXPECT_EQ(env["PYTHONDONTWRITEBYTECODE"], "1");
        EXPECT_EQ(env["PYTHONNOUSERSITE"], "1");
        const std::string home = tmp_.path();
        // Four folders go in front of the inherited PATH, which the test fixed above so that the
        // whole value can be compared. With the temporary folder at /tmp/x, the value starts with
        // /tmp/x/home/go/bin.
        EXPECT_EQ(env["PATH"],
                  home + "/home/go/bin:" + home +
                      "/home/.local/bin:/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin");
        EXPECT_EQ(env["TOVIN_DATA"], data_dir_);
        EXPECT_EQ(env["HOME"], home + "/home");
        EXPECT_EQ(record["stdio"][2], own_stderr);
    }
    EXPECT_EQ(service[0]["stdio"][0], "/dev/null");
    EXPECT_EQ(service[0]["stdio"][1], "/dev/null");
    // A pipe's link reads like "pipe:[12345]". The number differs on each run, so only the prefix
    // is compared.
    EXPECT_TRUE(gateway[0]["stdio"][0].get<std::string>().starts_with("pipe:"));
    EXPECT_TRUE(gateway[0]["stdio"][1].get<std::string>().starts_with("pipe:"));
}

}  // namespace
}  // namespace launcher_test
