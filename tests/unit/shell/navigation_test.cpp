/*
 * Checks the decision on each address a page wants to go to: local plain-HTTP pages, inline
 * content and the application's own scheme may load, the other addresses in the table are refused,
 * and refused http, https and mailto links also go to the system opener. The fixture replaces that
 * opener with a shell script that logs its argument, so the answer and the side effect can both be
 * compared. Since the opener runs in the background, the log is polled before its content is
 * judged.
 */
#include "main/shell/navigation.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/opener/open_url.hpp"

namespace tovin_desktop {
namespace {

namespace fs = std::filesystem;

enum class Answer { Allow, Refuse };
enum class Opened { No, Yes };

struct NavigationCase {
    const char* address;
    Answer answer;
    Opened opened;
};

// A stand-in for the system opener that appends its one argument to a log.
class FakeOpener : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tovin-opener-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        log_ = dir_ / "opened.log";
        const fs::path script = dir_ / "open";
        // printf with %s writes the address unchanged, whatever backslashes or percent signs it
        // holds, and >> lets several openers add their lines without wiping out earlier ones.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log_.string() << "'\n";
        fs::permissions(script, fs::perms::owner_all);
        platform::set_system_opener_for_testing(script.string());
    }
    void TearDown() override {
        platform::set_system_opener_for_testing("");
        fs::remove_all(dir_);
    }

    // The opener runs in the background: wait until `count` lines are there,
    // then a little longer so an unexpected extra one would show too.
    std::vector<std::string> opened_addresses(std::size_t count) {
        // The limit turns a missing line into a list that is too short instead of a test that
        // hangs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::vector<std::string> lines;
        do {
            // Every round reads the log from its beginning, so lines kept from the round before
            // would be counted twice.
            lines.clear();
            // Until the first opener has run there is no log; the stream then fails to open and
            // yields no lines.
            std::ifstream in(log_);
            for (std::string line; std::getline(in, line);) {
                lines.push_back(line);
            }
            if (lines.size() >= count) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < deadline);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The log is read once more, since the loop's result lacks anything that arrived during
        // the pause.
        lines.clear();
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        // Background openers can finish in any order, so both this list and the expected one are
        // sorted.
        std::ranges::sort(lines);
        return lines;
    }

    fs::path dir_;
    fs::path log_;
};

TEST_F(FakeOpener, AnswersAndHandsLeavingLinksToTheSystemOpener) {
    const NavigationCase cases[] = {
        // Local plain-HTTP pages on any port, with or without one.
        {"http://localhost/", Answer::Allow, Opened::No},
        {"http://localhost:8080/workbench?x=1#top", Answer::Allow, Opened::No},
        {"http://127.0.0.1/", Answer::Allow, Opened::No},
        {"http://127.0.0.1:4310/", Answer::Allow, Opened::No},
        {"http://127.0.0.1:1/", Answer::Allow, Opened::No},
        // Compared after the parser has lower-cased scheme and host.
        {"HTTP://LOCALHOST:4310/", Answer::Allow, Opened::No},
        {"http://LocalHost/", Answer::Allow, Opened::No},
        // Inline content and the application's own pages.
        {"data:text/html,<p>hi</p>", Answer::Allow, Opened::No},
        {"about:blank", Answer::Allow, Opened::No},
        {"tovin://localhost/index.html", Answer::Allow, Opened::No},
        // Leaving the application: refused, opened elsewhere.
        {"https://localhost/", Answer::Refuse, Opened::Yes},
        {"https://127.0.0.1:4310/", Answer::Refuse, Opened::Yes},
        {"http://[::1]:4310/", Answer::Refuse, Opened::Yes},
        {"http://a.localhost/", Answer::Refuse, Opened::Yes},
        {"http://127.0.0.2/", Answer::Refuse, Opened::Yes},
        {"http://example.com/", Answer::Refuse, Opened::Yes},
        {"https://example.com/docs?q=1#section-2", Answer::Refuse, Opened::Yes},
        {"mailto:team@example.com?subject=Hi&body=Hello%20there", Answer::Refuse, Opened::Yes},
        // Refused and never opened.
        {"blob:http://127.0.0.1:4310/5f1c", Answer::Refuse, Opened::No},
        {"file:///etc/passwd", Answer::Refuse, Opened::No},
        {"javascript:alert(1)", Answer::Refuse, Opened::No},
        {"ftp://example.com/", Answer::Refuse, Opened::No},
        {"ws://localhost/", Answer::Refuse, Opened::No},
        {"tovin-extra://localhost/", Answer::Refuse, Opened::No},
    };
    for (const auto& c : cases) {
        auto address = url::parse(c.address);
        ASSERT_TRUE(address) << c.address;
        // For a leaving link this call also starts the opener, whose log is checked once after the
        // whole table.
        EXPECT_EQ(allow_navigation(*address), c.answer == Answer::Allow) << c.address;
    }

    // The opener gets the whole serialised address, query and fragment included.
    std::vector<std::string> expected = {
        "https://localhost/",
        "https://127.0.0.1:4310/",
        "http://[::1]:4310/",
        "http://a.localhost/",
        "http://127.0.0.2/",
        "http://example.com/",
        "https://example.com/docs?q=1#section-2",
        "mailto:team@example.com?subject=Hi&body=Hello%20there",
    };
    std::ranges::sort(expected);
    // Equal lists also show that the last group was never opened: a file or ftp address would
    // appear as a ninth line.
    EXPECT_EQ(opened_addresses(expected.size()), expected);
}

TEST_F(FakeOpener, StillRefusesWhenTheOpenerCannotStart) {
    // No file of this name exists in the fresh folder, so the opener can't start. That failure
    // must not turn into permission to load the page inside the application.
    platform::set_system_opener_for_testing((dir_ / "missing-opener").string());
    auto address = url::parse("https://example.com/");
    ASSERT_TRUE(address);
    EXPECT_FALSE(allow_navigation(*address));
}

}  // namespace
}  // namespace tovin_desktop
