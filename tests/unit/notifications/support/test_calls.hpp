// Page calls as the framework hands them to the command handler, with their
// answers observable from the test.
#pragma once

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "framework/app.hpp"
#include "framework/invoke.hpp"

namespace notification_tests {

struct Answer {
    bool ok = false;
    std::string json_text;

    nlohmann::json value() const { return nlohmann::json::parse(json_text); }
};

struct TestCall {
    framework::Invoke call;
    std::future<Answer> answer;
    std::shared_ptr<std::atomic<int>> sends;  // how often the page was answered
};

TestCall make_call(const framework::AppHandle& app, std::string command,
                   framework::InvokeBody body = nlohmann::json::object());

// The answer once it came within `timeout`.
std::optional<Answer> wait_answer(std::future<Answer>& answer,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace notification_tests
