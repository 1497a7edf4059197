// Page command calls through the bridge, on the real GTK backend and core.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app_harness.hpp"

namespace {

using nlohmann::json;

// The command is listed in `commands`, so its permission is known, but local_permissions stays
// empty and nothing grants it.
TEST(PageCall, UngrantedCommandIsRefusedWithAPlainString) {
    e2e::PageRun run;
    run.commands = {"notification_status"};
    bool reached = false;
    // The assignment is also the return value: the handler notes that it was reached and takes the
    // call.
    run.handler = [&](framework::Invoke&) { return reached = true; };
    run.files["/index.html"] = e2e::page(R"(<script>
      invoke('notification_status', {}).then(
        (value) => report({ resolved: value }),
        (error) => report({ rejected: error, type: typeof error }));
    </script>)");

    // Exit code 0 means the report arrived; a hang gives 124 and a failed build -1. Both promise
    // branches report, so a wrongly granted call also ends the run and fails on the comparison
    // below.
    ASSERT_EQ(run.run(), 0);
    ASSERT_EQ(run.reports.size(), 1u);
    // The type check pins the rejection value as a bare string, not an Error object.
    EXPECT_EQ(run.reports[0], json({{"rejected", "Command notification_status not allowed by ACL"},
                                    {"type", "string"}}));
    EXPECT_FALSE(reached);
}

TEST(PageCall, GrantedCallGetsItsJsonAnswerWithSortedKeys) {
    e2e::PageRun run;
    run.commands = {"notification_status"};
    run.local_permissions = {"allow-notification-status"};
    std::vector<std::string> callers;
    json arguments;
    run.handler = [&](framework::Invoke& call) {
        callers = {call.window_label, call.webview_label};
        // std::get throws when the body holds bytes, so this line also requires the call to arrive
        // as JSON.
        arguments = std::get<json>(call.body);
        // The members are given out of order on purpose, "zeta" before "alpha" and "b" before "a",
        // so that sorting is visible in the answer.
        call.resolver.resolve(
            json{{"zeta", "通知"}, {"alpha", {{"b", {true, nullptr}}, {"a", 1}}}});
        return true;
    };
    // The page sees the answer as JSON text, so the member order is the answer's own.
    run.files["/index.html"] = e2e::page(R"(<script>
      invoke('notification_status').then((value) => report(JSON.stringify(value)),
                                          (error) => report('rejected: ' + error));
    </script>)");

    ASSERT_EQ(run.run(), 0);
    ASSERT_EQ(run.reports.size(), 1u);
    // Keys are sorted at both levels, while the array keeps its order. The text outside ASCII
    // arrives unescaped.
    EXPECT_EQ(run.reports[0], R"({"alpha":{"a":1,"b":[true,null]},"zeta":"通知"})");
    EXPECT_EQ(callers, (std::vector<std::string>{"loading", "loading"}));
    // The page passed no arguments at all, and the handler sees an empty object, not null.
    EXPECT_EQ(arguments, json::object());
}

TEST(PageCall, BytePayloadsArriveAsBytes) {
    e2e::PageRun run;
    run.commands = {"echo_bytes"};
    run.local_permissions = {"allow-echo-bytes"};
    run.handler = [](framework::Invoke& call) {
        // The body is a variant; a payload that came as JSON is rejected with its text, so the
        // report shows what arrived instead.
        if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&call.body)) {
            call.resolver.resolve(*bytes);
        } else {
            call.resolver.reject_text("not bytes: " + std::get<json>(call.body).dump());
        }
        return true;
    };
    // A view that starts inside its buffer must send only its own bytes.
    run.files["/index.html"] = e2e::page(R"(<script>
      const cases = [
        new Uint8Array([0, 1, 2, 255]),
        new Uint8Array([0, 1, 2, 255]).buffer,
        new Uint8Array([9, 9, 7, 8, 9]).subarray(2, 4),
        new Uint8Array(0),
      ];
      Promise.all(cases.map((bytes) => invoke('echo_bytes', bytes).catch((e) => 'rejected: ' + e)))
        .then(report);
    </script>)");

    ASSERT_EQ(run.run(), 0);
    ASSERT_EQ(run.reports.size(), 1u);
    // Promise.all keeps the order of the cases, so one report holds all four. The third is the
    // view over 9, 9, 7, 8, 9 from index 2 up to 4, hence 7 and 8; the empty array must come back
    // empty, not as a rejection.
    EXPECT_EQ(run.reports[0], json::parse("[[0,1,2,255],[0,1,2,255],[7,8],[]]"));
}

// However and wherever a taken call ends, its page hears exactly one answer.
TEST(PageCall, EveryTakenCallIsAnsweredOnce) {
    // `finish` takes the resolver by value, so each case decides where and when that object ends.
    struct Case {
        const char* name;
        std::function<void(framework::InvokeResolver)> finish;
        json expected;
    };
    const std::vector<Case> cases = {
        {"dropped at once", [](framework::InvokeResolver) {},
         json{{"rejected", "Command silent ended without an answer"}}},
        {"dropped on a worker",
         [](framework::InvokeResolver resolver) {
             // Moving the resolver into the closure makes the worker thread the place where it is
             // destroyed, with no answer given.
             std::thread([resolver = std::move(resolver)] {}).detach();
         },
         json{{"rejected", "Command silent ended without an answer"}}},
        {"answered twice on a worker",
         [](framework::InvokeResolver resolver) {
             std::thread([resolver] {
                 // The pause lets the handler return first, so the answer comes from another
                 // thread after the call was taken.
                 std::this_thread::sleep_for(std::chrono::milliseconds(50));
                 resolver.resolve("first");
                 // The call is already settled, so this rejection must not reach the page.
                 resolver.reject_text("second");
             }).detach();
         },
         json{{"resolved", "first"}}},
    };
    // Each case gets its own application and page, so an answer from one cannot be taken for
    // another's.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        e2e::PageRun run;
        run.commands = {"silent"};
        run.local_permissions = {"allow-silent"};
        run.handler = [&](framework::Invoke& call) {
            // The resolver is handed over, and the handler still says it took the call; from here
            // only `finish` can bring about an answer.
            test.finish(std::move(call.resolver));
            return true;
        };
        run.files["/index.html"] = e2e::page(R"(<script>
          invoke('silent').then((value) => report({ resolved: value }),
                                (error) => report({ rejected: error }));
        </script>)");

        ASSERT_EQ(run.run(), 0);
        ASSERT_EQ(run.reports.size(), 1u);
        // The dropped cases expect a rejection naming the command. Without it the promise would
        // stay pending, no report would come and the run would end with 124.
        EXPECT_EQ(run.reports[0], test.expected);
    }
}

TEST(PageCall, SameOriginSubFrameCannotCallCommands) {
    e2e::PageRun run;
    run.commands = {"notification_status"};
    // The command is granted to local pages, so a refusal in the frame cannot be put down to a
    // missing permission.
    run.local_permissions = {"allow-notification-status"};
    int reached = 0;
    run.handler = [&](framework::Invoke& call) {
        ++reached;
        call.resolver.resolve(nullptr);
        return true;
    };
    // The outer page makes no call of its own; it supplies the `report` function that the frame
    // reaches through `parent`, which works because both share an origin.
    run.files["/index.html"] = e2e::page(R"(<iframe src="frame.html"></iframe>)");
    // The frame has no bridge; posting to the channel directly, without the
    // launch's key or with a guessed one, is refused before the core sees it.
    run.files["/frame.html"] = R"(<!DOCTYPE html><script>
      const handlers = window.webkit && window.webkit.messageHandlers;
      const channel = handlers && handlers.tovinShell;
      const post = (message) => channel
        ? channel.postMessage(message).then((v) => 'answered: ' + v, (e) => 'refused: ' + e.message)
        : Promise.resolve('no channel');
      Promise.all([
        post({ cmd: 'notification_status', args: '{}' }),
        post({ key: '0123456789abcdef0123456789abcdef', cmd: 'notification_status', args: '{}' }),
      ]).then(([keyless, guessed]) =>
        parent.report({ bridge: typeof window.__tovinShell, keyless: keyless, guessed: guessed }));
    </script>)";

    ASSERT_EQ(run.run(), 0);
    ASSERT_EQ(run.reports.size(), 1u);
    // Both posts must fail with the same text, so a guessed key learns no more than a missing one.
    // "no channel" would fail the comparison, so the channel itself has to be present in the
    // frame.
    const std::string refused =
        "refused: page call refused: it did not come through the page bridge";
    EXPECT_EQ(run.reports[0],
              json({{"bridge", "undefined"}, {"keyless", refused}, {"guessed", refused}}));
    // Counts calls from either post; one that got through would raise it even if its answer were
    // lost.
    EXPECT_EQ(reached, 0);
}

}  // namespace

namespace {

// A local port that takes connections and never answers, so a load of it
// stays provisional.
class SilentServer {
  public:
    // The port is left at zero, so the system picks a free one and getsockname reads it back.
    // Nothing calls accept: the kernel completes connections into the listen queue, and the client
    // waits for a response that does not come.
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // The calls run left to right and stop at the first failure, so bind and listen are not
        // tried on a bad descriptor.
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            ADD_FAILURE() << "cannot listen on the loopback interface";
        }
        // sin_port is in network byte order; ntohs turns it into the number that origin() prints.
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// While a page waits for the next one to arrive, its calls are still its own:
// the address being loaded grants it nothing.
TEST(PageCall, PageLeavingForAGrantedOriginIsStillCheckedAsItself) {
    // Declared before the run so that it outlives it; closing the socket early would end the
    // pending load.
    SilentServer server;
    e2e::PageRun run;
    run.commands = {"notification_status"};
    bool reached = false;
    run.handler = [&](framework::Invoke& call) {
        reached = true;
        call.resolver.resolve(nullptr);
        return true;
    };
    run.remote_grants = {{server.origin() + "/*", "allow-notification-status"}};
    // The page starts leaving for the server, then calls 500 ms later. The server stays silent, so
    // the old page is still there to run the timer, and the call is made while the granted address
    // is loading.
    run.files["/index.html"] = e2e::page(R"(<script>
      window.addEventListener('load', () => {
        location.href = ')" + server.origin() +
                                         R"(/';
        setTimeout(() => invoke('notification_status').then(() => report('reached'), report), 500);
      });
    </script>)");

    ASSERT_EQ(run.run(), 0);
    ASSERT_EQ(run.reports.size(), 1u);
    // The rejection goes straight to `report`, so the report is the refusal text itself. "reached"
    // here would mean the pending address had been used for the check.
    EXPECT_EQ(run.reports[0], "Command notification_status not allowed by ACL");
    EXPECT_FALSE(reached);
}

}  // namespace
