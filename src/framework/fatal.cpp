#include "framework/fatal.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace framework {
namespace {

std::string current_thread_name() {
    // The process's first thread is "main" whatever the kernel calls it (the
    // executable's name by default).
    if (gettid() == getpid()) {
        return "main";
    }
    char name[64] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) != 0 || name[0] == '\0') {
        return "<unnamed>";
    }
    return name;
}

[[noreturn]] void report_and_exit(std::string_view message, std::string_view rendering,
                                  bool with_rendering, const std::source_location& where) {
    std::string report = "thread '" + current_thread_name() + "' failed at " + where.file_name() +
                         ":" + std::to_string(where.line()) + ":\n";
    report.append(message);
    if (with_rendering) {
        report.append(": ").append(rendering);
    }
    report += '\n';
    // One write, so that reports of two failing threads do not interleave.
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::fflush(stdout);
    std::fflush(stderr);
    // _Exit, not exit: other threads may still be running and using objects
    // that static destructors and atexit handlers would tear down under them.
    std::_Exit(101);
}

}  // namespace

void fatal(std::string_view message, std::source_location where) {
    report_and_exit(message, {}, false, where);
}

void fatal(std::string_view message, std::string_view error_rendering, std::source_location where) {
    report_and_exit(message, error_rendering, true, where);
}

}  // namespace framework
