#pragma once
// Shared pieces of the table kit tests: a model object that the base cell
// controller can show, a screen that hands out its sections, and a fixture
// with a table on a window of the headless host.
#include <gtest/gtest.h>

#include <vector>

#include "libs/tablekit/DODMagicCellContent.h"
#include "libs/tablekit/DODTableViewController.h"
#include "platform/core/objects/Class.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/Window.h"

namespace tktest {

class Song : public core::Object, public DODMagicCellContent {
    CORE_OBJECT(Song)

public:
    static core::Ref<Song> make(std::string title) {
        auto song = std::make_shared<Song>();
        song->title_ = std::move(title);
        return song;
    }
    std::string title() const { return title_; }
    void setTitle(std::string title) { setProperty("title", title_, std::move(title)); }
    std::string cellTitle() const override { return title_; }

private:
    std::string title_;
};

// A subclass: the registry looks objects up by their exact class name.
class LiveSong : public Song {
    CORE_OBJECT(LiveSong)
};

class Screen : public DODTableViewControllerDataSource {
public:
    std::vector<core::Ref<DODSectionDescriptionProtocol>> sections;
    int asked = 0;
    core::Ref<DODSectionDescriptionProtocol> sectionDescriptionAtIndex(DODTableViewController&, long index) override {
        ++asked;
        return sections.at(static_cast<std::size_t>(index));
    }
};

class TableFixture : public testing::Test {
protected:
    void SetUp() override {
        controller = std::make_shared<ui::ViewController>();
        window = host.makeWindow(controller);
        table = std::make_shared<ui::TableView>(gfx::Rect{0, 20, 375, 600});
        tableController = DODTableViewController::makeWithTableView(table);
        controller->view()->addSubview(table);
    }
    // Gives the sections to the table controller and lays the table out.
    void show(std::vector<core::Ref<DODSectionDescriptionProtocol>> sections) {
        screen->sections = std::move(sections);
        tableController->setDataSource(screen);
        tableController->setNumberOfSections(static_cast<long>(screen->sections.size()));
        table->reloadData();
        host.layout();
    }
    std::string textAt(long section, long row) {
        auto cell = table->cellForRowAtIndexPath({section, row});
        return cell ? cell->textLabel()->text() : std::string("<no cell>");
    }

    ui::HeadlessHost host;
    core::Ref<ui::ViewController> controller;
    core::Ref<ui::Window> window;
    core::Ref<ui::TableView> table;
    core::Ref<DODTableViewController> tableController;
    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
};

}  // namespace tktest
