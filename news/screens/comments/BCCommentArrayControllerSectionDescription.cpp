/*
 * Builds the comment section and gives each comment row a height from its text. make gives every
 * section an identifier made from its class name and address. heightForRowAtIndex reads the
 * comment at the index from the array controller and measures its content against the main
 * screen's width.
 */
#include "news/screens/comments/BCCommentArrayControllerSectionDescription.h"

#include <cstdio>

#include "news/screens/base/BCFonts.h"
#include "news/services/model/BCComment.h"
#include "platform/ui/core/Screen.h"

CORE_DEFINE_CLASS(BCCommentArrayControllerSectionDescription, DODArrayControllerSectionDescription,
                  [](core::ClassBuilder<BCCommentArrayControllerSectionDescription>& c) { c.noFactory(); })

core::Ref<BCCommentArrayControllerSectionDescription> BCCommentArrayControllerSectionDescription::make(
    core::Ref<HSArrayController> arrayController) {
    auto section = std::make_shared<BCCommentArrayControllerSectionDescription>();
    // The identifier is also the reuse identifier of the section's cells.
    char buffer[128];
    // With the address in it, two sections alive at once never share an identifier, and so never
    // share reuse identifiers for their cells.
    std::snprintf(buffer, sizeof buffer, "<%s> %p", section->className().c_str(),
                  static_cast<const void*>(section.get()));
    section->setSectionIdentifier(buffer);
    section->setArrayController(std::move(arrayController));
    return section;
}

double BCCommentArrayControllerSectionDescription::heightForText(const std::string& text, double screenWidth) {
    double height = 0;
    // Empty text is not measured: an empty comment gets 0 + 61 + 10 = 71 points.
    if (!text.empty()) {
        auto font = bc_mediumFontWith(TextPointSize);
        // On a 375-point screen the text wraps within 375 - 40 = 335 points.
        height = font->measure(text, screenWidth - TextSideMargins, gfx::LineBreakMode::WordWrap).height;
    }
    return height + TextTopMargin + TextBottomMargin;
}

std::optional<double> BCCommentArrayControllerSectionDescription::heightForRowAtIndex(std::size_t index) {
    const auto& controller = arrayController();
    // Indices past the comments, which are the extra cells such as the more cell, and a missing
    // controller get the 151-point default.
    if (!controller || index >= controller->arrangedObjects().size()) return DefaultRowHeight;
    auto comment = controller->arrangedObjects()[index].objectAs<BCComment>();
    auto screen = ui::Screen::mainScreen();
    // Without a main screen a 375-point width is assumed.
    double width = screen ? screen->bounds().size.width : 375;
    return heightForText(comment ? comment->content() : std::string(), width);
}
