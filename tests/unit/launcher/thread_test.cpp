/*
 * Checks that threads start with the requested name and stack size, that a joined handle waits for
 * its thread, and that a failed start is returned as an error. look_at_this_thread runs on the new
 * thread and asks pthread for the values actually in force.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "platform/thread/spawn_thread.hpp"

namespace platform {
namespace {

struct Seen {
    std::string name;
    std::size_t stack = 0;
};

Seen look_at_this_thread() {
    Seen seen;
    char name[64] = {};
    ::pthread_getname_np(::pthread_self(), name, sizeof name);
    seen.name = name;
    pthread_attr_t attributes;
    ::pthread_getattr_np(::pthread_self(), &attributes);
    ::pthread_attr_getstacksize(&attributes, &seen.stack);
    ::pthread_attr_destroy(&attributes);
    return seen;
}

TEST(SpawnThread, NameAndStackSize) {
    // Linux keeps 15 characters of a thread name plus the final NUL, so the long name is seen as
    // "a-name-longer-t".
    struct Case {
        std::size_t stack;
        std::string name, seen_name;
    } cases[] = {
        {std::size_t{8} << 20, "manifest", "manifest"},
        {kDefaultStack, "a-name-longer-than-fifteen", "a-name-longer-t"},
        {1000, "tiny", "tiny"},  // rounded up to what pthread accepts
    };
    for (const auto& c : cases) {
        Seen seen;
        auto thread = spawn_thread(c.stack, c.name, [&] { seen = look_at_this_thread(); });
        ASSERT_TRUE(thread.has_value()) << thread.error().text();
        // The join must come before seen is read, since the new thread writes to it.
        thread->join();
        EXPECT_EQ(seen.name, c.seen_name);
        // glibc may hand out a larger cached stack, never a smaller one.
        EXPECT_GE(seen.stack, std::max<std::size_t>(c.stack, PTHREAD_STACK_MIN));
    }
}

TEST(SpawnThread, DestructorJoins) {
    std::atomic<bool> done = false;
    {
        auto thread = spawn_thread(kDefaultStack, "", [&] {
            // The pause makes it very likely that done would still be false if leaving the block
            // did not join.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            done = true;
        });
        ASSERT_TRUE(thread.has_value());
    }
    EXPECT_TRUE(done);
}

TEST(SpawnDetachedThread, RunsTheBodyOnItsOwn) {
    std::promise<std::size_t> stack;
    auto started =
        spawn_detached_thread(kDefaultStack, [&] { stack.set_value(look_at_this_thread().stack); });
    ASSERT_TRUE(started.has_value());
    // A detached thread cannot be joined, so get waits for the body to deliver its value.
    EXPECT_GE(stack.get_future().get(), kDefaultStack);
}

TEST(SpawnThread, CreationFailureIsTheSystemsError) {
    // No system gives a thread a stack of half the address space.
    auto thread = spawn_thread(SIZE_MAX / 2, "huge", [] {});
    ASSERT_FALSE(thread.has_value());
    // "(os error " takes 10 characters, two digits and the bracket 3 more, so the text must end in
    // a two-digit error number.
    EXPECT_EQ(thread.error().text().find("(os error "), thread.error().text().size() - 13);
}

}  // namespace
}  // namespace platform
