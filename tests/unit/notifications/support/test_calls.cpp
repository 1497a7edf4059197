/*
 * Builds a command call whose resolver feeds a future and a counter, so that a test can check both
 * what was answered and how often.
 */
#include "support/test_calls.hpp"

#include <atomic>

namespace notification_tests {

TestCall make_call(const framework::AppHandle& app, std::string command,
                   framework::InvokeBody body) {
    auto promise = std::make_shared<std::promise<Answer>>();
    auto sends = std::make_shared<std::atomic<int>>(0);
    std::future<Answer> answer = promise->get_future();
    framework::InvokeResolver resolver([promise, sends](bool ok, std::string json_text) {
        // Setting a promise twice throws, so only the first answer is kept; a second one still
        // raises the count to 2.
        if (sends->fetch_add(1) == 0) {
            promise->set_value(Answer{ok, std::move(json_text)});
        }
    });
    framework::Invoke call{std::move(command),  std::move(body), "main", "main",
                           std::move(resolver), app.core()};
    return TestCall{std::move(call), std::move(answer), std::move(sends)};
}

std::optional<Answer> wait_answer(std::future<Answer>& answer, std::chrono::milliseconds timeout) {
    if (answer.wait_for(timeout) != std::future_status::ready) {
        return std::nullopt;
    }
    // get() uses up the future, so an answer can be fetched only once.
    return answer.get();
}

}  // namespace notification_tests
