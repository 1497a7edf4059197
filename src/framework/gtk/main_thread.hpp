// The GTK main thread as other threads reach it: a queue into the default
// main context that stops taking work once the loop has ended. Shared by the
// backend and by page replies that may outlive it.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace framework::gtk {

class MainThread {
  public:
    // Marks the calling thread as the main thread.
    MainThread();

    // Any thread.
    bool is_current() const { return std::this_thread::get_id() == id_; }
    // Any thread: queues `task` behind earlier tasks (also when called on the
    // main thread) and wakes the loop. False once the loop has ended.
    bool post(std::function<void()> task);
    // Main thread: the loop has ended; later posts are refused.
    void close() { accepting_ = false; }
    bool accepting() const { return accepting_; }

  private:
    std::thread::id id_;
    std::atomic<bool> accepting_{true};
};

}  // namespace framework::gtk
