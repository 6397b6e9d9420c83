// One object of an array-controller section changes its title 1,000 times;
// each change moves it in the sorted arranged objects, the section posts its
// content change, and the table reloads. Prints the time per change until
// the table has laid out again, for 1,000 and for 10,000 objects, and their
// ratio (1.0 would mean the work does not grow with the number of objects).
#include <chrono>
#include <cstdio>
#include <string>

#include "libs/controllers/HSArrayController.h"
#include "libs/tablekit/DODArrayControllerSectionDescription.h"
#include "libs/tablekit/DODMagicCellContent.h"
#include "libs/tablekit/DODTableViewController.h"
#include "platform/core/objects/Class.h"
#include "platform/ui/core/HeadlessHost.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/Window.h"

class BenchItem : public core::Object, public DODMagicCellContent {
    CORE_OBJECT(BenchItem)
public:
    std::string title() const { return title_; }
    void setTitle(std::string title) { setProperty("title", title_, std::move(title)); }
    std::string cellTitle() const override { return title_; }

private:
    std::string title_;
};

CORE_DEFINE_CLASS(BenchItem, core::Object, [](core::ClassBuilder<BenchItem>& c) {
    c.property("title", &BenchItem::title, &BenchItem::setTitle);
})

namespace {

class OneSection : public DODTableViewControllerDataSource {
public:
    core::Ref<DODSectionDescriptionProtocol> section;
    core::Ref<DODSectionDescriptionProtocol> sectionDescriptionAtIndex(DODTableViewController&, long) override {
        return section;
    }
};

double microsecondsPerChange(int objects, int changes, bool withTable) {
    ui::HeadlessHost host;
    auto root = std::make_shared<ui::ViewController>();
    auto window = host.makeWindow(root);
    auto table = std::make_shared<ui::TableView>(gfx::Rect{0, 20, 375, 600});
    root->view()->addSubview(table);
    auto controller = DODTableViewController::makeWithTableView(table);

    core::Array content;
    core::Ref<BenchItem> changed;
    for (int i = 0; i < objects; ++i) {
        auto item = std::make_shared<BenchItem>();
        char title[32];
        std::snprintf(title, sizeof title, "m%06d", i);
        item->setTitle(title);
        if (i == objects / 2) changed = item;
        content.emplace_back(item);
    }
    auto array = std::make_shared<HSArrayController>();
    array->setSortDescriptors({store::SortDescriptor("title")});
    array->setContent(core::Value(content));
    array->rearrangeObjects();
    auto dataSource = std::make_shared<OneSection>();
    if (withTable) {
        dataSource->section = DODArrayControllerSectionDescription::make(array);
        controller->setDataSource(dataSource);
    }
    table->reloadData();
    host.layout();

    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < changes; ++i) {
        changed->setTitle(i % 2 ? "a-first" : "z-last");
        array->rearrangeObjects();
        host.layout();
    }
    auto elapsed = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    return elapsed / changes;
}

}  // namespace

int main() {
    const int changes = 1000;
    double small = microsecondsPerChange(1000, changes, true);
    double large = microsecondsPerChange(10000, changes, true);
    double smallAlone = microsecondsPerChange(1000, changes, false);
    double largeAlone = microsecondsPerChange(10000, changes, false);
    std::printf("array section, 1,000 objects:  %.1f us per change until the table reloaded\n", small);
    std::printf("array section, 10,000 objects: %.1f us per change until the table reloaded\n", large);
    std::printf("ratio 10,000 / 1,000: %.2f\n", large / small);
    std::printf("of which the array controller's own rearranging (no table): %.1f us and %.1f us\n", smallAlone,
                largeAlone);
    return 0;
}
