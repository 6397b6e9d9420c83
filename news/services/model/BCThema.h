#pragma once
// BCThema: a section of a news instance. The user's own thema
// ("diz.tenvora.BCThemaMyThemaIdentifier") lives in the user's own instance
// and is never sent by the server.

#include <string>
#include <vector>

#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/SortDescriptor.h"

class BCInstance;

inline constexpr const char* BCThemaMyThemaIdentifier = "diz.tenvora.BCThemaMyThemaIdentifier";

class BCThema : public store::ManagedObject {
    CORE_OBJECT(BCThema)

public:
    // The user's own thema (and instance), made and saved when missing.
    static core::Ref<BCThema> getOrCreateUserThemaWithManagedObjectContext(
        const core::Ref<store::ManagedObjectContext>& context);
    // order ascending, then name ascending.
    static std::vector<store::SortDescriptor> themaSortDescriptors();

    std::string identifier() const { return stringForKey("identifier"); }
    std::string name() const { return stringForKey("name"); }
    core::Value order() const { return valueForKey("order"); }
    core::Ref<BCInstance> instance() const;

    // "BCThema (<identifier>) <name> for instance <instance name>".
    std::string description() const override;
};
