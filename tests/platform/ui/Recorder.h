/*
 * Writes each life-cycle callback of a view controller into a vector of strings as its name, a
 * space and the event. Appearance events add "animated" when the flag is set, and parent moves add
 * "(null)" when the parent is null. The default constructor leaves no journal, so such a
 * controller writes nothing.
 */
#pragma once
// Test helpers: controllers that write down their life cycle into one shared
// journal, so that a test reads the order of calls across controllers.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controllers/ViewController.h"

namespace uitest {

using Journal = std::shared_ptr<std::vector<std::string>>;

// Each call gives a new empty journal; controllers show one common order only when handed the same
// one.
inline Journal makeJournal() { return std::make_shared<std::vector<std::string>>(); }

class RecordingController : public ui::ViewController {
    CORE_OBJECT(RecordingController)
public:
    RecordingController() = default;
    RecordingController(std::string name, Journal journal) : name_(std::move(name)), journal_(std::move(journal)) {}

    void viewDidLoad() override { note("viewDidLoad"); }
    void viewWillAppear(bool animated) override { note(animated ? "willAppear animated" : "willAppear"); }
    void viewDidAppear(bool animated) override { note(animated ? "didAppear animated" : "didAppear"); }
    void viewWillDisappear(bool animated) override { note(animated ? "willDisappear animated" : "willDisappear"); }
    void viewDidDisappear(bool animated) override { note(animated ? "didDisappear animated" : "didDisappear"); }
    void didReceiveMemoryWarning() override { note("memoryWarning"); }
    void willMoveToParentViewController(ui::ViewController* parent) override {
        note(parent ? "willMoveToParent" : "willMoveToParent(null)");
    }
    void didMoveToParentViewController(ui::ViewController* parent) override {
        note(parent ? "didMoveToParent" : "didMoveToParent(null)");
    }

    const std::string& name() const { return name_; }

private:
    void note(const std::string& what) {
        // Example: a controller named "A" getting viewWillAppear(true) appends "A willAppear
        // animated".
        if (journal_) journal_->push_back(name_ + " " + what);
    }
    std::string name_;
    Journal journal_;
};

}  // namespace uitest
