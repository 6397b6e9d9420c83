/*
 * Turns the XML text of an interface file into live objects connected to an owner. Nib keeps the
 * file's text and parses it once into a cached document. Each instantiate call then runs a fresh
 * Loader over the root <interface> element. The Loader builds elements depth-first: it sets plain
 * attributes as properties at once through per-type value readers, and it queues "@id" references,
 * outlets, collections, actions and constraints. finish() applies those queues in a fixed order
 * and calls awakeFromNib last. Every check throws a NibFault holding its element, which
 * instantiate turns into an error naming the file and the start tag's line.
 */
#include "platform/ui/nib/Nib.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/objects/Class.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/core/EnumNames.h"
#include "platform/ui/core/GestureRecognizer.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/core/View.h"
#include "platform/ui/nib/Outlet.h"

namespace ui {

namespace {

// Process-wide table from element name to class name, which registerElement extends; std::less<>
// lets classForElement look up a string_view without building a string.
std::map<std::string, std::string, std::less<>>& elementClasses() {
    // Allocated on first use and never deleted, so the table stays valid during static
    // destruction.
    static auto* map = new std::map<std::string, std::string, std::less<>>{
        {"view", "ui::View"},
        {"label", "ui::Label"},
        {"imageView", "ui::ImageView"},
        {"button", "ui::Button"},
        {"control", "ui::Control"},
        {"navigationBar", "ui::NavigationBar"},
        {"window", "ui::Window"},
        {"tapGestureRecognizer", "ui::TapGestureRecognizer"},
        {"panGestureRecognizer", "ui::PanGestureRecognizer"},
        {"swipeGestureRecognizer", "ui::SwipeGestureRecognizer"},
        {"sublayer", "ui::Layer"},
    };
    return *map;
}

// Accepts only text that strtod reads to its very end as a finite number: "12.5" gives 12.5,
// "12px" stops at 'p' and gives nullopt, and "inf" is rejected as not finite.
std::optional<core::Value> readNumber(std::string_view text) {
    // strtod needs a NUL-terminated string, which a string_view does not promise, so the text is
    // copied first.
    std::string s(text);
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (s.empty() || end == s.c_str() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return core::Value(v);
}

// Only these four spellings read; "yes" or "1" give nullopt, which setProperty reports as a value
// that does not read.
std::optional<core::Value> readBool(std::string_view text) {
    if (text == "YES" || text == "true") return core::Value(true);
    if (text == "NO" || text == "false") return core::Value(false);
    return std::nullopt;
}

// Takes a function returning the names table rather than the table itself, and calls it on each
// read.
Nib::ValueReader enumReader(const EnumNames& (*names)()) {
    return [names](std::string_view text, const Nib&) -> std::optional<core::Value> {
        auto v = parseEnum(text, names());
        if (!v) return std::nullopt;
        return core::Value(*v);
    };
}

// `parse` only validates: the property receives the original text, not the parsed result, so the
// setter does its own conversion.
template <class F>
Nib::ValueReader textReader(F parse) {
    return [parse](std::string_view text, const Nib&) -> std::optional<core::Value> {
        if (!parse(text)) return std::nullopt;
        return core::Value(text);
    };
}

// Readers keyed by a property's declared type name; setProperty picks one by
// Class::Property::typeName, and registerValueReader adds or replaces entries.
std::map<std::string, Nib::ValueReader, std::less<>>& valueReaders() {
    static auto* map = new std::map<std::string, Nib::ValueReader, std::less<>>{
        {"NSString", [](std::string_view t, const Nib&) { return std::optional<core::Value>(core::Value(t)); }},
        {"id", [](std::string_view t, const Nib&) { return std::optional<core::Value>(core::Value(t)); }},
        {"BOOL", [](std::string_view t, const Nib&) { return readBool(t); }},
        {"double", [](std::string_view t, const Nib&) { return readNumber(t); }},
        {"float", [](std::string_view t, const Nib&) { return readNumber(t); }},
        {"int", [](std::string_view t, const Nib&) { return readNumber(t); }},
        {"NSInteger", [](std::string_view t, const Nib&) { return readNumber(t); }},
        {"CGPoint", textReader(parsePoint)},
        {"CGSize", textReader(parseSize)},
        {"CGRect", textReader(parseRect)},
        {"UIEdgeInsets", textReader(parseEdgeInsets)},
        {"CGAffineTransform", textReader(parseAffineTransform)},
        {"CATransform3D", textReader(parseTransform3D)},
        {"UIColor", textReader(parseColor)},
        {"UIFont", textReader([](std::string_view t) { return parseFont(t) != nullptr; })},
        {"UIImage",
         [](std::string_view t, const Nib& nib) -> std::optional<core::Value> {
             // Looks in the nib's own bundle first, then retries with no bundle, but only when the
             // nib had a bundle, so the same lookup is not repeated.
             gfx::ImagePtr image = imageNamed(t, nib.bundle());
             if (!image && nib.bundle()) image = imageNamed(t, nullptr);
             if (!image) {
                 // A missing picture leaves the view empty, as for code that
                 // asks for it; the log names it.
                 CORE_LOG("%s: no image named %.*s", nib.fileName().c_str(), static_cast<int>(t.size()), t.data());
                 // An empty Value rather than nullopt, so the property is set to nothing and the
                 // load goes on instead of faulting.
                 return core::Value();
             }
             return core::Value(std::make_shared<ImageObject>(image));
         }},
        {"UIViewAutoresizing", enumReader(autoresizingNames)},
        {"UIViewContentMode", enumReader(contentModeNames)},
        {"NSTextAlignment", enumReader(textAlignmentNames)},
        {"NSLineBreakMode", enumReader(lineBreakModeNames)},
        {"UISwipeGestureRecognizerDirection",
         [](std::string_view t, const Nib&) -> std::optional<core::Value> {
             // Built once, on first use of this reader.
             static const EnumNames names = {{"right", SwipeDirectionRight},
                                             {"left", SwipeDirectionLeft},
                                             {"up", SwipeDirectionUp},
                                             {"down", SwipeDirectionDown}};
             auto v = parseEnum(t, names);
             if (!v) return std::nullopt;
             return core::Value(*v);
         }},
    };
    return *map;
}

// A fault of the file, with the element it is about.
struct NibFault {
    core::XMLElement element;
    std::string message;
};

// Every Loader check ends here; the throw unwinds the whole load and is caught only in
// Nib::instantiate.
[[noreturn]] void fault(const core::XMLElement& element, std::string message) {
    throw NibFault{element, std::move(message)};
}

// The line on which `element`'s start tag begins. The parser knows the line
// where the start tag ends; the tag begins at the last "<name" at or before
// that line's end (no other tag of that name can begin inside it).
int startLine(const std::string& contents, const core::XMLElement& element) {
    // line() is where the start tag ends; 0 or less means the parser gave no line, and that is
    // passed through.
    int endLine = element.line();
    if (endLine <= 0) return 0;
    std::size_t lineEnd = 0;
    // Leaves lineEnd at the newline that ends line endLine: the first pass searches from 0, each
    // later pass from just past the previous newline.
    for (int line = 1; line <= endLine && lineEnd != std::string::npos; ++line)
        lineEnd = contents.find('\n', line == 1 ? 0 : lineEnd + 1);
    // The last line has no newline, so the end of the text stands in for it.
    if (lineEnd == std::string::npos) lineEnd = contents.size();
    std::string open = "<" + element.name();
    // rfind returns the last "<name" that begins at or before lineEnd.
    std::size_t at = contents.rfind(open, lineEnd);
    while (at != std::string::npos) {
        std::size_t next = at + open.size();
        // A match at the very end of the text is treated as followed by '>'.
        char c = next < contents.size() ? contents[next] : '>';
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/' || c == '>')
            return 1 + static_cast<int>(
                           std::count(contents.begin(), contents.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
        if (at == 0) break;
        at = contents.rfind(open, at - 1);
    }
    // When no matching "<name" is found, the line where the tag ends is the best available answer.
    return endLine;
}

// Reserved attribute names; every other attribute names a property.
bool isReserved(std::string_view name) {
    // build, connectAction and addConstraint read these attributes themselves, so they are never
    // passed to setProperty.
    return name == "id" || name == "class" || name == "outlet" || name == "collection" || name == "action" ||
           name == "event" || name == "target";
}

// Used for one load only. It builds the tree, records every cross-reference, and resolves them all
// in finish() once each id is known.
class Loader {
public:
    Loader(const Nib& nib, core::Object* owner) : nib_(nib), owner_(owner) {}

    std::vector<core::Ref<core::Object>> load(const core::XMLElement& root) {
        // The root may carry only "owner"; any other attribute, or a different root name, stops
        // the load.
        if (root.name() != "interface") fault(root, "the root element must be <interface>, not <" + root.name() + ">");
        for (const std::string& name : root.attributeNames())
            if (name != "owner") fault(root, "unknown attribute \"" + name + "\" of <interface>");
        if (auto ownerClass = root.attribute("owner")) {
            const core::Class* cls = core::Class::named(*ownerClass);
            if (cls == nullptr) fault(root, "unknown class \"" + *ownerClass + "\"");
            if (owner_ == nullptr) fault(root, "the file needs an owner of class " + *ownerClass);
            // The given owner may be a subclass of the named class.
            if (!owner_->objectClass().isSubclassOf(*cls))
                fault(root, "the owner is a " + owner_->className() + ", not a " + *ownerClass);
        }
        std::vector<core::Ref<core::Object>> topLevel;
        for (const core::XMLElement& child : root.children()) {
            // A top-level constraint has no holder view to be added to.
            if (child.name() == "constraint") fault(child, "a constraint belongs inside a view");
            // Top-level objects get no parent, so build faults for a layer or gesture recogniser
            // here.
            topLevel.push_back(build(child, nullptr));
        }
        finish(root);
        return topLevel;
    }

private:
    // A property whose text is "@id". The raw object pointer stays valid because objects_ holds a
    // Ref to every built object.
    struct Deferred {
        core::XMLElement element;
        core::Object* object;
        std::string keyPath;
        std::string reference;
    };
    // A <constraint> child waiting for finish(); holder is the view it was written inside.
    struct PendingConstraint {
        core::XMLElement element;
        View* holder;
    };

    core::Ref<core::Object> build(const core::XMLElement& element, View* parentView) {
        std::string tag = element.name();
        std::string className;
        // An explicit class overrides the element's registered class; <object> must always name
        // one.
        if (auto cls = element.attribute("class")) {
            className = *cls;
        } else if (auto known = Nib::classForElement(tag)) {
            className = *known;
        } else if (tag == "object") {
            fault(element, "<object> needs a class attribute");
        } else {
            fault(element, "unknown element <" + tag + ">");
        }
        // With a class attribute, the tag itself must still be <object> or a registered element.
        if (tag != "object" && !Nib::classForElement(tag)) fault(element, "unknown element <" + tag + ">");
        const core::Class* cls = core::Class::named(className);
        if (cls == nullptr) fault(element, "unknown class \"" + className + "\"");
        // A registered tag fixes a base class: <label class="X"> needs X to be a subclass of
        // ui::Label. The check is skipped when the base class is not itself registered with
        // core::Class.
        if (auto base = Nib::classForElement(tag)) {
            const core::Class* baseClass = core::Class::named(*base);
            if (baseClass != nullptr && !cls->isSubclassOf(*baseClass))
                fault(element, "class \"" + className + "\" is no " + *base + " for <" + tag + ">");
        }
        if (!cls->canInstantiate()) fault(element, "class \"" + className + "\" cannot be made from a file");
        core::Ref<core::Object> object = cls->instantiate();
        // Keeps every built object alive, in document pre-order; finish() calls awakeFromNib in
        // this order.
        objects_.push_back(object);

        if (auto id = element.attribute("id")) {
            // "owner" and "superview" are refused because lookup and addConstraint give those
            // names their own meaning.
            if (*id == "owner" || *id == "superview" || ids_.count(*id))
                fault(element, "the id \"" + *id + "\" is taken");
            ids_[*id] = object;
        }
        auto* view = dynamic_cast<View*>(object.get());
        auto* layer = dynamic_cast<Layer*>(object.get());
        auto* recognizer = dynamic_cast<GestureRecognizer*>(object.get());

        // Properties first, in the order written (the frame before what
        // depends on it), then the place in the tree.
        for (const std::string& name : element.attributeNames()) {
            if (isReserved(name)) continue;
            std::string text = *element.attribute(name);
            // "@id" values are deferred, so an attribute may name an object written later in the
            // file.
            if (!text.empty() && text[0] == '@') {
                deferred_.push_back({element, object.get(), name, text.substr(1)});
                continue;
            }
            setProperty(element, *object, name, text);
        }
        // Outlets, collections and actions are only recorded here; they need the owner and all
        // ids, and so wait for finish().
        if (auto outlet = element.attribute("outlet")) outlets_.push_back({element, *outlet, object});
        if (auto collection = element.attribute("collection")) collections_[*collection].push_back({element, object});
        if (auto action = element.attribute("action")) actions_.push_back({element, object.get(), *action});

        // A child attaches by its kind: a view as a subview, a layer under the parent's layer, a
        // recogniser on the parent view. Any other object under a view is created but not
        // attached.
        if (parentView != nullptr) {
            if (view != nullptr) {
                parentView->addSubview(std::static_pointer_cast<View>(object));
            } else if (layer != nullptr) {
                parentView->layer()->addSublayer(std::static_pointer_cast<Layer>(object));
            } else if (recognizer != nullptr) {
                parentView->addGestureRecognizer(std::static_pointer_cast<GestureRecognizer>(object));
            }
        } else if (recognizer != nullptr || layer != nullptr) {
            fault(element, "<" + tag + "> belongs inside a view");
        }

        for (const core::XMLElement& child : element.children()) {
            // Constraints are queued because their items may be siblings that are not built yet.
            if (child.name() == "constraint") {
                if (view == nullptr) fault(child, "a constraint belongs inside a view");
                constraints_.push_back({child, view});
                continue;
            }
            // A non-view may contain only <object> children, and these get no parent view.
            if (view == nullptr && child.name() != "object")
                fault(child, "<" + child.name() + "> cannot be inside <" + tag + ">");
            // The returned Ref is dropped; objects_ keeps the child alive.
            build(child, view);
        }
        return object;
    }

    // The object whose property `keyPath` names, and the property's own key.
    std::pair<core::Object*, std::string> resolve(const core::XMLElement& element, core::Object& object,
                                                  const std::string& keyPath) {
        // Walks a dotted path: for "layer.cornerRadius" on a view, the getter of "layer" must
        // return an object, which becomes the target for the key "cornerRadius". A path with no
        // dot returns the object itself with the whole path.
        core::Object* target = &object;
        std::size_t start = 0;
        while (true) {
            std::size_t dot = keyPath.find('.', start);
            std::string key = keyPath.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            if (dot == std::string::npos) return {target, key};
            const core::Class::Property* p = target->objectClass().property(key);
            if (p == nullptr) fault(element, "unknown property \"" + keyPath + "\" of " + object.className());
            core::Value next = p->getter(*target);
            if (!next.isObject()) fault(element, "\"" + key + "\" of " + target->className() + " is not an object");
            target = next.object().get();
            start = dot + 1;
        }
    }

    void setProperty(const core::XMLElement& element, core::Object& object, const std::string& keyPath,
                     const std::string& text) {
        auto [target, key] = resolve(element, object, keyPath);
        const core::Class::Property* p = target->objectClass().property(key);
        // A read-only property counts as unknown for a file.
        if (p == nullptr || !p->setter) fault(element, "unknown property \"" + keyPath + "\" of " + object.className());
        auto reader = valueReaders().find(p->typeName);
        // A type with no reader can take no text, only an object reference, so the message points
        // to "@id".
        if (reader == valueReaders().end())
            fault(element, "the property \"" + keyPath + "\" (" + p->typeName +
                               ") is set with a reference (\"@id\"), not a text");
        // The reader gets the nib so that it can use the nib's bundle and file name, as the image
        // reader does.
        std::optional<core::Value> value = reader->second(text, nib_);
        if (!value) fault(element, "the value \"" + text + "\" of \"" + keyPath + "\" does not read as " + p->typeName);
        p->setter(*target, *value);
    }

    // "owner" is checked first, and build refuses it as an id, so it cannot be shadowed.
    core::Ref<core::Object> lookup(const core::XMLElement& element, const std::string& reference) {
        if (reference == "owner") {
            if (owner_ == nullptr) fault(element, "\"@owner\" names no owner");
            return owner_->ref();
        }
        auto it = ids_.find(reference);
        if (it == ids_.end()) fault(element, "no object with the id \"" + reference + "\"");
        return it->second;
    }

    // The order matters. References are set first; constraints follow, since they need all ids and
    // the finished tree; then actions and outlets; the check runs after every outlet, including
    // constraint outlets, is set; awakeFromNib runs last so each object sees its connections.
    void finish(const core::XMLElement& root) {
        // Deferred references run before constraints register their ids, so a "@id" property
        // cannot name a constraint.
        for (const auto& d : deferred_) {
            core::Ref<core::Object> value = lookup(d.element, d.reference);
            auto [target, key] = resolve(d.element, *d.object, d.keyPath);
            const core::Class::Property* p = target->objectClass().property(key);
            if (p == nullptr || !p->setter)
                fault(d.element, "unknown property \"" + d.keyPath + "\" of " + d.object->className());
            // A reference is set as an object Value directly; no value reader is involved.
            p->setter(*target, core::Value(value));
        }
        for (const auto& c : constraints_) addConstraint(c.element, *c.holder);
        for (const auto& a : actions_) connectAction(a.element, *a.object, a.action);
        for (const auto& o : outlets_) {
            setOutlet(o.element, o.name, core::Value(o.object));
        }
        // Collections are set in name order; each array keeps document order, and faults name the
        // first member's element, which always exists because an entry is created only by a push.
        for (const auto& [name, entries] : collections_) {
            core::Array list;
            for (const auto& e : entries) list.push_back(core::Value(e.second));
            setOutlet(entries.front().first, name, core::Value(std::move(list)));
        }
        checkDeclaredOutlets(root);
        for (const auto& object : objects_)
            if (auto* responder = dynamic_cast<Responder*>(object.get())) responder->awakeFromNib();
    }

    // The owner receives the value through its own property setter; connected_ records the name
    // for checkDeclaredOutlets.
    void setOutlet(const core::XMLElement& element, const std::string& name, const core::Value& value) {
        if (owner_ == nullptr) fault(element, "the outlet \"" + name + "\" needs an owner");
        const core::Class::Property* p = owner_->objectClass().property(name);
        if (p == nullptr || !p->setter)
            fault(element, "the owner " + owner_->className() + " has no outlet \"" + name + "\"");
        p->setter(*owner_, value);
        // A declared outlet holds only objects of its class: one that reads
        // back empty was refused.
        if (value.isObject() && isDeclaredOutlet(name) && !p->getter(*owner_).isObject())
            fault(element,
                  "the outlet \"" + name + "\" of " + owner_->className() + " takes no " + value.object()->className());
        connected_.insert(name);
    }

    bool isDeclaredOutlet(const std::string& name) const {
        // Rebuilds the owner's declared outlet list on every call and scans it linearly.
        auto outlets = declaredOutlets(owner_->objectClass());
        return std::any_of(outlets.begin(), outlets.end(), [&](const DeclaredOutlet& o) { return o.name == name; });
    }

    // A file that names its owner's class is that owner's layout: every
    // outlet the owner declares (and does not mark optional) is connected,
    // and one left out stops the load with its name. A file without an
    // owner class (a cell an owner loads for its actions) is not checked.
    void checkDeclaredOutlets(const core::XMLElement& root) {
        // Both an owner object and an owner attribute on the root are needed before any outlet is
        // required.
        if (owner_ == nullptr || !root.attribute("owner")) return;
        for (const DeclaredOutlet& outlet : declaredOutlets(owner_->objectClass()))
            if (!outlet.optional && !connected_.count(outlet.name))
                fault(root, "the outlet \"" + outlet.name + "\" of " + owner_->className() + " is not connected");
    }

    void connectAction(const core::XMLElement& element, core::Object& object, const std::string& action) {
        core::Ref<core::Object> target;
        // With no target, the owner answers the action. "firstResponder" leaves the target null
        // and skips the action check.
        std::string targetText = element.attribute("target").value_or("@owner");
        if (targetText != "firstResponder") {
            if (targetText.empty() || targetText[0] != '@') fault(element, "a target is \"@id\" or \"firstResponder\"");
            target = lookup(element, targetText.substr(1));
            if (!classAnswersAction(target->objectClass(), action))
                fault(element, target->className() + " does not answer the action \"" + action + "\"");
        }
        if (auto* control = dynamic_cast<Control*>(&object)) {
            // Controls default to touch-up-inside unless "event" names other control events.
            // Example: <button action="save"/> sends the owner "save" on touch-up-inside.
            unsigned events = ControlEventTouchUpInside;
            if (auto eventText = element.attribute("event")) {
                auto parsed = parseEnum(*eventText, controlEventNames());
                if (!parsed) fault(element, "unknown control event \"" + *eventText + "\"");
                events = static_cast<unsigned>(*parsed);
            }
            control->addTarget(target, action, events);
        } else if (auto* recognizer = dynamic_cast<GestureRecognizer*>(&object)) {
            // Unlike a control, a recogniser cannot take the null firstResponder target.
            if (!target) fault(element, "a gesture recogniser needs a target");
            recognizer->addTarget(target, action);
        } else {
            fault(element, "only controls and gesture recognisers take an action");
        }
    }

    void addConstraint(const core::XMLElement& element, View& holder) {
        // Only these attributes may appear on a <constraint>; anything else is an error.
        static const char* const known[] = {"id",          "identifier", "item",     "attribute", "relation", "toItem",
                                            "toAttribute", "multiplier", "constant", "priority",  "outlet"};
        for (const std::string& name : element.attributeNames())
            if (std::find(std::begin(known), std::end(known), name) == std::end(known))
                fault(element, "unknown attribute \"" + name + "\" of <constraint>");
        auto viewNamed = [&](const std::string& name) -> core::Ref<View> {
            core::Ref<core::Object> object = lookup(element, name);
            auto view = std::dynamic_pointer_cast<View>(object);
            if (!view) fault(element, "\"" + name + "\" is not a view");
            return view;
        };
        // With no "item", the constraint applies to its holder view.
        core::Ref<View> item = element.attribute("item") ? viewNamed(*element.attribute("item"))
                                                         : std::static_pointer_cast<View>(holder.ref());
        // A missing attribute reads as an empty name and goes through attributeNamed like any
        // other.
        std::string attributeName = element.attribute("attribute").value_or("");
        LayoutAttribute attribute = LayoutConstraint::attributeNamed(attributeName);
        if (attribute == LayoutAttribute::NotAnAttribute) fault(element, "unknown attribute \"" + attributeName + "\"");
        core::Ref<View> toItem;
        LayoutAttribute toAttribute = LayoutAttribute::NotAnAttribute;
        if (auto to = element.attribute("toItem")) {
            // "superview" means the item's superview, which is already set because the whole tree
            // exists by the time finish() runs.
            if (*to == "superview") {
                if (item->superview() == nullptr) fault(element, "the item has no superview");
                toItem = std::static_pointer_cast<View>(item->superview()->ref());
            } else {
                toItem = viewNamed(*to);
            }
            // toAttribute defaults to the same attribute, so attribute="top" toItem="superview"
            // ties top to top.
            toAttribute = attribute;
            if (auto toName = element.attribute("toAttribute")) {
                toAttribute = LayoutConstraint::attributeNamed(*toName);
                if (toAttribute == LayoutAttribute::NotAnAttribute)
                    fault(element, "unknown attribute \"" + *toName + "\"");
            }
        } else if (attribute != LayoutAttribute::Width && attribute != LayoutAttribute::Height) {
            fault(element, "a constraint on \"" + attributeName + "\" needs a toItem");
        }
        LayoutRelation relation = LayoutRelation::Equal;
        if (auto r = element.attribute("relation")) {
            if (*r == "greaterThanOrEqual") {
                relation = LayoutRelation::GreaterThanOrEqual;
            } else if (*r == "lessThanOrEqual") {
                relation = LayoutRelation::LessThanOrEqual;
            } else if (*r != "equal") {
                fault(element, "unknown relation \"" + *r + "\"");
            }
        }
        // A missing attribute gives the fallback, but a present one must read as a number.
        // Example: a width constraint with only constant="44" gets multiplier 1, constant 44 and
        // priority 1000.
        auto number = [&](const char* name, double fallback) {
            auto text = element.attribute(name);
            if (!text) return fallback;
            auto v = readNumber(*text);
            if (!v) fault(element, std::string("the value \"") + *text + "\" of \"" + name + "\" is not a number");
            return v->doubleValue();
        };
        auto constraint = LayoutConstraint::make(item, attribute, relation, toItem, toAttribute,
                                                 number("multiplier", 1), number("constant", 0));
        constraint->setPriority(number("priority", 1000));
        if (auto identifier = element.attribute("identifier")) constraint->setIdentifier(*identifier);
        // A constraint id shares the namespace with object ids but is not among objects_, so it
        // gets no awakeFromNib call.
        if (auto id = element.attribute("id")) {
            if (ids_.count(*id)) fault(element, "the id \"" + *id + "\" is taken");
            ids_[*id] = constraint;
        }
        holder.addConstraint(constraint);
        // The outlet is set here rather than queued, and it still counts as connected before the
        // declared-outlet check.
        if (auto outlet = element.attribute("outlet")) setOutlet(element, *outlet, core::Value(constraint));
    }

    // Loader keeps a reference to the nib, so the nib must outlive it; owner_ is not owned and may
    // be null.
    const Nib& nib_;
    core::Object* owner_;
    std::vector<core::Ref<core::Object>> objects_;
    // Ids of built objects and of constraints; "owner" is resolved separately by lookup.
    std::map<std::string, core::Ref<core::Object>> ids_;
    std::vector<Deferred> deferred_;
    std::vector<PendingConstraint> constraints_;
    struct Outlet {
        core::XMLElement element;
        std::string name;
        core::Ref<core::Object> object;
    };
    std::vector<Outlet> outlets_;
    std::set<std::string> connected_;
    // Members of each collection, keyed by collection name, with their elements kept for error
    // messages.
    std::map<std::string, std::vector<std::pair<core::XMLElement, core::Ref<core::Object>>>> collections_;
    struct ActionEntry {
        core::XMLElement element;
        core::Object* object;
        std::string action;
    };
    std::vector<ActionEntry> actions_;
};

}  // namespace

Nib::Nib(std::string path, std::string contents, std::shared_ptr<core::Bundle> bundle)
    : path_(std::move(path)), contents_(std::move(contents)), bundle_(std::move(bundle)) {}

core::Ref<Nib> Nib::nibWithNibName(std::string_view name, const std::shared_ptr<core::Bundle>& bundle) {
    // A null bundle means the main bundle; the chosen bundle is stored in the Nib so images
    // resolve against it.
    std::shared_ptr<core::Bundle> b = bundle ? bundle : core::Bundle::mainBundle();
    auto path = b->pathForResource(name, FileType);
    // Null both when the bundle has no such file and when the file cannot be opened.
    if (!path) return nullptr;
    // Binary mode reads the bytes unchanged, so line counts in startLine match the parser's.
    std::ifstream in(*path, std::ios::binary);
    if (!in) return nullptr;
    std::stringstream buffer;
    buffer << in.rdbuf();
    return std::make_shared<Nib>(*path, buffer.str(), b);
}

core::Ref<Nib> Nib::nibWithContents(std::string contents, std::string fileName, std::shared_ptr<core::Bundle> bundle) {
    // The given name becomes path_, so fileName() returns whatever follows its last '/'.
    return std::make_shared<Nib>(std::move(fileName), std::move(contents), std::move(bundle));
}

std::string Nib::fileName() const {
    // "/res/KRHome.ui.xml" gives "KRHome.ui.xml"; a path without '/' is returned whole.
    std::size_t slash = path_.rfind('/');
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

std::vector<core::Ref<core::Object>> Nib::instantiate(core::Object* owner, core::ErrorPtr* error) const {
    // Formats "name:line: message" with code 1, sets *error only when error is non-null, and
    // returns an empty list.
    auto fail = [&](int line, const std::string& message) {
        std::string text = fileName() + ":" + std::to_string(line) + ": " + message;
        if (error) *error = core::Error::make(ErrorDomain, 1, text);
        return std::vector<core::Ref<core::Object>>{};
    };
    // The parsed document is cached in the mutable member and reused by later calls; a failed
    // parse is not cached and is retried next time.
    if (!document_) {
        core::ErrorPtr parseError;
        document_ = core::XMLDocument::parse(contents_, &parseError);
        if (!document_) {
            // The parser reports the failing line through its error's userInfo.
            int line = static_cast<int>(parseError->userInfo()[core::XMLDocument::LineKey].integerValue());
            return fail(line, "not well-formed: " + parseError->localizedDescription());
        }
    }
    auto root = document_->root();
    if (!root) return fail(1, "the file has no root element");
    try {
        // A fresh Loader per call, so each instantiate builds new objects and sets the owner's
        // outlets again.
        Loader loader(*this, owner);
        return loader.load(*root);
    } catch (const NibFault& f) {
        // Reports the line where the faulting element's start tag begins, not where it ends.
        return fail(startLine(contents_, f.element), f.message);
    } catch (const core::UndefinedKeyError& e) {
        // No element is known for a key-coding error, so the root's line is reported.
        return fail(root->line(), std::string("unknown property: ") + e.what());
    }
}

std::vector<core::Ref<core::Object>> Nib::instantiateWithOwner(core::Object* owner) const {
    core::ErrorPtr error;
    auto objects = instantiate(owner, &error);
    // Stops the program on any load error, naming the file, line and message.
    CORE_ASSERT(!error, "Could not load the interface file: %s", error ? error->localizedDescription().c_str() : "");
    return objects;
}

void Nib::registerElement(std::string elementName, std::string className) {
    // Overwrites an existing mapping and affects only loads that start afterwards.
    elementClasses()[std::move(elementName)] = std::move(className);
}

std::optional<std::string> Nib::classForElement(std::string_view elementName) {
    auto it = elementClasses().find(elementName);
    if (it == elementClasses().end()) return std::nullopt;
    // Returns a copy of the class name.
    return it->second;
}

void Nib::registerValueReader(std::string typeName, ValueReader reader) {
    // Replaces any existing reader for the type, including the built-in ones.
    valueReaders()[std::move(typeName)] = std::move(reader);
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::Nib, core::Object)
