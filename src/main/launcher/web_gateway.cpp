/*
 * Starts the gateway process, waits for the line with its address and then splits up what it got:
 * the reader goes to the watcher thread, the process to store_gateway and the parsed address to
 * the caller. The reader changes hands only after the address line was read, so two threads never
 * read at once.
 */
#include "main/launcher/web_gateway.hpp"

#include <memory>
#include <utility>

#include "main/launcher/address_text.hpp"
#include "main/launcher/gateway_watcher.hpp"
#include "main/launcher/python.hpp"
#include "main/launcher/thread_failure.hpp"
#include "main/shell/gateway.hpp"
#include "platform/thread/spawn_thread.hpp"

namespace tovin_desktop {

std::expected<StartedGateway, std::string> start_web_gateway(bool demo) {
    const platform::Command command =
        python_command("tovin.web", demo, {"--port", "0", "--no-open", "--exit-with-stdin"});
    auto started = platform::spawn(command, platform::Stdio::Pipe, platform::Stdio::Pipe,
                                   platform::Stdio::Inherit);
    if (!started) {
        return std::unexpected("无法启动网页网关：" + started.error().text());
    }
    platform::Child gateway = std::move(*started);
    // Leaves the child without its output pipe, so the reader is the sole owner and the process
    // can be moved on separately.
    auto output = std::exchange(gateway.stdout_pipe, std::nullopt);
    if (!output) {
        return std::unexpected(std::string("无法读取网页网关输出"));
    }
    LineReader reader(std::move(*output));
    while (true) {
        auto line = reader.read_line();
        // The end of the output and a read error are treated alike: without an address the gateway
        // is of no use.
        if (!line || !*line) {
            (void)gateway.kill();
            return std::unexpected(std::string("网页网关已退出，没有给出地址"));
        }
        // Lines before the address are read and dropped.
        if (auto address = address_text(**line)) {
            return StartedGateway{std::move(gateway), std::move(reader), std::move(*address)};
        }
    }
}

std::expected<url::Url, StartupFailure> start_gateway_and_watcher(const framework::AppHandle& app,
                                                                  bool demo) {
    // The thread may outlive this call, so it gets a handle of its own instead of the caller's
    // reference.
    framework::AppHandle watcher_app = app;
    auto started = start_web_gateway(demo);
    if (!started) {
        return std::unexpected(StartupFailure{std::move(started.error())});
    }

    // The watcher takes the reader with the bytes it already holds. It starts
    // before the address is checked, so it reads on even when the address is bad.
    auto reader = std::make_shared<LineReader>(std::move(started->reader));
    auto watcher = platform::spawn_detached_thread(
        platform::kDefaultStack, [app = std::move(watcher_app), reader]() mutable {
            watch_gateway_output(std::move(app), std::move(*reader));
        });
    if (!watcher) {
        // Without a text the worker ends quietly, and the loading page stays unchanged.
        report_thread_failure("failed to spawn thread", watcher.error().text());
        return std::unexpected(StartupFailure{std::nullopt});
    }

    auto address = url::parse(started->address_text);
    if (!address) {
        return std::unexpected(
            StartupFailure{"网页网关地址无效：" + std::string(address.error().text())});
    }
    // Comes last, so the early returns above still own the process through `started` and release
    // it there.
    store_gateway(app, std::move(started->process));
    return std::move(*address);
}

}  // namespace tovin_desktop
