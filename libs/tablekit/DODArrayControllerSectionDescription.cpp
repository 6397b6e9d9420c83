/*
 * Adapts an array controller's arranged objects into a table section: its rows are those objects,
 * followed by the extra cells in `cells`. make builds the instance, gives it an address-based
 * identifier and attaches the controller. setArrayController, the destructor and
 * commitDeletionForObjectAtIndex all go through the start/stop pair, and the
 * observingArrangedObjects_ flag keeps that pair balanced, so an observer is never added twice or
 * removed when absent. Row indexes below the arranged count go to the object handlers, higher ones
 * to the extra-cell handler. Each arranged-objects change that alters the array is reposted as a
 * ContentDidChangeNotification with this section as sender.
 */
#include "libs/tablekit/DODArrayControllerSectionDescription.h"

#include <cstdio>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/objects/Class.h"
#include "platform/core/objects/NotificationCenter.h"

CORE_DEFINE_CLASS(DODArrayControllerSectionDescription, DODSectionDescriptionProtocol)

namespace {
// Given as the context both when adding and when removing the observer, and checked in
// observeValueForKeyPath to tell this observation apart from the ones the base class handles.
const char* const kArrangedObjectsContext = "rez.azivizivuvuzav.HSArrayControllerSectionDescriptionContext";
}  // namespace

core::Ref<DODArrayControllerSectionDescription> DODArrayControllerSectionDescription::make(
    core::Ref<HSArrayController> arrayController) {
    auto section = std::make_shared<DODArrayControllerSectionDescription>();
    char buffer[128];
    // Class name plus the object's address, e.g. "<DODArrayControllerSectionDescription> 0x…", so
    // two live sections never share one; snprintf truncates anything longer than the 128-byte
    // buffer.
    std::snprintf(buffer, sizeof buffer, "<%s> %p", section->className().c_str(),
                  static_cast<const void*>(section.get()));
    section->identifier_ = buffer;
    // A null controller is accepted: the section then has zero objects and starts no observation.
    section->setArrayController(std::move(arrayController));
    return section;
}

DODArrayControllerSectionDescription::~DODArrayControllerSectionDescription() { stopObservingArrangedObjects(); }

void DODArrayControllerSectionDescription::setArrayController(core::Ref<HSArrayController> arrayController) {
    CORE_CHECK_THREAD(threadChecker_);
    // Setting the same controller again returns before stopping, so the existing observation is
    // kept rather than removed and re-added.
    if (arrayController == arrayController_) return;
    // Must come before the assignment, because removeObserver has to reach the old controller,
    // which holds the registration.
    stopObservingArrangedObjects();
    arrayController_ = std::move(arrayController);
    startObservingArrangedObjects();
}

void DODArrayControllerSectionDescription::startObservingArrangedObjects() {
    CORE_CHECK_THREAD(threadChecker_);
    if (observingArrangedObjects_ || !arrayController_) return;
    arrayController_->addObserver(*this, "arrangedObjects", core::ObservingOptionNew | core::ObservingOptionOld,
                                  kArrangedObjectsContext);
    observingArrangedObjects_ = true;
}

void DODArrayControllerSectionDescription::stopObservingArrangedObjects() {
    CORE_CHECK_THREAD(threadChecker_);
    if (!observingArrangedObjects_ || !arrayController_) return;
    arrayController_->removeObserver(*this, "arrangedObjects", kArrangedObjectsContext);
    observingArrangedObjects_ = false;
}

std::size_t DODArrayControllerSectionDescription::numberOfRows() {
    // Objects come first, then extra cells: 3 arranged objects and 2 cells give 5 rows, with rows
    // 0–2 the objects and rows 3–4 the cells.
    return (arrayController_ ? arrayController_->arrangedObjects().size() : 0) + cells.size();
}

const core::Array* DODArrayControllerSectionDescription::objectsInSection() {
    // Answers an empty array rather than null when there is no controller, so callers can
    // dereference the result without checking.
    static const core::Array none;
    return arrayController_ ? &arrayController_->arrangedObjects() : &none;
}

void DODArrayControllerSectionDescription::didSelectObjectAtIndex(std::size_t index) {
    CORE_CHECK_THREAD(threadChecker_);
    std::size_t count = arrayController_ ? arrayController_->arrangedObjects().size() : 0;
    if (index < count) {
        // The selection is updated first, so a handler that reads the controller's selection sees
        // this row.
        if (automaticallyUpdatesSelection) arrayController_->setSelectionIndex(index);
        if (objectSelectedHandler) objectSelectedHandler(arrayController_->arrangedObjects()[index]);
        return;
    }
    CORE_ASSERT(index < count + cells.size(), "row %zu beyond the %zu rows of the section", index,
                count + cells.size());
    // Rows past the objects index into cells: with 3 objects, row 4 calls extraCellHandler(1).
    if (extraCellHandler) extraCellHandler(index - count);
}

void DODArrayControllerSectionDescription::commitDeletionForObjectAtIndex(std::size_t index) {
    CORE_CHECK_THREAD(threadChecker_);
    std::size_t count = arrayController_ ? arrayController_->arrangedObjects().size() : 0;
    // An extra-cell row has no object behind it; the table controller never
    // offers it for deletion (see DODTableViewController).
    CORE_ASSERT(index < count, "cannot delete row %zu: the section has %zu objects", index, count);
    // Observation is paused around the removal, so this section posts no
    // ContentDidChangeNotification for a deletion it commits itself.
    stopObservingArrangedObjects();
    // Copied before the removal; the object is then removed by value, not by row index.
    core::Value object = arrayController_->arrangedObjects()[index];
    arrayController_->removeObject(object);
    startObservingArrangedObjects();
}

void DODArrayControllerSectionDescription::observeValueForKeyPath(std::string_view keyPath, core::Object& object,
                                                                  const core::Change& change,
                                                                  core::ObservationContext context) {
    CORE_CHECK_THREAD(threadChecker_);
    // Other contexts or other senders go to the base implementation unchanged.
    if (context != kArrangedObjectsContext || &object != arrayController_.get()) {
        DODSectionDescriptionProtocol::observeValueForKeyPath(keyPath, object, change, context);
        return;
    }
    const core::Value& before = change.oldValue;
    const core::Value& after = change.newValue;
    // This early return applies only when both old and new values are arrays; a non-array on
    // either side always posts.
    if (before.isArray() && after.isArray() && before.array() == after.array()) return;
    core::Dictionary userInfo;
    core::Dictionary changeInfo;
    changeInfo.set("kind", core::Value(static_cast<std::int64_t>(change.kind)));
    changeInfo.set("new", after);
    changeInfo.set("old", before);
    // The change's kind, new value and old value are nested in userInfo under the notification's
    // own name as the key.
    userInfo.set(ContentDidChangeNotification, core::Value(changeInfo));
    core::NotificationCenter::defaultCenter().post(ContentDidChangeNotification, this, std::move(userInfo));
}
