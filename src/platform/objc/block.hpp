#pragma once
// Blocks: reference-counted handler objects, used as completion handlers.
//
// Our blocks always live on the heap, so `copy_block` behaves like Block_copy on a heap block:
// it answers the same block with one more reference. Every reference (the one from
// `make_block` and each one from `copy_block`) is released once with `release_block`. When the
// last reference goes, the callable is destroyed together with everything it captured; that is
// how a handler that is dropped without being called closes whatever it was meant to answer.

#include <functional>
#include <utility>

#include "platform/objc/runtime.hpp"

namespace platform::objc {

// The class every block object has ("NSBlock").
Class block_class();

class BlockBase : public Object {
  public:
    using Dispose = void (*)(BlockBase*) noexcept;
    explicit BlockBase(Dispose dispose) noexcept : Object(block_class()), dispose_(dispose) {}

    // Destroys the block; called through `dealloc` when the last reference is released.
    void dispose() noexcept { dispose_(this); }

  private:
    Dispose dispose_;
};

template <class Sig>
class Block;

template <class R, class... A>
class Block<R(A...)> final : public BlockBase {
  public:
    template <class F>
    explicit Block(F&& body) : BlockBase(&destroy), body_(std::forward<F>(body)) {}

    // Runs the callable on the calling thread. A block may be invoked more than once; the
    // callable decides what a second call means.
    R invoke(A... args) { return body_(std::forward<A>(args)...); }

  private:
    static void destroy(BlockBase* self) noexcept { delete static_cast<Block*>(self); }

    std::move_only_function<R(A...)> body_;
};

// A new block owned by the caller (one reference).
template <class Sig, class F>
Block<Sig>* make_block(F&& body) {
    return new Block<Sig>(std::forward<F>(body));
}

// The heap copy to hand to a callee that keeps the block: one more reference, owned by the
// caller. Accepts nullptr.
template <class Sig>
Block<Sig>* copy_block(Block<Sig>* block) noexcept {
    objc_retain(block);
    return block;
}

// Releases one reference. Accepts nullptr.
template <class Sig>
void release_block(Block<Sig>* block) noexcept {
    objc_release(block);
}

}  // namespace platform::objc
