#pragma once
// The comment list's one section: the comments of an array controller, each
// row as high as its text needs (the text measured in the kit's medium face
// at 14 points, 40 points narrower than the screen, plus 71 points for the
// author's line and the margins), then the extra cells (the more cell, 151
// points).
//
//   auto section = BCCommentArrayControllerSectionDescription::make(comments);
//   section->cells = {moreCell};

#include "libs/tablekit/DODArrayControllerSectionDescription.h"

class BCCommentArrayControllerSectionDescription : public DODArrayControllerSectionDescription {
    CORE_OBJECT(BCCommentArrayControllerSectionDescription)
public:
    // A row of the more cell, and the table's default row.
    static constexpr double DefaultRowHeight = 151.0;
    // The room around the text: the author's line above it, a margin below.
    static constexpr double TextTopMargin = 61.0;
    static constexpr double TextBottomMargin = 10.0;
    static constexpr double TextSideMargins = 40.0;
    static constexpr double TextPointSize = 14.0;

    static core::Ref<BCCommentArrayControllerSectionDescription> make(core::Ref<HSArrayController> arrayController);

    std::optional<double> heightForRowAtIndex(std::size_t index) override;
    // The height of a comment's row for `text` on a screen `screenWidth` points wide.
    static double heightForText(const std::string& text, double screenWidth);
};
