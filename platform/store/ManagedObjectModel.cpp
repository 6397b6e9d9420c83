/*
 * Reads a model, an XML <model> of <entity> elements with attribute and relationship children,
 * into a ManagedObjectModel. modelFromXML checks each element's names, flags, types and defaults.
 * link then resolves names: parents, inherited property slots, each entity's family, destinations
 * and inverses. assignStorage maps each inheritance tree onto one table, choosing column names,
 * how each relationship is kept and the join tables' names. Any failure reports a ModelReadError
 * through fail and returns null, so a half-built model is never handed out.
 */
#include "platform/store/ManagedObjectModel.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "platform/core/files/Paths.h"
#include "platform/core/formats/XMLDocument.h"
#include "platform/store/StoreError.h"

namespace store {

namespace {

core::ErrorPtr modelError(const std::string& what) { return makeError(ModelReadError, "invalid model: " + what); }

// Model names become SQL identifiers, so only plain names are allowed: a
// letter, then letters, digits and underscores. A leading underscore is kept
// for the store's own columns and tables.
bool isPlainName(std::string_view s) {
    // The first character must be a letter, so "_pk" is refused here and "Radio_2" passes. A name
    // longer than 128 characters is refused as well.
    if (s.empty() || s.size() > 128 || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// An absent attribute takes the fallback and succeeds. A present one is matched in any case, so
// "Yes" reads as true, while "on" fails and leaves out untouched.
bool parseFlag(const std::optional<std::string>& text, bool fallback, bool& out) {
    if (!text) {
        out = fallback;
        return true;
    }
    std::string t = *text;
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
    if (t == "yes" || t == "true" || t == "1")
        out = true;
    else if (t == "no" || t == "false" || t == "0")
        out = false;
    else
        return false;
    return true;
}

bool parseDefault(const AttributeDescription& a, const std::string& text, core::Value& out) {
    // coerced is computed for every type, but only the default branch below uses it.
    core::Value coerced = a.coerce(core::Value(text));
    switch (a.attributeType()) {
        case AttributeType::String:
            out = core::Value(text);
            return true;
        case AttributeType::Date:
            // A date default is written as seconds since 1970.
            {
                char* end = nullptr;
                double seconds = std::strtod(text.c_str(), &end);
                // strtod must consume the whole text: "86400" is one day after 1970, while
                // "86400s" leaves end on the 's' and is refused.
                if (text.empty() || *end) return false;
                out = core::Value(core::Date{seconds});
            }
            return true;
        case AttributeType::Decimal:
            if (auto d = core::Decimal::parse(text)) {
                out = core::Value(*d);
                return true;
            }
            return false;
        default:
            // The default is refused when coercion still leaves a string, or when acceptsValue
            // rejects the coerced value.
            if (coerced.isString() || !a.acceptsValue(coerced)) return false;
            out = coerced;
            return true;
    }
}

}  // namespace

std::shared_ptr<const ManagedObjectModel> ManagedObjectModel::modelAtPath(const std::string& path,
                                                                          core::ErrorPtr* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path file(path);
    // A directory names its own model file by its stem: "Models/Radio.momd" reads
    // "Models/Radio.momd/Radio.mom". An error from is_directory counts as not a directory, so the
    // path is read as a file.
    if (fs::is_directory(file, ec)) file /= file.stem().string() + ".mom";
    auto text = core::Paths::readFile(file.string());
    if (!text) {
        fail(error, makeError(ModelReadError, "cannot read the model file " + file.string()));
        return nullptr;
    }
    return modelFromXML(*text, error);
}

std::shared_ptr<const ManagedObjectModel> ManagedObjectModel::modelFromXML(std::string_view xml,
                                                                           core::ErrorPtr* error) {
    core::ErrorPtr xmlError;
    auto document = core::XMLDocument::parse(xml, &xmlError);
    if (!document) {
        // The XML error's short text goes into the message, and its full description goes under
        // the underlying-error key. Both become empty when the parser gave no error object.
        fail(error,
             makeError(ModelReadError,
                       "the model file is not well-formed XML: " +
                           (xmlError ? xmlError->localizedDescription() : std::string()),
                       {{core::Error::UnderlyingErrorKey, core::Value(xmlError ? xmlError->description() : "")}}));
        return nullptr;
    }
    auto root = document->root();
    if (!root || root->name() != "model") {
        fail(error, modelError("the root element must be <model>"));
        return nullptr;
    }
    std::shared_ptr<ManagedObjectModel> model(new ManagedObjectModel());
    model->name_ = root->attribute("name").value_or("");
    for (const core::XMLElement& e : root->elementsForName("entity")) {
        auto entity = std::make_unique<EntityDescription>();
        // A missing name becomes the empty string, which isPlainName refuses just below.
        entity->name_ = e.attribute("name").value_or("");
        entity->className_ = e.attribute("class").value_or("");
        entity->parentName_ = e.attribute("parent").value_or("");
        entity->model_ = model.get();
        if (!isPlainName(entity->name_)) {
            fail(error, modelError("bad entity name \"" + entity->name_ + "\""));
            return nullptr;
        }
        if (!parseFlag(e.attribute("abstract"), false, entity->abstract_)) {
            fail(error, modelError("bad abstract flag of entity " + entity->name_));
            return nullptr;
        }
        // Every child must be an attribute or a relationship; any other element fails the whole
        // model.
        for (const core::XMLElement& p : e.children()) {
            std::string what = entity->name_ + "." + p.attribute("name").value_or("");
            if (p.name() == "attribute") {
                auto a = std::make_unique<AttributeDescription>();
                a->name_ = p.attribute("name").value_or("");
                a->entity_ = entity.get();
                std::string typeText = p.attribute("type").value_or("");
                char* end = nullptr;
                // The type is a decimal code, not a name. The whole text must parse, and
                // isKnownType must accept the number before it is cast to AttributeType.
                long code = std::strtol(typeText.c_str(), &end, 10);
                if (typeText.empty() || *end || !AttributeDescription::isKnownType(static_cast<int>(code))) {
                    fail(error, modelError("unknown attribute type \"" + typeText + "\" of " + what));
                    return nullptr;
                }
                a->type_ = static_cast<AttributeType>(code);
                // Unless the file says otherwise, an attribute is optional, not indexed and not
                // unique.
                if (!parseFlag(p.attribute("optional"), true, a->optional_) ||
                    !parseFlag(p.attribute("indexed"), false, a->indexed_) ||
                    !parseFlag(p.attribute("unique"), false, a->unique_)) {
                    fail(error, modelError("bad flag of " + what));
                    return nullptr;
                }
                // The key attribute is always searched for: index it even when the file forgets to.
                if (a->name_ == "identifier" || a->unique_) a->indexed_ = true;
                // The default is parsed only after the type is set, because parseDefault chooses
                // its branch by the attribute's type.
                if (auto d = p.attribute("default")) {
                    if (!parseDefault(*a, *d, a->defaultValue_)) {
                        fail(error, modelError("bad default value \"" + *d + "\" of " + what));
                        return nullptr;
                    }
                }
                entity->ownAttributes_.push_back(std::move(a));
            } else if (p.name() == "relationship") {
                auto r = std::make_unique<RelationshipDescription>();
                r->name_ = p.attribute("name").value_or("");
                r->entity_ = entity.get();
                r->destinationName_ = p.attribute("destination").value_or("");
                r->inverseName_ = p.attribute("inverse").value_or("");
                if (!parseFlag(p.attribute("toMany"), false, r->toMany_) ||
                    !parseFlag(p.attribute("ordered"), false, r->ordered_) ||
                    !parseFlag(p.attribute("optional"), true, r->optional_)) {
                    fail(error, modelError("bad flag of " + what));
                    return nullptr;
                }
                // The rule defaults to nullify and is matched in any case, so "Cascade" reads as
                // cascade.
                std::string rule = p.attribute("deleteRule").value_or("nullify");
                std::transform(rule.begin(), rule.end(), rule.begin(), [](unsigned char c) { return std::tolower(c); });
                if (rule == "nullify")
                    r->deleteRule_ = DeleteRule::Nullify;
                else if (rule == "cascade")
                    r->deleteRule_ = DeleteRule::Cascade;
                else if (rule == "deny")
                    r->deleteRule_ = DeleteRule::Deny;
                else if (rule == "noaction")
                    r->deleteRule_ = DeleteRule::NoAction;
                else {
                    fail(error, modelError("unknown delete rule \"" + rule + "\" of " + what));
                    return nullptr;
                }
                entity->ownRelationships_.push_back(std::move(r));
            } else {
                fail(error, modelError("unknown element <" + p.name() + "> in entity " + entity->name_));
                return nullptr;
            }
        }
        // Entities are kept in file order, which link turns into each entity's index.
        model->entities_.push_back(std::move(entity));
    }
    if (!model->link(error)) return nullptr;
    model->assignStorage();
    return model;
}

const EntityDescription* ManagedObjectModel::entityNamed(std::string_view name) const {
    auto found = entitiesByName_.find(name);
    return found == entitiesByName_.end() ? nullptr : found->second;
}

bool ManagedObjectModel::link(core::ErrorPtr* error) {
    for (std::size_t i = 0; i < entities_.size(); ++i) {
        EntityDescription* e = entities_[i].get();
        e->index_ = i;
        entityList_.push_back(e);
        // A name declared twice fails here, before any parent is resolved.
        if (!entitiesByName_.emplace(e->name_, e).second)
            return fail(error, modelError("entity " + e->name_ + " declared twice"));
    }
    for (auto& e : entities_) {
        if (e->parentName_.empty()) continue;
        const EntityDescription* parent = entityNamed(e->parentName_);
        if (!parent) return fail(error, modelError("unknown parent entity " + e->parentName_ + " of " + e->name_));
        e->superentity_ = parent;
        // Sub-entities are listed in file order. This order decides the order of families and of
        // column claims below.
        const_cast<EntityDescription*>(parent)->subentities_.push_back(e.get());
    }
    // Inheritance must be a tree: walking up from any entity ends at a root.
    for (auto& e : entities_) {
        // More steps than there are entities means the walk came back to an entity. With three
        // entities where A's parent is B and B's parent is A, the walk from A reaches step 4 and
        // fails.
        std::size_t steps = 0;
        for (const EntityDescription* p = e.get(); p; p = p->superentity_)
            if (++steps > entities_.size()) return fail(error, modelError("entity inheritance loops at " + e->name_));
    }
    // Properties, parents first so that inherited slots come first.
    std::function<bool(EntityDescription*)> inherit = [&](EntityDescription* e) -> bool {
        const EntityDescription* parent = e->superentity_;
        if (parent) {
            // A sub-entity without a class of its own takes its parent's.
            if (e->className_.empty()) e->className_ = parent->className_;
            e->root_ = parent->root_;
            e->attributes_ = parent->attributes_;
            e->relationships_ = parent->relationships_;
            e->attributesByName_ = parent->attributesByName_;
            e->relationshipsByName_ = parent->relationshipsByName_;
        }
        for (auto& a : e->ownAttributes_) {
            if (!isPlainName(a->name_))
                return fail(error, modelError("bad attribute name \"" + a->name_ + "\" in " + e->name_));
            // hasProperty is asked after the parent's maps were copied in, and after the earlier
            // own properties were added.
            if (e->hasProperty(a->name_))
                return fail(error, modelError("property " + e->name_ + "." + a->name_ + " declared twice"));
            a->slot_ = e->attributes_.size();
            e->attributes_.push_back(a.get());
            e->attributesByName_.emplace(a->name_, a.get());
        }
        for (auto& r : e->ownRelationships_) {
            if (!isPlainName(r->name_))
                return fail(error, modelError("bad relationship name \"" + r->name_ + "\" in " + e->name_));
            if (e->hasProperty(r->name_))
                return fail(error, modelError("property " + e->name_ + "." + r->name_ + " declared twice"));
            r->slot_ = e->relationships_.size();
            e->relationships_.push_back(r.get());
            e->relationshipsByName_.emplace(r->name_, r.get());
        }
        for (const EntityDescription* sub : e->subentities_)
            if (!inherit(const_cast<EntityDescription*>(sub))) return false;
        return true;
    };
    // The recursion starts only at roots and walks down, so every parent is finished before its
    // sub-entities. The loop check above guarantees each entity has a root to start from.
    for (auto& e : entities_)
        if (!e->superentity_ && !inherit(e.get())) return false;
    for (auto& e : entities_) {
        // A family is the entity followed by all its descendants, depth first. For a root, that is
        // the whole tree.
        std::function<void(const EntityDescription*)> collect = [&](const EntityDescription* x) {
            e->family_.push_back(x);
            for (const EntityDescription* s : x->subentities_) collect(s);
        };
        collect(e.get());
    }
    // Destinations, then inverses (which look at the other side's destination).
    for (auto& e : entities_) {
        for (auto& r : e->ownRelationships_) {
            r->destination_ = entityNamed(r->destinationName_);
            if (!r->destination_)
                return fail(error, modelError("unknown destination " + r->destinationName_ + " of " + e->name_ + "." +
                                              r->name_));
        }
    }
    for (auto& e : entities_) {
        for (auto& r : e->ownRelationships_) {
            std::string what = e->name_ + "." + r->name_;
            if (r->inverseName_.empty()) continue;
            const RelationshipDescription* inverse = r->destination_->relationshipNamed(r->inverseName_);
            if (!inverse) return fail(error, modelError("unknown inverse " + r->inverseName_ + " of " + what));
            // Either side may be the more general one: an inverse whose destination is e, a parent
            // of e or a sub-entity of e is accepted.
            if (!e->isKindOfEntity(inverse->destinationEntity()) && !inverse->destinationEntity().isKindOfEntity(*e))
                return fail(error, modelError("the inverse of " + what + " does not lead back to " + e->name_));
            // An inverse may leave its own inverse blank; if it names one, it must name r.
            if (!inverse->inverseName_.empty() && inverse->inverseName_ != r->name_)
                return fail(error, modelError("the inverse of " + what + " names another inverse"));
            r->inverse_ = inverse;
        }
    }
    return true;
}

void ManagedObjectModel::assignStorage() {
    for (auto& root : entities_) {
        if (root->superentity_) continue;
        // Every declaration in the tree gets its own column; a name that two
        // entities of the tree declare is prefixed with the entity's name.
        std::multiset<std::string> declared;
        for (const EntityDescription* e : root->family_) {
            for (auto& a : e->ownAttributes_) declared.insert(a->name_);
            for (auto& r : e->ownRelationships_) declared.insert(r->name_);
        }
        std::set<std::string> taken = {"_pk", "_entity", "_version"};
        auto claim = [&](const EntityDescription* e, const std::string& name) {
            // The root keeps the plain name, and other entities take a prefix on a clash: a "name"
            // on both Station and its sub-entity Radio gives "name" and "Radio_name". Any name
            // still taken gets "_" appended until it is free, and the root claims first because it
            // heads the family.
            std::string column = (declared.count(name) > 1 && e != root.get()) ? e->name_ + "_" + name : name;
            while (!taken.insert(column).second) column += "_";
            return column;
        };
        for (const EntityDescription* ce : root->family_) {
            auto* e = const_cast<EntityDescription*>(ce);
            for (auto& a : e->ownAttributes_)
                if (a->isStored()) a->column_ = claim(e, a->name_);
            for (auto& r : e->ownRelationships_) {
                // A to-one relationship gets its own key column. A to-many relationship whose
                // inverse is to-one and which is not ordered uses the inverse's column. Every
                // other relationship, whether many-to-many, ordered or without an inverse, is kept
                // in a join table.
                if (!r->toMany_) {
                    r->storage_ = RelationshipStorage::ForeignKey;
                    r->column_ = claim(e, r->name_);
                    // When the destination has sub-entities, a second column named after the key
                    // column plus "_entity" is also claimed, with the same "_" rule for clashes.
                    if (!r->destination_->subentities_.empty()) {
                        r->entityColumn_ = r->column_ + "_entity";
                        while (!taken.insert(r->entityColumn_).second) r->entityColumn_ += "_";
                    }
                } else if (r->inverse_ && !r->inverse_->toMany_ && !r->ordered_) {
                    r->storage_ = RelationshipStorage::InverseForeignKey;
                } else {
                    r->storage_ = RelationshipStorage::JoinTable;
                }
            }
        }
    }
    // Join tables: one per many-to-many pair, named after the side that owns
    // it (the ordered side, else the first by name), one per other join-kept
    // relationship.
    for (auto& e : entities_) {
        for (auto& r : e->ownRelationships_) {
            if (r->storage_ != RelationshipStorage::JoinTable) continue;
            const RelationshipDescription* inverse = r->inverse_;
            bool owner = true;
            // Both sides of a many-to-many pair run this code and reach the same table name. The
            // ordered side owns the table; otherwise the side whose "Entity.name" sorts first owns
            // it. For example, an ordered Radio.tags against an unordered Tag.radios gives
            // "_join_Radio_tags".
            if (inverse && inverse->toMany_) {
                std::string mine = e->name_ + "." + r->name_;
                std::string theirs = inverse->entity().name() + "." + inverse->name();
                if (r->ordered_ != inverse->ordered_)
                    owner = r->ordered_;
                else
                    owner = mine <= theirs;
                const RelationshipDescription* ownerSide = owner ? r.get() : inverse;
                r->joinTable_ = "_join_" + ownerSide->entity().name() + "_" + ownerSide->name();
            } else {
                // Without a to-many inverse, the relationship owns a table named after itself.
                r->joinTable_ = "_join_" + e->name_ + "_" + r->name_;
            }
            // When the two sides' names differ, only one side of a pair gets these flags set.
            r->joinOwner_ = owner;
            r->joinSource_ = owner;
        }
    }
}

}  // namespace store
