#pragma once
// core::JSON::PlacePolicy: when the JSON reader looks for what a place of its
// objects repeats (a place: one position at one depth, which the objects of
// a list fill item after item), and when it stops, because looking no longer
// pays there. The reader's own (JSON.cpp); it is a type of its own so that
// its rules are named and tested apart.

#include <cstdint>

namespace core::JSON {

class PlacePolicy {
public:
    // A longer text that changed at this many items in a row is no longer
    // remembered at its place (titles, addresses of articles).
    static constexpr std::uint32_t TextChangesRemembered = 8;
    // Small objects looked up at a place before it judges whether that pays.
    static constexpr std::uint32_t ObjectTrial = 32;
    // The lookups pay while at least one in this many finds the object.
    static constexpr std::uint32_t FoundOneIn = 8;
    // A place that stopped looking still looks at one item in this many.
    static constexpr std::uint32_t LookAgainEvery = 256;

    // The text read at the place is the one it remembers.
    void textRepeated() { textChanges_ = 0; }
    // It is another (counted): whether the place is to remember the new one.
    bool shouldRememberChangedText() {
        ++textChanges_;
        return textChanges_ <= TextChangesRemembered || textChanges_ % LookAgainEvery == 0;
    }

    // A small object is read at the place (counted): whether it is to be
    // looked up among the shared ones.
    bool shouldLookUpObject() { return objectsPay() || ++objectsBuilt_ % LookAgainEvery == 0; }
    // The outcome of that lookup: a find where lookups no longer paid
    // starts the trial again.
    void objectLookedUp(bool found) {
        if (found && !objectsPay()) {
            objectLookups_ = objectsFound_ = 0;
            return;
        }
        ++objectLookups_;
        objectsFound_ += found;
    }

private:
    bool objectsPay() const { return objectLookups_ < ObjectTrial || objectsFound_ * FoundOneIn >= objectLookups_; }

    std::uint32_t textChanges_ = 0;
    std::uint32_t objectLookups_ = 0, objectsFound_ = 0, objectsBuilt_ = 0;
};

}  // namespace core::JSON
