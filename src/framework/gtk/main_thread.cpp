#include "framework/gtk/main_thread.hpp"

#include <glib.h>

namespace framework::gtk {

namespace {

gboolean run_task(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) {
    delete static_cast<std::function<void()>*>(data);
}

}  // namespace

MainThread::MainThread() : id_(std::this_thread::get_id()) {}

bool MainThread::post(std::function<void()> task) {
    if (!accepting_) {
        return false;
    }
    // An idle source of default priority: sources of one priority run in the
    // order they were attached, and attaching from another thread wakes the loop.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new std::function<void()>(std::move(task)),
                    delete_task);
    return true;
}

}  // namespace framework::gtk
