/*
 * Runs coroutine tasks on one process-wide set of threads that all serve the same io_context. The
 * first call to any function here creates the pool. A spawned task reports its end through a
 * shared flag, and an exception escaping it is fatal.
 */
#include "framework/async/runtime.hpp"

#include <pthread.h>

#include <algorithm>
#include <asio/co_spawn.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "framework/fatal.hpp"

namespace framework::async {
namespace {

class Pool {
  public:
    explicit Pool(unsigned size)
        : context_(static_cast<int>(size)), work_(context_.get_executor()) {
        threads_.reserve(size);
        for (unsigned i = 0; i < size; ++i) {
            try {
                threads_.emplace_back([this] {
                    pthread_setname_np(pthread_self(), "tovin-async");
                    context_.run();
                });
            } catch (const std::system_error& error) {
                fatal("failed to spawn thread", error.what());
            }
        }
    }

    asio::any_io_executor executor() { return context_.get_executor(); }
    unsigned size() const { return static_cast<unsigned>(threads_.size()); }

  private:
    asio::io_context context_;
    // Keeps run() from returning while no task is queued; without it the workers would end at
    // once. Declared after context_, whose executor it needs.
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    std::vector<std::thread> threads_;
};

Pool& pool() {
    // Never destroyed: worker threads and waiting tasks live until the process ends.
    static Pool* const instance = [] {
        // The count may be 0 when unknown, which still gives 2 workers; 8 hardware threads give 4.
        unsigned hardware = std::thread::hardware_concurrency();
        return new Pool(std::max(2u, hardware / 2));
    }();
    return *instance;
}

}  // namespace

asio::any_io_executor executor() {
    return pool().executor();
}

unsigned worker_count() {
    return pool().size();
}

TaskHandle spawn_command_task(asio::awaitable<void> task) {
    auto finished = std::make_shared<std::atomic<bool>>(false);
    asio::co_spawn(pool().executor(), std::move(task), [finished](std::exception_ptr failure) {
        // Pairs with the acquire load in is_finished: a thread that reads true also sees what the
        // task wrote before ending. The handler shares ownership of the flag, so a dropped
        // TaskHandle does no harm.
        finished->store(true, std::memory_order_release);
        if (failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& error) {
                fatal("async task failed", error.what());
            } catch (...) {
                fatal("async task failed");
            }
        }
    });
    return TaskHandle(std::move(finished));
}

}  // namespace framework::async
