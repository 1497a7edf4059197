// The project's side: the same work through the framework on the GTK backend.
#pragma once

namespace startup_bench {

// Builds the application and opens the page as an application page under the
// asset scheme; prints "finished" at the webview's load-changed FINISHED.
int run_tovin_load();
// `calls` round trips through the page bridge, the access check and the
// command handler, each answered at once.
int run_tovin_round_trip(int calls);

}  // namespace startup_bench
