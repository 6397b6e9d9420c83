#pragma once
// core::WorkOverTurns: work on many items spread over turns of the main loop,
// a share a turn, so that no turn holds the main thread for all of them (a
// fetch making 100,000 objects, a save copying their rows, an array
// controller reading their sort keys).
//
// It keeps the place reached and posts the next share; the owner keeps what
// the items make, and decides when the work is stale (starts it over) or
// must end now (takes the rest in one share).
//
//   shares_.restart(items.size());
//   shares_.postShare(weakSelf, [this] { doSome(kPerTurn); });  // a later turn
//
//   void doSome(std::size_t count) {
//       auto [begin, end] = shares_.take(count);
//       for (std::size_t i = begin; i < end; ++i) work(items[i]);
//       if (!shares_.finished()) shares_.postShare(weakSelf, [this] { doSome(kPerTurn); });
//       else finish();
//   }
//
// Main thread only.

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>

namespace core {

class WorkOverTurns {
public:
    // A share with this count takes every item left.
    static constexpr std::size_t AllLeft = std::numeric_limits<std::size_t>::max();

    struct Share {
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    WorkOverTurns() = default;
    WorkOverTurns(const WorkOverTurns&) = delete;
    WorkOverTurns& operator=(const WorkOverTurns&) = delete;

    // Starts over from the first of `count` items; a share posted before
    // does not run.
    void restart(std::size_t count);
    // The next share, at most `count` items, counted as done.
    Share take(std::size_t count);
    // Whether every item was taken.
    bool finished() const noexcept { return next_ == count_; }
    std::size_t next() const noexcept { return next_; }
    std::size_t count() const noexcept { return count_; }

    // Runs `share` in a later turn of the main loop, holding `owner` while
    // it runs; it does not run once the owner is gone, or this work was
    // started over or destroyed.
    void postShare(std::weak_ptr<const void> owner, std::function<void()> share);

private:
    std::size_t count_ = 0;
    std::size_t next_ = 0;
    // Replaced by each restart, gone with the work: what a posted share
    // checks before it runs.
    std::shared_ptr<const char> current_ = std::make_shared<const char>();
};

}  // namespace core
