/*
 * Turns the menu row controller into the thema row controller. The registration maps BCThema
 * objects to this controller, and each row's ambient colour is taken from its thema's own
 * instance.
 */
#include "news/screens/airmenu/BCThemaMenuCellController.h"

#include "libs/tablekit/DODCellControllerRegistration.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCThema.h"

CORE_DEFINE_CLASS(BCThemaMenuCellController, BCMenuCellController,
                  [](core::ClassBuilder<BCThemaMenuCellController>& c) {
                      c.classFunction("preferedMappedObjects", [](const core::Value&) {
                          return core::Value(core::Array{core::Value(
                              DODCellControllerRegistration::make("BCThemaMenuCellController", "BCThema"))});
                      });
                  })

core::Ref<BCInstance> BCThemaMenuCellController::ambientInstance(const core::Value& object) const {
    auto thema = object.objectAs<BCThema>();
    // An object that is not a thema, or a thema with no instance, gives null, and the base then
    // falls back to the application's colour.
    return thema ? thema->instance() : nullptr;
}
