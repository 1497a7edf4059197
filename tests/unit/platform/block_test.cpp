#include "platform/objc/block.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace objc = platform::objc;

namespace {

// Counts how many of its copies are alive, the way a captured reply channel would.
struct Capture {
    explicit Capture(int* alive) : alive(alive) { ++*alive; }
    Capture(Capture&& other) noexcept : alive(std::exchange(other.alive, nullptr)) {}
    Capture(const Capture&) = delete;
    ~Capture() {
        if (alive != nullptr)
            --*alive;
    }
    int* alive;
};

TEST(Block, LastReleaseDestroysWhatItCaptured) {
    int alive = 0;
    auto* block = objc::make_block<int(int)>(
        [capture = Capture(&alive)](int x) { return x + (capture.alive != nullptr ? 1 : 0); });
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(block->invoke(41), 42);

    // The heap copy is the same block with one more reference, owned by the callee.
    auto* heap = objc::copy_block(block);
    EXPECT_EQ(heap, block);
    EXPECT_EQ(objc::objc_retainCount(heap), 2u);
    objc::release_block(block);
    EXPECT_EQ(alive, 1);  // the callee still holds it
    EXPECT_EQ(heap->invoke(1), 2);
    objc::release_block(heap);
    EXPECT_EQ(alive, 0);
}

TEST(Block, ABlockReleasedUnusedStillDisposes) {
    int alive = 0;
    auto* block = objc::make_block<void()>([capture = Capture(&alive)] {});
    objc::release_block(objc::copy_block(block));
    EXPECT_EQ(alive, 1);
    objc::release_block(block);
    EXPECT_EQ(alive, 0);
    objc::release_block<void()>(nullptr);  // accepted, like objc_release(nil)
}

TEST(Block, MoveOnlyCapturesAreKept) {
    auto* block = objc::make_block<int()>([value = std::make_unique<int>(5)] { return *value; });
    EXPECT_EQ(block->invoke(), 5);
    objc::release_block(block);
}

}  // namespace
