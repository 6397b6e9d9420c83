/*
 * Builds the profile section's title band. Each way of making one, from code or from the interface
 * file, runs configure to set the band colour and the title's colour and face. loadFromKitBundle
 * instantiates the kit bundle's interface file and returns its last top-level object as this view.
 */
#include "news/screens/profile/BCProfileSectionHeaderView.h"

#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/services/resources/BCColors.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/ui/nib/Nib.h"

// Exposes titleLabel to the class system by name, with its getter and setter.
CORE_DEFINE_CLASS(BCProfileSectionHeaderView, ui::View, [](core::ClassBuilder<BCProfileSectionHeaderView>& c) {
    c.property("titleLabel", &BCProfileSectionHeaderView::titleLabel, &BCProfileSectionHeaderView::setTitleLabel);
})

BCProfileSectionHeaderView::BCProfileSectionHeaderView() { configure(); }

BCProfileSectionHeaderView::BCProfileSectionHeaderView(const gfx::Rect& frame) : ui::View(frame) { configure(); }

void BCProfileSectionHeaderView::awakeFromNib() {
    ui::View::awakeFromNib();
    configure();
}

// Called from the constructors, titleLabel_ is still empty, so only the band colour applies; after
// awakeFromNib the title is styled too.
void BCProfileSectionHeaderView::configure() {
    setBackgroundColor(bc_brivoFrProfileSectionBackgroundColor());
    if (auto label = titleLabel()) {
        label->setTextColor(bc_brivoAppColor().value_or(gfx::Color::black()));
        // Keeps the label's own point size in the menu-section face, or 13 when the label has no
        // font.
        label->setFont(bc_menuSectionFontWith(label->font() ? label->font()->pointSize() : 13));
    }
}

core::Ref<BCProfileSectionHeaderView> BCProfileSectionHeaderView::loadFromKitBundle() {
    auto nib = ui::Nib::nibWithNibName("BCProfileSectionHeaderView", brivoKitBundle());
    if (!nib) return nullptr;
    core::ErrorPtr error;
    auto objects = nib->instantiate(nullptr, &error);
    if (error || objects.empty()) {
        CORE_LOG("%@", error);
        return nullptr;
    }
    // Null when the last top-level object is not this class.
    return std::dynamic_pointer_cast<BCProfileSectionHeaderView>(objects.back());
}
