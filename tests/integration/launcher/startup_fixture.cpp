/*
 * Runs the start-up worker inside an application with a recording backend and reports what its
 * child processes did. The constructor prepares the environment and a bundle in a temporary
 * folder; a test may then adjust variables or timings_ before start() builds the application and
 * launches the worker from the setup step. The children leave JSON files in the record folder,
 * from which records() and pid_of() find them, while fate_of() asks the system about a process id.
 * On the way out the application is ended first, and only then are the children it left behind.
 */
#include "startup_fixture.hpp"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include "framework/app.hpp"
#include "framework/recording/test_context.hpp"
#include "main/launcher/executable_path.hpp"
#include "main/launcher/startup_worker.hpp"
#include "main/shell/gateway.hpp"
#include "main/shell/loading_window.hpp"
#include "platform/process/exit_status.hpp"
#include "platform/thread/spawn_thread.hpp"

namespace launcher_test {

namespace fs = std::filesystem;

// Members are initialised in the order of their declaration, so tmp_ exists before the variables
// that point into it. A nullopt leaves a variable unset, which keeps values from the caller's
// environment out of the test. PATH is set to its present value merely so that it is restored
// later.
StartupWorker::StartupWorker()
    : home_("HOME", tmp_ / "home"),
      config_("XDG_CONFIG_HOME", tmp_ / "config"),
      data_("TOVIN_DATA", tmp_ / "data"),
      python_("TOVIN_PYTHON", TOVIN_TEST_FIXTURES "/fake_python"),
      record_("FIXTURE_RECORD", tmp_ / "record"),
      service_mode_("FIXTURE_SERVICE", std::nullopt),
      gateway_mode_("FIXTURE_GATEWAY", std::nullopt),
      path_("PATH", ::getenv("PATH") ? std::optional<std::string>(::getenv("PATH")) : std::nullopt),
      python_path_("PYTHONPATH", std::nullopt),
      data_dir_(tmp_ / "data") {
    tmp_.mkdir("home");
    tmp_.mkdir("record");
    // A bundle whose Resources hold the sample package.
    tmp_.mkdir("Tovin.app/Contents/MacOS");
    tmp_.mkdir("Tovin.app/Contents/Resources");
    // The link makes the sample package appear as Resources/tovin without copying it.
    fs::create_directory_symlink(TOVIN_TEST_SAMPLE, tmp_ / "Tovin.app/Contents/Resources/tovin");
    // canonical() needs an existing path, so it comes after the folders are made. The children
    // report their working folder in resolved form, and tests compare it with this string exactly.
    resources_ = fs::canonical(tmp_ / "Tovin.app/Contents/Resources").string();
    tovin_desktop::set_executable_path_for_testing(tmp_ / "Tovin.app/Contents/MacOS/tovin-desktop");
}

StartupWorker::~StartupWorker() {
    run_.reset();  // ends the loop: the exit handling kills a stored gateway
    // Whatever the application released (or left running) is this test's to
    // end. Only a child that is still unreaped is signalled, so the id cannot
    // belong to anyone else yet.
    for (const char* role : {"service", "gateway"}) {
        // The record files can still be read here, because tmp_ is destroyed only after this body
        // has run.
        for (const auto& entry : records(role)) {
            const pid_t pid = entry["pid"].get<pid_t>();
            int status = 0;
            // 0 means the child still runs and has to be killed. The child's own id means it had
            // ended and this call has reaped it; -1 means the application reaped it earlier.
            if (::waitpid(pid, &status, WNOHANG) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
            }
        }
    }
    // The override is global to the process, so it would otherwise reach the next test.
    tovin_desktop::set_executable_path_for_testing(std::nullopt);
}

void StartupWorker::start(bool demo) {
    auto backend = std::make_unique<framework::recording::RecordingBackend>();
    // The pointer is taken before build() receives ownership of the backend. It is borrowed, and
    // each start() replaces it.
    ui_ = backend.get();
    framework::Builder builder;
    builder.manage<tovin_desktop::Gateway>();
    builder.setup([this, demo](const framework::AppHandle& app) -> framework::Result<void> {
        auto loading = tovin_desktop::open_loading_window(app, demo);
        if (!loading) {
            return std::unexpected(loading.error());
        }
        // Taken just before the thread is created, so since_start() leaves out the building of the
        // application and the opening of "loading".
        started_ = std::chrono::steady_clock::now();
        // The thread is detached and may run on after this callback has returned, so it captures
        // copies and neither `this` nor a reference.
        auto worker = platform::spawn_detached_thread(
            platform::kDefaultStack,
            [app = framework::AppHandle(app), loading = *loading, demo, timings = timings_] {
                tovin_desktop::start_backend_and_open_main(app, loading, demo, timings);
            });
        // An ASSERT would not compile here, since it returns nothing from a lambda that must
        // return a Result.
        EXPECT_TRUE(worker.has_value());
        return {};
    });
    auto context = framework::recording::make_test_context(framework::recording::app_manifest(
        {"notification_status", "notification_request", "notification_post",
         "notification_take_target", "notification_set_preference"}));
    auto app = builder.build(std::move(context), std::move(backend));
    // A failed ASSERT leaves only start(), not the test that called it.
    ASSERT_TRUE(app.has_value()) << app.error().message;
    // Passing stop_gateway_on_exit is what makes the end of the run kill and reap a stored
    // gateway.
    run_.emplace(std::move(*app), tovin_desktop::stop_gateway_on_exit);
    ASSERT_TRUE(ui_->wait_for_window("loading"));
}

std::vector<std::string> StartupWorker::wait_for_status(std::chrono::milliseconds timeout) {
    // The outcome of the wait is not needed: after a timeout the list is empty, and the caller's
    // comparison fails on that.
    ui_->wait_until([&] { return !ui_->scripts("loading").empty(); }, timeout);
    return ui_->scripts("loading");
}

std::chrono::milliseconds StartupWorker::since_start() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 started_);
}

void StartupWorker::listen_as_service() {
    fs::create_directories(data_dir_);
    const std::string path = data_dir_ + "/control.sock";
    listener_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path has to be shorter than sun_path. The terminating zero is not copied; it comes from
    // the zeroed structure.
    std::memcpy(address.sun_path, path.data(), path.size());
    ASSERT_EQ(::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Nothing accepts the connections. The kernel completes them into the backlog, which is enough
    // for a probe that connects.
    ASSERT_EQ(::listen(listener_.get(), 8), 0);
}

std::vector<nlohmann::json> StartupWorker::records(const std::string& role) const {
    std::vector<std::pair<fs::file_time_type, nlohmann::json>> found;
    for (const auto& entry : fs::directory_iterator(tmp_ / "record")) {
        const std::string name = entry.path().filename().string();
        // The dash and the ending keep out other files of the same child, such as
        // gateway-4242.stdin-eof.
        if (name.starts_with(role + "-") && name.ends_with(".json")) {
            found.emplace_back(entry.last_write_time(),
                               nlohmann::json::parse(read_file(entry.path().string())));
        }
    }
    // A directory is listed in no particular order, so the time of the last write decides. Records
    // with equal times may come out in either order.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<nlohmann::json> ordered;
    for (auto& [time, record] : found) {
        ordered.push_back(std::move(record));
    }
    return ordered;
}

pid_t StartupWorker::pid_of(const std::string& role) const {
    const auto found = records(role);
    // With several records the newest child counts; without one the answer is -1.
    return found.empty() ? -1 : found.back()["pid"].get<pid_t>();
}

bool StartupWorker::saw_stdin_eof(pid_t gateway) const {
    return fs::exists(tmp_ / ("record/gateway-" + std::to_string(gateway) + ".stdin-eof"));
}

ChildFate StartupWorker::fate_of(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The child is looked at before the deadline is, so even a timeout of 0 ms asks once.
    while (true) {
        int status = 0;
        const pid_t result = ::waitpid(pid, &status, WNOHANG);
        // This call has also reaped the child, so asking again for the same id answers Reaped.
        if (result == pid) {
            return {ChildFate::Ended, platform::ExitStatus{status}.text()};
        }
        // A negative result is read as "no such child": someone else has already collected its
        // status.
        if (result < 0) {
            return {ChildFate::Reaped, {}};
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return {ChildFate::Running, {}};
        }
        std::this_thread::sleep_for(10ms);
    }
}

}  // namespace launcher_test
