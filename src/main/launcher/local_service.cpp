/*
 * Gets the service's socket to answer: a service that already runs is used as it is, otherwise one
 * is started and polled. An answering socket is the only sign of success; the child's exit and the
 * deadline merely end the wait with a text.
 */
#include "main/launcher/local_service.hpp"

#include <thread>

#include "main/launcher/path_text.hpp"
#include "main/launcher/python.hpp"
#include "main/launcher/socket_probe.hpp"

namespace tovin_desktop {

std::expected<void, std::string> ensure_local_service(const std::string& data_dir, bool demo,
                                                      const StartupTimings& timings) {
    const std::string socket_path = join_path(data_dir, "control.sock");
    if (socket_answers(socket_path)) {
        return {};
    }

    const platform::Command command = python_command("tovin.cli", demo, {"serve"});
    auto service = platform::spawn(command, platform::Stdio::Null, platform::Stdio::Null,
                                   platform::Stdio::Inherit);
    if (!service) {
        return std::unexpected("无法启动本地服务（" + lossy_utf8(find_python()) + "）：" +
                               service.error().text());
    }

    // steady_clock stands still while the machine sleeps, so a suspend does
    // not use up the wait.
    const auto deadline = std::chrono::steady_clock::now() + timings.service_deadline;
    while (true) {
        // Tested before the socket, so a zero service_deadline fails without another look. With
        // the defaults, 60000 ms and pauses of 200 ms allow about 300 rounds.
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::unexpected("等待本地服务超时：" + lossy_utf8(socket_path));
        }
        // Asked before the child's state, so an answering socket wins even when the child has
        // already exited.
        if (socket_answers(socket_path)) {
            return {};
        }
        // A failed question counts as "still running".
        if (auto ended = service->try_wait(); ended && *ended) {
            return std::unexpected("本地服务启动失败（" + (*ended)->text() +
                                   "），请在终端运行 tovin serve 查看原因");
        }
        std::this_thread::sleep_for(timings.poll_interval);
    }
}

}  // namespace tovin_desktop
