/*
 * Wraps the work in detail::AwaitedWork and posts it to the main run loop, returning at once.
 */
#include "platform/core/threads/MainAwaitedWork.h"

#include "platform/core/threads/AwaitedWork.h"
#include "platform/core/threads/RunLoop.h"

namespace core {

void postMainAwaitedWork(std::function<void()> work) { RunLoop::main().post(detail::AwaitedWork{std::move(work)}); }

}  // namespace core
