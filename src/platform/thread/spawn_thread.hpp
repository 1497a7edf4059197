// Threads of the program's own, with a chosen stack size.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <expected>
#include <functional>
#include <string>

#include "platform/process/system_error.hpp"

namespace platform {

// The stack size of the program's own threads unless they ask for more.
inline constexpr std::size_t kDefaultStack = std::size_t{2} << 20;  // 2 MiB
// Pass as stack_bytes to take the C library's own default instead.
inline constexpr std::size_t kSystemDefaultStack = 0;

// A started thread that someone joins. Move-only; the destructor joins a
// thread that was not joined yet, so the body never outlives its owner.
class JoinableThread {
  public:
    explicit JoinableThread(pthread_t thread) : thread_(thread), joinable_(true) {}
    JoinableThread(JoinableThread&& other) noexcept;
    JoinableThread& operator=(JoinableThread&& other) noexcept;
    JoinableThread(const JoinableThread&) = delete;
    JoinableThread& operator=(const JoinableThread&) = delete;
    ~JoinableThread();

    // Waits for the body to return. Calling it again does nothing.
    void join();
    bool joinable() const { return joinable_; }

  private:
    pthread_t thread_{};
    bool joinable_ = false;
};

// Starts `body` on a new thread with `stack_bytes` of stack, rounded up to what
// the system accepts (kSystemDefaultStack: the C library's default). `name` (at most 15 bytes are
// kept; empty for none) is what debuggers and `ps -L` show. The error is pthread_create's.
std::expected<JoinableThread, SystemError> spawn_thread(std::size_t stack_bytes, std::string name,
                                                        std::function<void()> body);

// As above, detached at once: nobody waits for it.
std::expected<void, SystemError> spawn_detached_thread(std::size_t stack_bytes,
                                                       std::function<void()> body);

}  // namespace platform
