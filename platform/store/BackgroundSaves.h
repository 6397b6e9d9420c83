#pragma once
// The end of the background saves (ManagedObjectContext::saveInBackground):
// their rows are written on the serial queue "store.save".

namespace store {

// Waits until the writes of every background save begun so far have ended;
// called on the main thread, it first finishes preparing the saves that
// main-queue contexts are still preparing.
// For the end of a program, so that exit() never tears down what a write
// still uses and the rows reach the file. Not from the save queue itself.
void waitForBackgroundSaves();

}  // namespace store
