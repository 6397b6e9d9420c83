#pragma once
// ui::LayoutConstraint: one linear relation between two views' edges or
// sizes, of the kinds interface files and screens use:
//   item.attribute = toItem.toAttribute * multiplier + constant
// pinning an edge to the superview's edge ("leading of content = leading of
// container"), equal widths or heights, a fixed size (no toItem), centring.
//
// A constraint is held by a view (View::addConstraint), normally the nearest
// common ancestor of its items, and solved when that view lays out: our small
// solver takes each item's constrained attributes on each axis and sets its
// frame from them (two of left/right/centre/size fix an axis; one keeps the
// current size), a few rounds so that siblings that depend on each other
// settle. Inequalities are taken as equalities. Changing `constant` (a
// constraint found by its identifier in code) lays the holder out again.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"

namespace ui {

class View;

enum class LayoutAttribute : int {
    NotAnAttribute = 0,
    Left = 1,
    Right = 2,
    Top = 3,
    Bottom = 4,
    Leading = 5,
    Trailing = 6,
    Width = 7,
    Height = 8,
    CenterX = 9,
    CenterY = 10,
};

enum class LayoutRelation : int { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };

class LayoutConstraint : public core::Object {
    CORE_OBJECT(LayoutConstraint)
public:
    LayoutConstraint() = default;
    LayoutConstraint(const core::Ref<View>& item, LayoutAttribute attribute, LayoutRelation relation,
                     const core::Ref<View>& toItem, LayoutAttribute toAttribute, double multiplier, double constant);

    static core::Ref<LayoutConstraint> make(const core::Ref<View>& item, LayoutAttribute attribute,
                                            LayoutRelation relation, const core::Ref<View>& toItem,
                                            LayoutAttribute toAttribute, double multiplier, double constant);
    // Constraints from a visual format of the simple kinds screens write:
    // "H:|[view]|", "V:|-10-[a]-8-[b(44)]|", "H:[a(==b)]". Names are looked
    // up in `views`, numbers or names of `metrics`. An unreadable format is
    // an assertion naming it (a programming error).
    static std::vector<core::Ref<LayoutConstraint>> constraintsWithVisualFormat(
        std::string_view format, const std::map<std::string, double>& metrics,
        const std::map<std::string, core::Ref<View>>& views);

    View* firstItem() const { return first_.lock().get(); }
    View* secondItem() const { return second_.lock().get(); }
    void setFirstItem(const core::Ref<View>& item) { first_ = item; }
    void setSecondItem(const core::Ref<View>& item) { second_ = item; }
    LayoutAttribute firstAttribute() const { return firstAttribute_; }
    LayoutAttribute secondAttribute() const { return secondAttribute_; }
    void setFirstAttribute(LayoutAttribute a) { firstAttribute_ = a; }
    void setSecondAttribute(LayoutAttribute a) { secondAttribute_ = a; }
    LayoutRelation relation() const { return relation_; }
    void setRelation(LayoutRelation r) { relation_ = r; }
    double multiplier() const { return multiplier_; }
    void setMultiplier(double m) { multiplier_ = m; }
    double constant() const { return constant_; }
    void setConstant(double constant);
    double priority() const { return priority_; }
    void setPriority(double priority) { priority_ = priority; }
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
    bool isActive() const { return active_; }
    void setActive(bool active);

    // The view holding this constraint, when it is added to one.
    View* holder() const { return holder_; }

    // Parses an attribute name ("leading", "width", "centerX"...).
    static LayoutAttribute attributeNamed(std::string_view name);

    std::string description() const override;

private:
    friend class View;
    std::weak_ptr<View> first_;
    std::weak_ptr<View> second_;
    LayoutAttribute firstAttribute_ = LayoutAttribute::NotAnAttribute;
    LayoutAttribute secondAttribute_ = LayoutAttribute::NotAnAttribute;
    LayoutRelation relation_ = LayoutRelation::Equal;
    double multiplier_ = 1;
    double constant_ = 0;
    double priority_ = 1000;
    std::string identifier_;
    bool active_ = true;
    View* holder_ = nullptr;
};

// Solves the constraints held by `holder`, setting its descendants' frames.
void solveConstraints(View& holder);

}  // namespace ui
