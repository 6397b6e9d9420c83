// One object of an array-controller section changes its title many times;
// each change moves it in the sorted arranged objects, the section posts its
// content change, and the table reloads. Prints the time per change until
// the table has laid out again, for 1,000, 10,000 and 50,000 objects,
// against the limit measured in the same run: a std::sort of the same titles
// (as std::string) after the same change, plus a linear compare of the
// sorted titles with the last ones (what telling the table what moved needs
// at the least). Goal: at most 3x the limit at every size.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "libs/controllers/HSArrayController.h"
#include "libs/tablekit/DODArrayControllerSectionDescription.h"
#include "libs/tablekit/DODMagicCellContent.h"
#include "libs/tablekit/DODTableViewController.h"
#include "platform/core/objects/Class.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/Window.h"
#include "platform/core/files/Paths.h"
#include "platform/core/threads/ProgramEnd.h"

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

void titleFor(char (&title)[32], int i) { std::snprintf(title, sizeof title, "m%06d", i); }

// The limit: the titles copied, changed, sorted and compared with the last
// sorted titles, per change.
double limitMicrosecondsPerChange(int objects, int changes) {
    std::vector<std::string> titles;
    for (int i = 0; i < objects; ++i) {
        char title[32];
        titleFor(title, i);
        titles.emplace_back(title);
    }
    std::vector<std::string> last = titles;
    std::sort(last.begin(), last.end());
    std::size_t moved = 0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < changes; ++i) {
        titles[objects / 2] = i % 2 ? "a-first" : "z-last";
        std::vector<std::string> sorted = titles;
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t k = 0; k < sorted.size(); ++k) moved += sorted[k] != last[k];
        last = std::move(sorted);
    }
    auto elapsed = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    if (moved == 0) std::printf("(nothing moved)\n");
    return elapsed / changes;
}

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
        titleFor(title, i);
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
    core::Paths::setApplicationFolderName("tablekit_bench");
    core::ProgramEnd programEnd;
    struct Size {
        int objects;
        int changes;
    };
    // Each figure is the median of 5 rounds, the three measured in turn in
    // each round, so that a busy machine weighs on all three alike.
    const Size sizes[] = {{1000, 300}, {10000, 60}, {50000, 12}};
    const int rounds = 5;
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    bool met = true;
    std::printf("objects  per change  alone (no table)  limit  ratio\n");
    for (const Size& size : sizes) {
        std::vector<double> withTables, alones, limits;
        for (int round = 0; round < rounds; ++round) {
            withTables.push_back(microsecondsPerChange(size.objects, size.changes, true));
            alones.push_back(microsecondsPerChange(size.objects, size.changes, false));
            limits.push_back(limitMicrosecondsPerChange(size.objects, size.changes));
        }
        double withTable = median(withTables);
        double alone = median(alones);
        double limit = median(limits);
        double ratio = withTable / limit;
        met = met && ratio <= 3;
        std::printf("%7d  %8.1f us  %13.1f us  %6.1f us  %4.2fx\n", size.objects, withTable, alone, limit, ratio);
    }
    std::printf(
        "(medians of %d rounds; per change: the title set, the controller rearranged, the table laid out again;\n"
        "alone: the same without a table; limit: std::sort of the titles plus a linear compare with the last order)\n",
        rounds);
    std::printf("goal (per change <= 3x the sort-and-compare limit at 1,000, 10,000 and 50,000 objects): %s\n",
                met ? "met" : "NOT met");
    return 0;
}
