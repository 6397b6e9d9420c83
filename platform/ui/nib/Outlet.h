#pragma once
// Outlets: the objects of an interface file that its owner names. One line in
// the owner's class body declares an outlet whole: the member that holds it
// (strongly, `name_`), the accessor (`name()`) and the property the interface
// file sets ("name"):
//
//   class KRHomeViewController : public KRBaseViewController {
//       UI_OBJECT(KRHomeViewController)
//   public:
//       UI_OUTLET(ui::TableView, tableView)
//       // Only the tablet layout has it.
//       UI_OPTIONAL_OUTLET(ui::View, sideView)
//   ...
//
// Loading an interface file whose owner declares an outlet that the file
// leaves unconnected fails with the outlet's name, so the code can rely on
// every outlet being there once the view is loaded; an outlet that a layout
// may leave out on purpose is declared optional and checked where it is used.
// Setting an outlet to an object of another class fails the same way.
//
// A class that declares outlets names itself with UI_OBJECT in place of
// CORE_OBJECT (the declarations need the class's own name). The declaration
// leaves the class body in its public section. The outlet's type must be
// complete where the class is defined (include its header): the property
// converts between it and core::Value.

#include <string>
#include <vector>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"

namespace ui {

// One outlet of a class; made by UI_OUTLET at static initialisation, it adds
// the outlet's property to the class and records the outlet.
class OutletDeclaration {
public:
    OutletDeclaration(const core::Class& (*ownerClass)(), const char* name, core::Class::Getter getter,
                      core::Class::Setter setter, bool optional);
    OutletDeclaration(const OutletDeclaration&) = delete;
    OutletDeclaration& operator=(const OutletDeclaration&) = delete;
};

struct DeclaredOutlet {
    std::string name;
    bool optional = false;
};

// The outlets `cls` declares, its base classes' first.
std::vector<DeclaredOutlet> declaredOutlets(const core::Class& cls);

}  // namespace ui

// CORE_OBJECT, and the class's own name for the outlets it declares.
#define UI_OBJECT(ClassName) \
    CORE_OBJECT(ClassName)   \
    using UIOutletOwner = ClassName;

#define UI_OUTLET_DECLARATION_(Type, name, isOptional)                                                           \
public:                                                                                                          \
    const ::core::Ref<Type>& name() const { return name##_; }                                                    \
                                                                                                                 \
private:                                                                                                         \
    ::core::Ref<Type> name##_;                                                                                   \
    static ::core::Value uiOutletGet_##name(const ::core::Object& owner) {                                       \
        return ::core::ValueConversion<::core::Ref<Type>>::to(static_cast<const UIOutletOwner&>(owner).name##_); \
    }                                                                                                            \
    static void uiOutletSet_##name(::core::Object& owner, const ::core::Value& value) {                          \
        static_cast<UIOutletOwner&>(owner).name##_ = value.objectAs<Type>();                                     \
    }                                                                                                            \
    static inline const ::ui::OutletDeclaration uiOutlet_##name{&staticClass, #name, &uiOutletGet_##name,        \
                                                                &uiOutletSet_##name, isOptional};                \
                                                                                                                 \
public:

// An outlet every interface file of the owner connects.
#define UI_OUTLET(Type, name) UI_OUTLET_DECLARATION_(Type, name, false)
// An outlet a layout may leave out (null then): check it where it is used.
#define UI_OPTIONAL_OUTLET(Type, name) UI_OUTLET_DECLARATION_(Type, name, true)
