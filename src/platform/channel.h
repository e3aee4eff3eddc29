#pragma once
// A channel between threads: a worker owns its inputs, sends its results,
// and the GUI thread takes them with try_recv once per frame. When every
// sender is gone the receiver sees Closed after the queued values; when the
// receiver is gone send() returns false so a worker can stop early.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace bw {

namespace detail {

template <class T>
struct ChannelState {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<T> queue;
    int senders = 1;
    bool receiver_alive = true;
};

}  // namespace detail

enum class RecvStatus { Value, Empty, Closed };

template <class T>
struct RecvResult {
    RecvStatus status;
    std::optional<T> value;
};

template <class T>
class Sender {
public:
    explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
    Sender(const Sender& other) : state_(other.state_) {
        if (state_) {
            std::lock_guard lock(state_->mutex);
            ++state_->senders;
        }
    }
    Sender(Sender&& other) noexcept = default;
    Sender& operator=(Sender other) noexcept {
        std::swap(state_, other.state_);
        return *this;
    }
    ~Sender() { close(); }

    // False when the receiver has gone away (the value is dropped).
    bool send(T value) {
        if (!state_) return false;
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->receiver_alive) return false;
            state_->queue.push_back(std::move(value));
        }
        state_->ready.notify_one();
        return true;
    }

    void close() {
        if (!state_) return;
        {
            std::lock_guard lock(state_->mutex);
            --state_->senders;
        }
        state_->ready.notify_all();
        state_.reset();
    }

private:
    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
class Receiver {
public:
    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
        if (this != &other) {
            release();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() { release(); }

    RecvResult<T> try_recv() {
        if (!state_) return {RecvStatus::Closed, std::nullopt};
        std::lock_guard lock(state_->mutex);
        return take_locked();
    }

    // Blocks until a value arrives or every sender is gone.
    RecvResult<T> recv() {
        if (!state_) return {RecvStatus::Closed, std::nullopt};
        std::unique_lock lock(state_->mutex);
        state_->ready.wait(lock, [&] { return !state_->queue.empty() || state_->senders == 0; });
        return take_locked();
    }

private:
    RecvResult<T> take_locked() {
        if (!state_->queue.empty()) {
            RecvResult<T> result{RecvStatus::Value, std::move(state_->queue.front())};
            state_->queue.pop_front();
            return result;
        }
        return {state_->senders == 0 ? RecvStatus::Closed : RecvStatus::Empty, std::nullopt};
    }

    // The dropped values are destroyed after the lock is released: one may
    // hold a sender of this very channel (a task that posts follow-up tasks),
    // whose destructor takes the lock again.
    void release() {
        if (!state_) return;
        std::deque<T> dropped;
        {
            std::lock_guard lock(state_->mutex);
            state_->receiver_alive = false;
            dropped.swap(state_->queue);
        }
        state_.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
    auto state = std::make_shared<detail::ChannelState<T>>();
    return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace bw
