#pragma once
// What the client's three source files share (BCClient.cpp: reads,
// BCClientPosts.cpp: posts, BCClientSession.cpp: session); for BCClient only.

#include "platform/core/threads/ThreadChecker.h"
#include "platform/store/ManagedObjectContext.h"

namespace bcclient {

// The rule of the client's static members that touch the session or post:
// the main thread, as the client's own.
const core::ThreadChecker& mainThreadChecker();

// Saves the context; a failure is logged and the changes are kept (the news
// store is a cache).
void saveIgnoringFailure(store::ManagedObjectContext* context);

}  // namespace bcclient
