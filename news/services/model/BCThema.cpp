/*
 * Finds or creates the user's own thema, gives the sort order of themas and builds a readable
 * description of one.
 */
#include "news/services/model/BCThema.h"

#include "news/services/model/BCInstance.h"
#include "news/services/model/BCModelSupport.h"
#include "news/services/resources/BCResources.h"
#include "platform/core/diagnostics/Log.h"

CORE_DEFINE_CLASS(BCThema, store::ManagedObject, [](core::ClassBuilder<BCThema>& c) {})

core::Ref<BCThema> BCThema::getOrCreateUserThemaWithManagedObjectContext(
    const core::Ref<store::ManagedObjectContext>& context) {
    // The user's instance is fetched or made first, because the thema is looked up by it and
    // linked to it; without an instance there is no thema.
    auto instance = BCInstance::getOrCreateUserInstanceWithManagedObjectContext(context);
    if (!instance) return nullptr;
    auto found =
        bcmodel::fetch(*context, "Thema",
                       store::Predicate::withFormat("identifier = %@ AND instance = %@",
                                                    {core::Value(BCThemaMyThemaIdentifier), core::Value(instance)}));
    // When several themas match, the last one fetched is used.
    if (!found.empty()) return std::dynamic_pointer_cast<BCThema>(found.back());

    auto thema = std::dynamic_pointer_cast<BCThema>(context->insertNewObject("Thema"));
    if (!thema) return nullptr;
    thema->setValueForKey(core::Value(BCThemaMyThemaIdentifier), "identifier");
    auto name = BCLocalizedString("Mon flux d'actus");
    // With no resource bundle, the name is stored as an empty value instead of text.
    thema->setValueForKey(name ? core::Value(*name) : core::Value(), "name");
    thema->setValueForKey(core::Value(instance), "instance");
    core::ErrorPtr error;
    // A failed save is only logged: the new thema is still returned and stays unsaved in the
    // context.
    if (!context->save(&error)) CORE_LOG("cannot save the user's thema: %@", error);
    return thema;
}

// Each pair is a key and whether it sorts ascending; themas with equal orders are sorted by name.
std::vector<store::SortDescriptor> BCThema::themaSortDescriptors() { return {{"order", true}, {"name", true}}; }

core::Ref<BCInstance> BCThema::instance() const { return objectForKey<BCInstance>("instance"); }

std::string BCThema::description() const {
    auto owner = instance();
    return "BCThema (" + identifier() + ") " + name() + " for instance " +
           (owner ? owner->name() : std::string("(null)"));
}
