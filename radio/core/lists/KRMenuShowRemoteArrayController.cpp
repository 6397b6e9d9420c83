/*
 * Prefixes the show list with a fixed "all shows" item. initWithItem builds a set-up show
 * controller and stores the item. arrangedObjects then copies the base class's arranged shows in
 * behind that item.
 */
#include "radio/core/lists/KRMenuShowRemoteArrayController.h"

#include "platform/core/diagnostics/Assert.h"

CORE_DEFINE_CLASS(KRMenuShowRemoteArrayController, KRShowRemoteArrayController,
                  [](core::ClassBuilder<KRMenuShowRemoteArrayController>& c) {
                      c.noFactory();
                      c.property("arrangedObjects", "NSArray", [](const core::Object& o) {
                          return core::Value(static_cast<const KRMenuShowRemoteArrayController&>(o).arrangedObjects());
                      });
                      // Observers of arrangedObjects are told of content, filter predicate and
                      // sort changes, because the prefixed array is rebuilt from them.
                      c.keyPathsAffecting("arrangedObjects", {"content", "filterPredicate", "sortDescriptors"});
                  })

core::Ref<KRMenuShowRemoteArrayController> KRMenuShowRemoteArrayController::initWithItem(core::Ref<core::Object> item) {
    CORE_ASSERT(item != nullptr, "the menu show list needs its all-shows item");
    auto controller = std::make_shared<KRMenuShowRemoteArrayController>();
    controller->setUp();
    controller->setAllShowsItem(std::move(item));
    return controller;
}

core::Array KRMenuShowRemoteArrayController::arrangedObjects() const {
    const core::Array& shows = HSArrayController::arrangedObjects();
    core::Array arranged;
    arranged.reserve(shows.size() + 1);
    // The item comes first even when no show is arranged; a null item is left out.
    if (allShowsItem_) arranged.push_back(core::Value(allShowsItem_));
    arranged.insert(arranged.end(), shows.begin(), shows.end());
    return arranged;
}
