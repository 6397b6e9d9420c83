#pragma once
// Shared pieces of the bindings, controllers and forms tests: a plain model
// object with observable properties, a view-like object with a bound `text`,
// and a fixture that opens a real store file in a folder of its own.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/PersistentStoreCoordinator.h"

// A model object: title, artist, a flag and a to-one `child`, each setter
// sending its change notices, as the store's objects do.
class TestNode : public core::Object {
    CORE_OBJECT(TestNode)

public:
    static core::Ref<TestNode> make(core::Value title = {}) {
        auto node = std::make_shared<TestNode>();
        node->title_ = std::move(title);
        return node;
    }
    core::Value title() const { return title_; }
    void setTitle(core::Value title) { setProperty("title", title_, std::move(title)); }
    core::Value artist() const { return artist_; }
    void setArtist(core::Value artist) { setProperty("artist", artist_, std::move(artist)); }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { setProperty("enabled", enabled_, enabled); }
    core::Ref<TestNode> child() const { return child_; }
    void setChild(core::Ref<TestNode> child) { setProperty("child", child_, std::move(child)); }

private:
    core::Value title_;
    core::Value artist_;
    bool enabled_ = false;
    core::Ref<TestNode> child_;
};

// Stands for a label or a view: a `text` and a `hidden` flag that bindings
// set, counting the sets so that a test sees each transfer.
class TestLabel : public core::Object {
    CORE_OBJECT(TestLabel)

public:
    core::Value text() const { return text_; }
    void setText(core::Value text) {
        ++textSets;
        setProperty("text", text_, std::move(text));
    }
    bool hidden() const { return hidden_; }
    void setHidden(bool hidden) { setProperty("hidden", hidden_, hidden); }

    int textSets = 0;

private:
    core::Value text_;
    bool hidden_ = false;
};

// The test model: "Item" (a non-optional identifier, an optional title and
// a rank) and "Record", which has one attribute of every type.
extern const char* const kControllersTestModel;

class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    core::Ref<store::ManagedObject> insertItem(std::int64_t identifier, const std::string& title);
    const store::EntityDescription& entity(const std::string& name) const;

    std::string directory;
    std::shared_ptr<const store::ManagedObjectModel> model;
    std::shared_ptr<store::PersistentStoreCoordinator> coordinator;
    core::Ref<store::ManagedObjectContext> context;
};
