// The baseline: a bare GTK + WebKitGTK program doing the same work directly.
#pragma once

namespace startup_bench {

// Loads the page from a custom scheme and prints "finished" at load-changed
// FINISHED.
int run_bare_load();
// `calls` round trips through a script-message handler with reply.
int run_bare_round_trip(int calls);

}  // namespace startup_bench
