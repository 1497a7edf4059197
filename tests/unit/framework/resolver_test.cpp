/*
 * Checks that an InvokeResolver delivers one answer only, and that the answer arrives as JSON
 * text. Answers collects what the callback receives, as pairs of success flag and text. One test
 * lets sixteen threads compete through copies of a resolver; the other sends values one at a time
 * and then tries a second answer.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/invoke.hpp"

namespace {

struct Answers {
    std::mutex mutex;
    std::vector<std::pair<bool, std::string>> seen;

    // The callback captures this, so the Answers object must outlive every use of the resolver and
    // its copies.
    framework::InvokeResolver resolver() {
        return framework::InvokeResolver([this](bool ok, std::string text) {
            std::lock_guard lock(mutex);
            seen.emplace_back(ok, std::move(text));
        });
    }
};

TEST(InvokeResolver, FirstAnswerOfManyThreadsWins) {
    Answers answers;
    const framework::InvokeResolver resolver = answers.resolver();
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i) {
        // Each thread owns a copy, yet a single answer is expected overall, so copies must share
        // their answered state.
        threads.emplace_back([copy = resolver, i, &go] {
            // Holds the threads back until all are started, so that their answers really compete.
            while (!go) {
            }
            if (i % 2 == 0) {
                copy.resolve(i);
            } else {
                copy.reject_text("late");
            }
        });
    }
    go = true;
    for (auto& thread : threads) {
        thread.join();
    }
    // Reading without the mutex is fine here because all writers have been joined.
    ASSERT_EQ(answers.seen.size(), 1u);
    EXPECT_TRUE(resolver.answered());
}

TEST(InvokeResolver, AnswersAsJsonText) {
    struct Case {
        bool resolve;
        nlohmann::json value;
        bool ok;
        std::string text;
    };
    const std::vector<Case> cases = {
        {true, nullptr, true, "null"},
        {true, nlohmann::json::parse(R"({"b":1,"a":{"d":true,"c":"x"}})"), true,
         R"({"a":{"c":"x","d":true},"b":1})"},
        {false, "未知的通知设置", false, "\"未知的通知设置\""},
        {true, "bad \xff", true, "\"bad \xEF\xBF\xBD\""},
    };
    for (const Case& c : cases) {
        Answers answers;
        auto resolver = answers.resolver();
        if (c.resolve) {
            resolver.resolve(c.value);
        } else {
            resolver.reject(c.value);
        }
        // Comes after the real answer and must leave the recorded one unchanged.
        resolver.reject_text("ignored");
        ASSERT_EQ(answers.seen.size(), 1u);
        EXPECT_EQ(answers.seen[0].first, c.ok);
        EXPECT_EQ(answers.seen[0].second, c.text);
    }
}

}  // namespace
