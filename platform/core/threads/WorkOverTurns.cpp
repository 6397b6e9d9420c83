/*
 * Keeps the next item's index out of count_ and posts later shares on the main dispatch queue. A
 * posted share holds weak pointers only, so it is skipped once its owner, or the current_ token
 * that restart replaces, is gone.
 */
#include "platform/core/threads/WorkOverTurns.h"

#include <utility>

#include "platform/core/threads/DispatchQueue.h"

namespace core {

void WorkOverTurns::restart(std::size_t count) {
    count_ = count;
    next_ = 0;
    current_ = std::make_shared<const char>();
}

WorkOverTurns::Share WorkOverTurns::take(std::size_t count) {
    // Comparing the remainder keeps next_ + count from overflowing with AllLeft: with 3 of 10
    // items left, take(AllLeft) gives [7, 10).
    Share share{next_, count_ - next_ <= count ? count_ : next_ + count};
    next_ = share.end;
    return share;
}

void WorkOverTurns::postShare(std::weak_ptr<const void> owner, std::function<void()> share) {
    DispatchQueue::main().async(
        [owner = std::move(owner), current = std::weak_ptr<const char>(current_), share = std::move(share)] {
            auto held = owner.lock();
            if (!held || current.expired()) return;
            share();
        });
}

}  // namespace core
