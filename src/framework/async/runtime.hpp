// The framework's async run time: one process-wide pool of worker threads that
// runs page-command tasks written as C++20 coroutines.
#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <atomic>
#include <memory>

namespace framework::async {

// The pool's executor. The pool is created on first use, sized
// max(2, hardware threads / 2), and lives until the process ends: a task may
// still be waiting for the system then, so nothing is torn down under it.
asio::any_io_executor executor();

// The number of worker threads of the pool (creates the pool).
unsigned worker_count();

// Tells whether a spawned task has ended. Dropping it changes nothing: the
// task runs on regardless and nothing can cancel it.
class TaskHandle {
  public:
    explicit TaskHandle(std::shared_ptr<const std::atomic<bool>> finished)
        : finished_(std::move(finished)) {}

    bool is_finished() const { return finished_->load(std::memory_order_acquire); }

  private:
    std::shared_ptr<const std::atomic<bool>> finished_;
};

// Starts `task` on the pool and returns at once; the task first runs on a
// worker thread. Callable from any thread. A task must not let an exception
// escape: one that does ends the process, since its caller would otherwise
// never be answered.
TaskHandle spawn_command_task(asio::awaitable<void> task);

}  // namespace framework::async
