/*
 * Exercises the bounded channel and the task pool that the asynchronous commands are built on.
 * Receivers are moved into coroutines on the pool, while the test thread sends items or drops
 * senders and watches the outcome through a future or a counter. Waits for an expected event are
 * bounded, so a lost wake-up shows as a failed check. The short waits that expect a timeout show
 * that a task is still suspended.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "framework/async/channel.hpp"
#include "framework/async/runtime.hpp"

namespace framework::async {
namespace {

using namespace std::chrono_literals;

// Runs `recv` on the pool and hands its outcome to the test thread.
std::future<std::optional<std::string>> receive_on_pool(Receiver<std::string> receiver) {
    // Shared between this function and the coroutine, which may finish long after the function has
    // returned.
    auto promise = std::make_shared<std::promise<std::optional<std::string>>>();
    auto future = promise->get_future();
    // The lambda captures nothing on purpose. The lambda object is gone once this statement ends,
    // while the coroutine may still be suspended; parameters are moved or copied into the
    // coroutine's own frame and stay valid.
    spawn_command_task([](Receiver<std::string> receiver,
                          std::shared_ptr<std::promise<std::optional<std::string>>> promise)
                           -> asio::awaitable<void> {
        promise->set_value(co_await receiver.recv());
    }(std::move(receiver), promise));
    return future;
}

TEST(BoundedChannel, HoldsOneItemAndHandsBackTheRest) {
    auto [sender, receiver] = bounded_channel<std::string>(1);
    // An empty result means the item was taken. A refused item comes back as the result, so the
    // caller does not lose it.
    EXPECT_EQ(sender.try_send("first"), std::nullopt);
    EXPECT_EQ(sender.try_send("second"), std::optional<std::string>("second"));

    auto received = receive_on_pool(std::move(receiver));
    ASSERT_EQ(received.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(received.get(), "first");
}

TEST(BoundedChannel, ItemQueuedBeforeTheLastSenderWentIsStillReceived) {
    auto [sender, receiver] = bounded_channel<std::string>(1);
    EXPECT_EQ(sender.try_send("kept"), std::nullopt);
    { auto gone = std::move(sender); }
    // Receiving starts after the last sender has gone, so the item must come out of the queue and
    // closing must not discard it.
    auto received = receive_on_pool(std::move(receiver));
    ASSERT_EQ(received.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(received.get(), "kept");
}

TEST(BoundedChannel, ClosesOnlyWhenTheLastCopyOfTheSenderGoes) {
    auto [sender, receiver] = bounded_channel<std::string>(1);
    // Wrapped in an optional so that the copy can be destroyed at a chosen moment with reset().
    auto copy = std::optional<Sender<std::string>>(sender);
    auto received = receive_on_pool(std::move(receiver));

    { auto gone = std::move(sender); }
    // Had the channel closed with the first sender, the receiver would have finished with an empty
    // result by now.
    EXPECT_EQ(received.wait_for(100ms), std::future_status::timeout);

    copy.reset();
    ASSERT_EQ(received.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(received.get(), std::nullopt);
}

TEST(BoundedChannel, WaitingReceiverGetsAnItemPutFromAnotherThread) {
    auto [sender, receiver] = bounded_channel<std::string>(1);
    auto received = receive_on_pool(std::move(receiver));
    // Gives the receiver time to suspend on an empty queue, so that the item below has to wake it.
    EXPECT_EQ(received.wait_for(50ms), std::future_status::timeout);

    // The thread owns the last sender, so by the time join() returns the channel has closed as
    // well; the item must still arrive.
    std::thread([sender = std::move(sender)]() mutable {
        EXPECT_EQ(sender.try_send("late"), std::nullopt);
        // A second item finds the queue empty again, but nobody will read it.
        (void)sender.try_send("ignored");
    }).join();
    ASSERT_EQ(received.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(received.get(), "late");
}

TEST(BoundedChannel, PutAfterTheReceiverIsGoneHandsTheItemBack) {
    auto [sender, receiver] = bounded_channel<std::string>(1);
    { auto gone = std::move(receiver); }
    EXPECT_EQ(sender.try_send("orphan"), std::optional<std::string>("orphan"));
}

// Waiting tasks must not occupy worker threads: with every one of many tasks
// suspended, the small pool still runs new work, and every wait settles.
TEST(BoundedChannel, ManyWaitingReceiversHoldNoThread) {
    constexpr int kWaiting = 1000;
    // Keeps the channels open. A sender destroyed at the end of its loop pass would end the wait
    // without an item.
    std::vector<Sender<std::string>> senders;
    std::atomic<int> settled = 0;
    std::atomic<int> started = 0;
    for (int i = 0; i < kWaiting; ++i) {
        auto [sender, receiver] = bounded_channel<std::string>(1);
        senders.push_back(std::move(sender));
        spawn_command_task([](Receiver<std::string> receiver, std::atomic<int>& started,
                              std::atomic<int>& settled) -> asio::awaitable<void> {
            ++started;
            auto item = co_await receiver.recv();
            if (item) {
                ++settled;
            }
        }(std::move(receiver), started, settled));
    }
    // Polls for at most 500 times 10 ms, about five seconds, until every task has begun.
    for (int i = 0; i < 500 && started < kWaiting; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(started, kWaiting);
    // The proof rests on this: with a thread for each task, blocked workers would go unnoticed.
    ASSERT_LT(worker_count(), static_cast<unsigned>(kWaiting));

    std::promise<void> ran;
    spawn_command_task([](std::promise<void>& ran) -> asio::awaitable<void> {
        ran.set_value();
        co_return;
    }(ran));
    EXPECT_EQ(ran.get_future().wait_for(5s), std::future_status::ready);
    // No item has been sent yet, so a count above zero would mean a receiver woke with something
    // nobody put there.
    EXPECT_EQ(settled, 0);

    for (auto& sender : senders) {
        EXPECT_EQ(sender.try_send("done"), std::nullopt);
    }
    for (int i = 0; i < 500 && settled < kWaiting; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(settled, kWaiting);
}

TEST(CommandTask, HandleReportsTheEndOfTheTask) {
    auto [sender, receiver] = bounded_channel<std::string>(1);
    TaskHandle handle =
        spawn_command_task([](Receiver<std::string> receiver) -> asio::awaitable<void> {
            (void)co_await receiver.recv();
        }(std::move(receiver)));
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(handle.is_finished());
    { auto gone = std::move(sender); }
    // The task ends on a pool thread some time after the sender has gone, so the end is polled
    // for.
    for (int i = 0; i < 500 && !handle.is_finished(); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(handle.is_finished());
}

}  // namespace
}  // namespace framework::async
