/*
 * Starts pthreads with a chosen stack size. Both public functions go through start_thread(), which
 * passes a heap-allocated ThreadStart to run_thread() on the new thread. The joinable kind comes
 * back wrapped in a JoinableThread, whose flag records whether a join is still due; the detached
 * kind leaves no handle.
 */
#include "platform/thread/spawn_thread.hpp"

#include <limits.h>
#include <unistd.h>

#include <memory>
#include <utility>

namespace platform {
namespace {

struct ThreadStart {
    std::string name;
    std::function<void()> body;
};

// Takes ownership of the ThreadStart. Because of noexcept, an exception that escapes the body ends
// the process.
void* run_thread(void* raw) noexcept {
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(raw));
    if (!start->name.empty()) {
        ::pthread_setname_np(::pthread_self(), start->name.c_str());
    }
    // Moved to a local so that the ThreadStart is freed before a possibly long run. The body's
    // captures are destroyed when this function returns, hence before a join completes.
    std::function<void()> body = std::move(start->body);
    start.reset();
    body();
    return nullptr;
}

// pthread wants at least PTHREAD_STACK_MIN and, on some systems, whole pages.
std::size_t usable_stack_size(std::size_t requested) {
    const std::size_t minimum = PTHREAD_STACK_MIN;
    std::size_t size = requested < minimum ? minimum : requested;
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page > 0) {
        const auto page_size = static_cast<std::size_t>(page);
        // Rounds up to whole pages: with 4096-byte pages, 5000 becomes 8192 and 8192 stays as it
        // is.
        size = (size + page_size - 1) / page_size * page_size;
    }
    return size;
}

// pthread_setname_np refuses names longer than 15 bytes; keep the start.
std::string thread_name(std::string name) {
    if (name.size() > 15) {
        name.resize(15);
    }
    return name;
}

std::expected<pthread_t, SystemError> start_thread(std::size_t stack_bytes, std::string name,
                                                   std::function<void()> body, bool detached) {
    pthread_attr_t attributes;
    if (int error = ::pthread_attr_init(&attributes); error != 0) {
        return std::unexpected(SystemError{error});
    }
    // Later failures are gathered here instead of returning at once, so that the attributes are
    // destroyed on each path.
    int error = 0;
    if (stack_bytes != kSystemDefaultStack) {
        error = ::pthread_attr_setstacksize(&attributes, usable_stack_size(stack_bytes));
    }
    if (error == 0 && detached) {
        error = ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    }
    pthread_t thread{};
    if (error == 0) {
        auto start = std::make_unique<ThreadStart>(thread_name(std::move(name)), std::move(body));
        error = ::pthread_create(&thread, &attributes, run_thread, start.get());
        // On failure no thread took the ThreadStart and the unique_ptr frees it. On success the
        // thread may already have deleted it, so it must not be read here; release() only forgets
        // the pointer.
        if (error == 0) {
            start.release();  // the new thread owns it now
        }
    }
    ::pthread_attr_destroy(&attributes);
    if (error != 0) {
        return std::unexpected(SystemError{error});
    }
    return thread;
}

}  // namespace

// The source gives up its claim, since a thread may be joined only once.
JoinableThread::JoinableThread(JoinableThread&& other) noexcept
    : thread_(other.thread_), joinable_(std::exchange(other.joinable_, false)) {}

JoinableThread& JoinableThread::operator=(JoinableThread&& other) noexcept {
    if (this != &other) {
        // May block: the thread held so far must finish before its handle is overwritten.
        join();
        thread_ = other.thread_;
        joinable_ = std::exchange(other.joinable_, false);
    }
    return *this;
}

JoinableThread::~JoinableThread() {
    join();
}

void JoinableThread::join() {
    if (joinable_) {
        ::pthread_join(thread_, nullptr);
        joinable_ = false;
    }
}

std::expected<JoinableThread, SystemError> spawn_thread(std::size_t stack_bytes, std::string name,
                                                        std::function<void()> body) {
    auto thread = start_thread(stack_bytes, std::move(name), std::move(body), false);
    if (!thread) {
        return std::unexpected(thread.error());
    }
    return JoinableThread(*thread);
}

std::expected<void, SystemError> spawn_detached_thread(std::size_t stack_bytes,
                                                       std::function<void()> body) {
    auto thread = start_thread(stack_bytes, std::string(), std::move(body), true);
    if (!thread) {
        return std::unexpected(thread.error());
    }
    return {};
}

}  // namespace platform
