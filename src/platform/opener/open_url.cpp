#include "platform/opener/open_url.hpp"

#include <memory>
#include <mutex>

#include "platform/process/child.hpp"
#include "platform/thread/spawn_thread.hpp"

namespace platform {
namespace {

#ifdef __APPLE__
constexpr std::string_view kSystemOpener = "/usr/bin/open";
#else
constexpr std::string_view kSystemOpener = "xdg-open";
#endif

// A reaper only calls waitpid().
constexpr std::size_t kReaperStack = 64 * 1024;

std::mutex opener_mutex;
std::string opener_override;

}  // namespace

std::string system_opener() {
    std::lock_guard lock(opener_mutex);
    return opener_override.empty() ? std::string(kSystemOpener) : opener_override;
}

void set_system_opener_for_testing(std::string program) {
    std::lock_guard lock(opener_mutex);
    opener_override = std::move(program);
}

void open_with_system(std::string_view address) {
    Command command{system_opener(), {std::string(address)}, {}, {}};
    auto started = spawn(command, Stdio::Inherit, Stdio::Inherit, Stdio::Inherit);
    if (!started) {
        return;
    }
    // A small thread of its own waits for the opener, so it never lingers as a
    // zombie and no one else has to wait.
    auto child = std::make_shared<Child>(std::move(*started));
    (void)spawn_detached_thread(kReaperStack, [child] { (void)child->wait(); });
}

}  // namespace platform
