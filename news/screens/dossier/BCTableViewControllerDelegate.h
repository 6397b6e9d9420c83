#pragma once
// What BCTableViewController tells its delegate.

namespace ui {
class ScrollView;
}  // namespace ui

class BCTableViewController;

class BCTableViewControllerDelegate {
public:
    virtual ~BCTableViewControllerDelegate() = default;
    // Optional: sent only when answered.
    virtual bool answersScrollViewDidScroll() const { return false; }
    virtual void tableViewControllerScrollViewDidScroll(BCTableViewController& controller, ui::ScrollView& scrollView) {
    }
};
