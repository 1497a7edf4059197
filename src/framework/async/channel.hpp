// A bounded queue between any thread that produces items and one coroutine on
// the async run time that waits for them.
//
// Putting never waits: a full queue, or one whose receiver is gone, hands the
// item back. The queue closes when its last Sender is destroyed. Waiting
// suspends the coroutine and holds no thread; the coroutine resumes on the
// executor it was waiting on.
#pragma once

#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace framework::async {
namespace detail {

// A suspended recv, waiting for an item or for the queue to close.
template <class T>
class Waiter {
  public:
    virtual ~Waiter() = default;
    // Resumes the waiting coroutine on its own executor, never inline.
    virtual void complete(std::optional<T> item) && = 0;
};

template <class T, class Handler>
class HandlerWaiter final : public Waiter<T> {
  public:
    explicit HandlerWaiter(Handler handler) : handler_(std::move(handler)) {}

    void complete(std::optional<T> item) && override {
        auto executor = asio::get_associated_executor(handler_);
        asio::post(executor, [handler = std::move(handler_), item = std::move(item)]() mutable {
            std::move(handler)(std::move(item));
        });
    }

  private:
    Handler handler_;
};

template <class T>
struct ChannelState {
    explicit ChannelState(std::size_t capacity) : capacity(capacity) {}

    std::mutex mutex;
    const std::size_t capacity;
    std::deque<T> items;
    std::size_t senders = 1;
    bool receiver_alive = true;
    std::unique_ptr<Waiter<T>> waiter;
};

}  // namespace detail

template <class T>
class Receiver;

// The sending end. Copies share the queue; the queue closes when the last one
// goes. Safe from any thread.
template <class T>
class Sender {
  public:
    Sender(const Sender& other) : state_(other.state_) {
        if (state_) {
            std::lock_guard lock(state_->mutex);
            ++state_->senders;
        }
    }
    Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
    Sender& operator=(Sender other) noexcept {
        std::swap(state_, other.state_);
        return *this;
    }
    ~Sender() { close(); }

    // Puts `item` without waiting. Answers nothing when the queue took it, or
    // the item itself when the queue is full or its receiver is gone.
    std::optional<T> try_send(T item) {
        if (!state_) {
            return item;
        }
        std::unique_lock lock(state_->mutex);
        if (!state_->receiver_alive || state_->items.size() >= state_->capacity) {
            return item;
        }
        if (auto waiter = std::move(state_->waiter)) {
            lock.unlock();
            std::move(*waiter).complete(std::move(item));
            return std::nullopt;
        }
        state_->items.push_back(std::move(item));
        return std::nullopt;
    }

  private:
    template <class U>
    friend std::pair<Sender<U>, Receiver<U>> bounded_channel(std::size_t capacity);

    explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

    void close() {
        if (!state_) {
            return;
        }
        std::unique_ptr<detail::Waiter<T>> waiter;
        {
            std::lock_guard lock(state_->mutex);
            if (--state_->senders == 0 && state_->items.empty()) {
                waiter = std::move(state_->waiter);
            }
        }
        // Outside the lock: waking the receiver may run arbitrary code.
        if (waiter) {
            std::move(*waiter).complete(std::nullopt);
        }
        state_.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

// The receiving end: one owner, one recv at a time. Items left in the queue
// when it goes are discarded.
template <class T>
class Receiver {
  public:
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
        Receiver previous(std::move(*this));
        state_ = std::move(other.state_);
        return *this;
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() {
        if (!state_) {
            return;
        }
        std::deque<T> discarded;
        std::lock_guard lock(state_->mutex);
        state_->receiver_alive = false;
        discarded.swap(state_->items);
    }

    // The next item, or nothing once the queue is empty and every sender is
    // gone. Suspends the calling coroutine until then.
    asio::awaitable<std::optional<T>> recv() {
        if (auto ready = take_ready()) {
            co_return std::move(*ready);
        }
        // Built outside the co_await expression: GCC 12 mishandles temporaries
        // with destructors inside one.
        auto wait = asio::async_initiate<decltype(asio::use_awaitable), void(std::optional<T>)>(
            WaitInitiation{state_}, asio::use_awaitable);
        std::optional<T> item = co_await std::move(wait);
        co_return item;
    }

  private:
    template <class U>
    friend std::pair<Sender<U>, Receiver<U>> bounded_channel(std::size_t capacity);

    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

    // Parks the waiting coroutine's handler, or completes it at once when an
    // item or the close came in meanwhile.
    struct WaitInitiation {
        std::shared_ptr<detail::ChannelState<T>> state;

        template <class Handler>
        void operator()(Handler handler) const {
            std::unique_lock lock(state->mutex);
            std::optional<T> item;
            if (!state->items.empty()) {
                item.emplace(std::move(state->items.front()));
                state->items.pop_front();
            } else if (state->senders != 0) {
                state->waiter =
                    std::make_unique<detail::HandlerWaiter<T, Handler>>(std::move(handler));
                return;
            }
            lock.unlock();
            detail::HandlerWaiter<T, Handler>(std::move(handler)).complete(std::move(item));
        }
    };

    // An item already queued, or the closed queue's nothing, without suspending.
    std::optional<std::optional<T>> take_ready() {
        std::lock_guard lock(state_->mutex);
        if (!state_->items.empty()) {
            std::optional<T> item(std::move(state_->items.front()));
            state_->items.pop_front();
            return item;
        }
        if (state_->senders == 0) {
            // Built in place: copying an empty inner optional trips GCC 12's
            // maybe-uninitialized warning at -O2.
            return std::optional<std::optional<T>>(std::in_place);
        }
        return std::nullopt;
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

// A queue with room for `capacity` items (at least one).
template <class T>
std::pair<Sender<T>, Receiver<T>> bounded_channel(std::size_t capacity) {
    auto state = std::make_shared<detail::ChannelState<T>>(capacity == 0 ? 1 : capacity);
    return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace framework::async
