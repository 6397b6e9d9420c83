#include "platform/ui/nib/Outlet.h"

#include <map>
#include <utility>

namespace ui {

namespace {
// The outlets each class declares itself, in declaration order. Filled at
// static initialisation, read afterwards.
std::map<const core::Class*, std::vector<DeclaredOutlet>>& outletsByClass() {
    static std::map<const core::Class*, std::vector<DeclaredOutlet>> outlets;
    return outlets;
}
}  // namespace

OutletDeclaration::OutletDeclaration(const core::Class& (*ownerClass)(), const char* name, core::Class::Getter getter,
                                     core::Class::Setter setter, bool optional) {
    // The class is registered (not const) storage; its builder adds the property.
    auto& cls = const_cast<core::Class&>(ownerClass());
    core::ClassBuilder<core::Object>(cls).property(name, "object", std::move(getter), std::move(setter));
    outletsByClass()[&cls].push_back(DeclaredOutlet{name, optional});
}

std::vector<DeclaredOutlet> declaredOutlets(const core::Class& cls) {
    std::vector<DeclaredOutlet> result;
    if (cls.superclass() != nullptr) result = declaredOutlets(*cls.superclass());
    auto it = outletsByClass().find(&cls);
    if (it != outletsByClass().end()) result.insert(result.end(), it->second.begin(), it->second.end());
    return result;
}

}  // namespace ui
