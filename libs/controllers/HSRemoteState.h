#pragma once
// The remote states of the remote controllers.

enum HSRemoteState : long {
    HSRemoteStateIdle = 0,      // nothing read yet, or the last read failed
    HSRemoteStateReading = 1,   // a read is running
    HSRemoteStateUpdating = 2,  // never entered; counts as syncing and updating
    HSRemoteStateRead = 3,      // the last read succeeded
};
