#pragma once
// ui::Nib: an interface file: a view tree, the objects beside it and how
// they connect to their owner (a screen, a cell controller). The format is
// our own XML, described in platform/ui/README.md; a file is named after the
// class that loads it ("KRHomeViewController.ui.xml") and lives in that
// class's bundle (the main bundle, or a kit's resource bundle).
//
//   auto nib = ui::Nib::nibWithNibName("KRHomeViewController", bundle);   // null when absent
//   auto objects = nib->instantiateWithOwner(controller.get());            // the top-level objects
//
// Instantiating creates every element's object through core::Class, sets
// the properties named by its attributes through key-value coding (so a
// class declares what a file may set by declaring properties), sets the
// owner's outlets and outlet collections by name, connects actions by name
// and adds the constraints. A file that is not well-formed, names an unknown
// element or class, sets an unknown property, gives a value that does not
// read, names an outlet the owner lacks or an action it does not answer is an
// error naming the file and the line ("KRHome.ui.xml:12: ..."): instantiate()
// answers it, instantiateWithOwner() stops the program with it (a screen
// that cannot load its interface is a programming error).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/files/Bundle.h"
#include "platform/core/objects/Error.h"
#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/core/formats/XMLDocument.h"

namespace ui {

class Nib : public core::Object {
    CORE_OBJECT(Nib)
public:
    // The file type of interface files.
    static constexpr const char* FileType = "ui.xml";
    static constexpr const char* ErrorDomain = "ui.Nib";

    Nib() = default;
    Nib(std::string path, std::string contents, std::shared_ptr<core::Bundle> bundle);

    // The file "<name>.ui.xml" of `bundle` (the main bundle when null); null
    // when the bundle has none.
    static core::Ref<Nib> nibWithNibName(std::string_view name, const std::shared_ptr<core::Bundle>& bundle);
    // A file given by its text (tests, tools); `fileName` names it in errors.
    static core::Ref<Nib> nibWithContents(std::string contents, std::string fileName,
                                          std::shared_ptr<core::Bundle> bundle = nullptr);

    const std::string& path() const { return path_; }
    // The file's name as errors give it ("KRHome.ui.xml").
    std::string fileName() const;

    // The top-level objects, or an empty list and `*error` set.
    std::vector<core::Ref<core::Object>> instantiate(core::Object* owner, core::ErrorPtr* error) const;
    // The same; a faulty file stops the program with the error's message.
    std::vector<core::Ref<core::Object>> instantiateWithOwner(core::Object* owner) const;

    // ---- extension points --------------------------------------------------
    // The class an element name stands for ("label" -> "ui::Label"). The
    // controls of the toolkit register theirs.
    static void registerElement(std::string elementName, std::string className);
    static std::optional<std::string> classForElement(std::string_view elementName);
    // How a property's text is read, by the property's declared type name
    // ("CGRect", "UIColor", "UIViewAutoresizing"...): nullopt for a text that
    // does not read.
    using ValueReader = std::function<std::optional<core::Value>(std::string_view text, const Nib& nib)>;
    static void registerValueReader(std::string typeName, ValueReader reader);

    const std::shared_ptr<core::Bundle>& bundle() const { return bundle_; }

private:
    std::string path_;
    mutable std::shared_ptr<core::XMLDocument> document_;
    std::string contents_;
    std::shared_ptr<core::Bundle> bundle_;
};

}  // namespace ui
