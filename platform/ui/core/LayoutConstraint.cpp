/*
 * Turns view relations into constraints, reads the visual format into them, and solves a holder's
 * constraints by setting its descendants' frames. setConstant and setActive only ask for layout.
 * The solving happens later in solveConstraints, which collects, for each item and axis, the
 * values its active constraints offer, each with a strength. settle then keeps at most two of them
 * and writes the frame. This repeats for up to four rounds, stopping early once no frame changes.
 * FormatReader walks the format string once, left to right, with a single cursor, and asserts on
 * the first thing it cannot read.
 */
#include "platform/ui/core/LayoutConstraint.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/core/diagnostics/Assert.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/core/View.h"

namespace ui {

LayoutConstraint::LayoutConstraint(const core::Ref<View>& item, LayoutAttribute attribute, LayoutRelation relation,
                                   const core::Ref<View>& toItem, LayoutAttribute toAttribute, double multiplier,
                                   double constant)
    : first_(item),
      second_(toItem),
      firstAttribute_(attribute),
      secondAttribute_(toAttribute),
      relation_(relation),
      multiplier_(multiplier),
      constant_(constant) {}

core::Ref<LayoutConstraint> LayoutConstraint::make(const core::Ref<View>& item, LayoutAttribute attribute,
                                                   LayoutRelation relation, const core::Ref<View>& toItem,
                                                   LayoutAttribute toAttribute, double multiplier, double constant) {
    return std::make_shared<LayoutConstraint>(item, attribute, relation, toItem, toAttribute, multiplier, constant);
}

// An unchanged value returns early, so no layout is asked for; otherwise the new value is stored
// through setProperty and the holder is marked for layout.
void LayoutConstraint::setConstant(double constant) {
    if (constant == constant_) return;
    setProperty("constant", constant_, constant);
    if (holder_ != nullptr) {
        holder_->setNeedsLayout();
        // A view's constraint on its own size is solved by its superview.
        if (firstItem() == holder_ && holder_->superview() != nullptr) holder_->superview()->setNeedsLayout();
    }
}

// Like setConstant, an unchanged flag asks for nothing; a changed one marks the holder, since the
// solver skips inactive constraints.
void LayoutConstraint::setActive(bool active) {
    if (active == active_) return;
    setProperty("active", active_, active);
    if (holder_ != nullptr) holder_->setNeedsLayout();
}

// A linear search over the ten names, matched exactly: "Left" or "centerx" gives NotAnAttribute.
LayoutAttribute LayoutConstraint::attributeNamed(std::string_view name) {
    static const std::pair<std::string_view, LayoutAttribute> names[] = {
        {"left", LayoutAttribute::Left},       {"right", LayoutAttribute::Right},
        {"top", LayoutAttribute::Top},         {"bottom", LayoutAttribute::Bottom},
        {"leading", LayoutAttribute::Leading}, {"trailing", LayoutAttribute::Trailing},
        {"width", LayoutAttribute::Width},     {"height", LayoutAttribute::Height},
        {"centerX", LayoutAttribute::CenterX}, {"centerY", LayoutAttribute::CenterY},
    };
    for (const auto& [n, a] : names)
        if (n == name) return a;
    return LayoutAttribute::NotAnAttribute;
}

// Attributes print as their enum numbers (Leading shows as 5), and snprintf cuts the text to fit
// the 160-byte buffer, so a long identifier is truncated.
std::string LayoutConstraint::description() const {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "<LayoutConstraint %s: attribute %d = attribute %d * %g + %g>",
                  identifier_.c_str(), static_cast<int>(firstAttribute_), static_cast<int>(secondAttribute_),
                  multiplier_, constant_);
    return buffer;
}

// ---- the solver --------------------------------------------------------------------

namespace {

// Anything not listed here, NotAnAttribute included, is treated as vertical by the callers.
bool horizontal(LayoutAttribute a) {
    return a == LayoutAttribute::Left || a == LayoutAttribute::Right || a == LayoutAttribute::Leading ||
           a == LayoutAttribute::Trailing || a == LayoutAttribute::Width || a == LayoutAttribute::CenterX;
}

// The value of `attribute` of a rectangle.
double valueOf(const gfx::Rect& r, LayoutAttribute attribute) {
    // Leading and Trailing read the same edges as Left and Right here; NotAnAttribute reads as 0.
    switch (attribute) {
        case LayoutAttribute::Left:
        case LayoutAttribute::Leading:
            return r.minX();
        case LayoutAttribute::Right:
        case LayoutAttribute::Trailing:
            return r.maxX();
        case LayoutAttribute::Top:
            return r.minY();
        case LayoutAttribute::Bottom:
            return r.maxY();
        case LayoutAttribute::Width:
            return r.width();
        case LayoutAttribute::Height:
            return r.height();
        case LayoutAttribute::CenterX:
            return r.midX();
        case LayoutAttribute::CenterY:
            return r.midY();
        default:
            return 0;
    }
}

// What is known about one axis of one item. Each value has a strength: set
// from the holder or a constant (strong), from a sibling (weaker), or
// inferred backwards from a sibling's constraint on this item (weakest).
// An axis told more than it can hold drops its weakest values first.
enum Strength { None = 0, Inverse = 1, Sibling = 2, Strong = 3 };

// offer replaces only on a strictly greater strength, so among equal offers the first one wins:
// Strong 10 then Strong 20 keeps 10.
struct Known {
    double value = 0;
    Strength strength = None;
    void offer(double v, Strength s) {
        if (s > strength) value = v, strength = s;
    }
    explicit operator bool() const { return strength != None; }
};

struct Axis {
    Known min, max, center, size;
};

// Fixes an axis from what is known, keeping the current values where the
// constraints leave freedom.
void settle(Axis a, double& origin, double& size) {
    // The axis is taken by value, so clearing strengths here leaves the caller's copy alone. The
    // weakest search uses a strict less-than, so on a tie the earliest part in min, max, center,
    // size order is dropped. Example: min Strong, max Sibling, size Strong drops max.
    Known* parts[] = {&a.min, &a.max, &a.center, &a.size};
    // Two values fix an axis; drop the weakest of any more.
    while (true) {
        int count = 0;
        Known* weakest = nullptr;
        for (Known* k : parts) {
            if (!*k) continue;
            ++count;
            if (weakest == nullptr || k->strength < weakest->strength) weakest = k;
        }
        if (count <= 2) break;
        weakest->strength = None;
    }
    // size is applied first and then overridden when two edges, or an edge and the centre, fix the
    // span. Example: min 10 and center 30 give size 40 at origin 10. A lone max of 100 with width
    // 30 gives origin 70. A lone center of 50 with size 20 gives origin 40. Negative spans clamp
    // to 0.
    if (a.size) size = std::max(0.0, a.size.value);
    if (a.min && a.max) {
        origin = a.min.value;
        size = std::max(0.0, a.max.value - a.min.value);
    } else if (a.min) {
        origin = a.min.value;
        if (a.center) size = std::max(0.0, 2 * (a.center.value - a.min.value));
    } else if (a.max) {
        if (a.center) size = std::max(0.0, 2 * (a.max.value - a.center.value));
        origin = a.max.value - size;
    } else if (a.center) {
        origin = a.center.value - size / 2;
    }
}

// Top shares the min slot with Left, because the caller has already picked the axis with
// horizontal(); unknown attributes are ignored.
void offer(Axis& axis, LayoutAttribute attribute, double value, Strength strength) {
    switch (attribute) {
        case LayoutAttribute::Left:
        case LayoutAttribute::Leading:
        case LayoutAttribute::Top:
            axis.min.offer(value, strength);
            break;
        case LayoutAttribute::Right:
        case LayoutAttribute::Trailing:
        case LayoutAttribute::Bottom:
            axis.max.offer(value, strength);
            break;
        case LayoutAttribute::Width:
        case LayoutAttribute::Height:
            axis.size.offer(value, strength);
            break;
        case LayoutAttribute::CenterX:
        case LayoutAttribute::CenterY:
            axis.center.offer(value, strength);
            break;
        default:
            break;
    }
}

// A view's rectangle in `container`'s coordinates.
gfx::Rect rectIn(View* view, View* container) {
    // The container's own rectangle is its bounds, its coordinate space, not its frame; a direct
    // child's frame is already in that space, and deeper views are converted.
    if (view == container) return container->bounds();
    if (view->superview() == container) return view->frame();
    return view->convertRectToView(view->bounds(), container);
}

}  // namespace

// Items are rebuilt each round from the current frames, so a value read from a sibling that moved
// in an earlier round takes effect in the next.
void solveConstraints(View& holder) {
    // A few rounds: an item may depend on a sibling placed in the same pass.
    for (int round = 0; round < 4; ++round) {
        std::vector<std::pair<View*, std::pair<Axis, Axis>>> items;
        // The returned reference points into `items` and is used at once, before the next call can
        // push a new entry.
        auto axisOf = [&](View* item, LayoutAttribute attribute) -> Axis& {
            for (auto& entry : items)
                if (entry.first == item) return horizontal(attribute) ? entry.second.first : entry.second.second;
            items.push_back({item, {}});
            return horizontal(attribute) ? items.back().second.first : items.back().second.second;
        };
        auto consider = [&](const LayoutConstraint& c) {
            View* item = c.firstItem();
            // Constraints whose first item is gone (the weak reference expired), is the holder
            // itself, or has no superview are skipped.
            if (item == nullptr || item == &holder || item->superview() == nullptr) return;
            View* container = item->superview();
            View* other = c.secondItem();
            // With no second item the constant is an absolute value, such as a width of 44,
            // offered as Strong.
            if (other == nullptr || c.secondAttribute() == LayoutAttribute::NotAnAttribute) {
                offer(axisOf(item, c.firstAttribute()), c.firstAttribute(), c.constant(), Strong);
                return;
            }
            // The other item counts as a sibling unless it is the container or one of its
            // ancestors. Example: a sibling whose trailing edge is at 100, multiplier 1, constant
            // 8 offers leading 108 at Sibling strength.
            bool sibling = other != container && !container->isDescendantOfView(other);
            double target = valueOf(rectIn(other, container), c.secondAttribute()) * c.multiplier() + c.constant();
            offer(axisOf(item, c.firstAttribute()), c.firstAttribute(), target, sibling ? Sibling : Strong);
            // Backwards, for a chain of siblings: the other item's edge follows this one's.
            if (sibling && other != &holder && c.multiplier() != 0 && other->superview() != nullptr) {
                double back =
                    (valueOf(rectIn(item, other->superview()), c.firstAttribute()) - c.constant()) / c.multiplier();
                offer(axisOf(other, c.secondAttribute()), c.secondAttribute(), back, Inverse);
            }
        };
        for (const auto& c : holder.constraints())
            if (c->isActive()) consider(*c);
        // Size constraints that subviews hold on themselves are solved here,
        // where the subview is placed.
        for (const auto& subview : holder.subviews())
            for (const auto& c : subview->constraints())
                if (c->isActive() && c->firstItem() == subview.get() && c->secondItem() == nullptr) {
                    offer(axisOf(subview.get(), c->firstAttribute()), c->firstAttribute(), c->constant(), Strong);
                }
        // Each item starts from its current frame, so an axis with no offers keeps its origin and
        // size; setFrame is called only on a real change, and a round with none ends the loop.
        bool changed = false;
        for (auto& [item, axes] : items) {
            gfx::Rect f = item->frame();
            double x = f.minX(), w = f.width(), y = f.minY(), h = f.height();
            settle(axes.first, x, w);
            settle(axes.second, y, h);
            gfx::Rect next{x, y, w, h};
            if (next != f) {
                item->setFrame(next);
                changed = true;
            }
        }
        if (!changed) break;
    }
}

// ---- the visual format ----------------------------------------------------------------

namespace {

// The reader keeps references to the format, metrics and views, so it must not outlive them;
// `pos_` is the only state, moving forward as tokens are taken.
class FormatReader {
public:
    FormatReader(std::string_view format, const std::map<std::string, double>& metrics,
                 const std::map<std::string, core::Ref<View>>& views)
        : text_(format), metrics_(metrics), views_(views) {}

    // Without an "H:" or "V:" prefix the format is horizontal. Horizontal formats use Leading and
    // Trailing, vertical ones Top and Bottom.
    std::vector<core::Ref<LayoutConstraint>> read() {
        bool isHorizontal = true;
        if (take("H:")) {
            isHorizontal = true;
        } else if (take("V:")) {
            isHorizontal = false;
        }
        LayoutAttribute lead = isHorizontal ? LayoutAttribute::Leading : LayoutAttribute::Top;
        LayoutAttribute trail = isHorizontal ? LayoutAttribute::Trailing : LayoutAttribute::Bottom;
        LayoutAttribute size = isHorizontal ? LayoutAttribute::Width : LayoutAttribute::Height;

        bool leadingEdge = take("|");
        // After an opening "|", a bare "-" means 20; elsewhere it means 8.
        std::optional<double> pending = spacing(leadingEdge);
        core::Ref<View> previous;
        std::vector<core::Ref<LayoutConstraint>> out;
        while (take("[")) {
            std::string name = identifier();
            auto it = views_.find(name);
            fail(it == views_.end(), "no view named");
            core::Ref<View> view = it->second;
            // The relation token is read and discarded, so every size written here becomes an
            // Equal constraint.
            if (take("(")) {
                // "(44)", "(==44)", "(>=44)", "(==other)", "(metric)"
                take("==") || take(">=") || take("<=");
                // A name is looked up as a metric first, so a metric and a view with the same name
                // give a fixed size, not an equal one.
                if (std::isalpha(static_cast<unsigned char>(peek())) || peek() == '_') {
                    std::string other = identifier();
                    if (auto m = metrics_.find(other); m != metrics_.end()) {
                        out.push_back(LayoutConstraint::make(view, size, LayoutRelation::Equal, nullptr,
                                                             LayoutAttribute::NotAnAttribute, 1, m->second));
                    } else {
                        auto o = views_.find(other);
                        fail(o == views_.end(), "no view or metric named");
                        out.push_back(LayoutConstraint::make(view, size, LayoutRelation::Equal, o->second, size, 1, 0));
                    }
                } else {
                    out.push_back(LayoutConstraint::make(view, size, LayoutRelation::Equal, nullptr,
                                                         LayoutAttribute::NotAnAttribute, 1, number()));
                }
                fail(!take(")"), "expected )");
            }
            fail(!take("]"), "expected ]");
            auto superview = superviewOf(view);
            // Without an opening "|" the first view gets no leading constraint. Adjacent views
            // such as "[a][b]" get spacing 0 from value_or(0).
            if (!previous && leadingEdge) {
                out.push_back(
                    LayoutConstraint::make(view, lead, LayoutRelation::Equal, superview, lead, 1, pending.value_or(0)));
            } else if (previous) {
                out.push_back(
                    LayoutConstraint::make(view, lead, LayoutRelation::Equal, previous, trail, 1, pending.value_or(0)));
            }
            previous = view;
            // spacing(false) is used after every view, so a bare "-" before the closing "|" gives
            // 8, not 20.
            pending = spacing(false);
        }
        fail(!previous, "no view");
        // The trailing spacing is negated: "[a]-10-|" makes a's trailing edge the superview's
        // trailing edge minus 10.
        if (take("|")) {
            auto superview = superviewOf(previous);
            // Written with the view first, so that the solver places the view.
            out.push_back(LayoutConstraint::make(previous, trail, LayoutRelation::Equal, superview, trail, 1,
                                                 -pending.value_or(0)));
        }
        // The whole string must be consumed; a trailing space fails here.
        fail(pos_ != text_.size(), "unexpected text");
        return out;
    }

private:
    core::Ref<View> superviewOf(const core::Ref<View>& view) {
        View* s = view->superview();
        fail(s == nullptr, "a view of the format has no superview");
        return std::static_pointer_cast<View>(s->ref());
    }
    // "-N-" or "-" (the standard space, 8) before the next item; nothing: 0.
    std::optional<double> spacing(bool fromEdge) {
        if (!take("-")) return std::nullopt;
        if (peek() == '[' || peek() == '|') return fromEdge ? 20.0 : 8.0;
        double value;
        if (std::isalpha(static_cast<unsigned char>(peek())) || peek() == '_') {
            std::string name = identifier();
            auto m = metrics_.find(name);
            fail(m == metrics_.end(), "no metric named");
            value = m->second;
        } else {
            value = number();
        }
        fail(!take("-"), "expected -");
        return value;
    }
    bool take(std::string_view token) {
        // At the end of the text substr returns a short view, so take fails instead of reading
        // past the end.
        if (text_.substr(pos_, token.size()) != token) return false;
        pos_ += token.size();
        return true;
    }
    // '\0' at the end matches neither a bracket nor a letter, so callers fall through to number()
    // or a failure.
    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    std::string identifier() {
        std::size_t start = pos_;
        while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
            ++pos_;
        fail(start == pos_, "expected a name");
        return std::string(text_.substr(start, pos_ - start));
    }
    // The rest is copied into a std::string so that strtod gets a terminated string; "44)" yields
    // 44 and moves the cursor two characters.
    double number() {
        std::string rest(text_.substr(pos_));
        char* end = nullptr;
        double v = std::strtod(rest.c_str(), &end);
        fail(end == rest.c_str(), "expected a number");
        pos_ += static_cast<std::size_t>(end - rest.c_str());
        return v;
    }
    void fail(bool condition, const char* what) {
        // The message gives the whole format, the cursor offset and the reason.
        CORE_ASSERT(!condition, "Unable to parse the constraint format \"%.*s\" at %zu: %s",
                    static_cast<int>(text_.size()), text_.data(), pos_, what);
    }

    std::string_view text_;
    const std::map<std::string, double>& metrics_;
    const std::map<std::string, core::Ref<View>>& views_;
    std::size_t pos_ = 0;
};

}  // namespace

std::vector<core::Ref<LayoutConstraint>> LayoutConstraint::constraintsWithVisualFormat(
    std::string_view format, const std::map<std::string, double>& metrics,
    const std::map<std::string, core::Ref<View>>& views) {
    return FormatReader(format, metrics, views).read();
}

}  // namespace ui

// Setting "constant" or "active" by name goes through setConstant and setActive, so it asks for
// layout; "multiplier" and "priority" are stored without any.
CORE_DEFINE_CLASS(ui::LayoutConstraint, core::Object, [](core::ClassBuilder<ui::LayoutConstraint>& c) {
    using ui::LayoutConstraint;
    c.property("constant", &LayoutConstraint::constant, &LayoutConstraint::setConstant);
    c.property("multiplier", &LayoutConstraint::multiplier, &LayoutConstraint::setMultiplier);
    c.property("priority", &LayoutConstraint::priority, &LayoutConstraint::setPriority);
    c.property("identifier", &LayoutConstraint::identifier, &LayoutConstraint::setIdentifier);
    c.property("active", &LayoutConstraint::isActive, &LayoutConstraint::setActive);
})
