/*
 * Registers the two test classes' properties so that key access and observation reach them, holds
 * the XML text of the test model, and implements the store fixture. Each test gets a fresh
 * temporary folder, a model parsed from that text, a coordinator with one SQLite store file in the
 * folder, and a confinement context attached to that coordinator. TearDown drops queued
 * main-run-loop work, releases the context and the coordinator, and then deletes the folder.
 */
#include "tests/libs/controllers/ControllersTestSupport.h"

#include <cstdlib>
#include <filesystem>

#include "platform/core/threads/RunLoop.h"

// Each key is paired with its getter and setter, so a set by key goes through the setter that
// sends the change notices.
CORE_DEFINE_CLASS(TestNode, core::Object, [](core::ClassBuilder<TestNode>& c) {
    c.property("title", &TestNode::title, &TestNode::setTitle);
    c.property("artist", &TestNode::artist, &TestNode::setArtist);
    c.property("enabled", &TestNode::enabled, &TestNode::setEnabled);
    c.property("child", &TestNode::child, &TestNode::setChild);
})

CORE_DEFINE_CLASS(TestLabel, core::Object, [](core::ClassBuilder<TestLabel>& c) {
    c.property("text", &TestLabel::text, &TestLabel::setText);
    c.property("hidden", &TestLabel::hidden, &TestLabel::setHidden);
})

const char* const kControllersTestModel = R"(<?xml version="1.0" encoding="UTF-8"?>
<model name="Controllers">
  <entity name="Item">
    <attribute name="identifier" type="300" optional="NO"/>
    <attribute name="title" type="700"/>
    <attribute name="rank" type="200"/>
  </entity>
  <entity name="Record">
    <attribute name="identifier" type="300" optional="NO"/>
    <attribute name="small" type="100"/>
    <attribute name="count" type="200"/>
    <attribute name="price" type="400"/>
    <attribute name="rating" type="500"/>
    <attribute name="weight" type="600"/>
    <attribute name="title" type="700"/>
    <attribute name="enabled" type="800" default="NO"/>
    <attribute name="dateCreated" type="900"/>
    <attribute name="artwork" type="1000"/>
  </entity>
</model>
)";

void StoreFixture::SetUp() {
    // mkdtemp rewrites the trailing XXXXXX in place, so the string's own buffer is passed and
    // afterwards holds the created folder's path.
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-controllers-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory = pattern;
    core::ErrorPtr error;
    model = store::ManagedObjectModel::modelFromXML(kControllersTestModel, &error);
    // The message is only built on failure, so an absent error adds an empty text.
    ASSERT_TRUE(model) << (error ? error->description() : "");
    coordinator = std::make_shared<store::PersistentStoreCoordinator>(model);
    ASSERT_TRUE(coordinator->addSQLiteStore(directory + "/Controllers.sqlite", {}, &error))
        << (error ? error->description() : "");
    context = store::ManagedObjectContext::create(store::ManagedObjectContext::ConcurrencyType::Confinement);
    context->setPersistentStoreCoordinator(coordinator);
}

void StoreFixture::TearDown() {
    // Queued work is dropped before the context and coordinator go, so nothing the test scheduled
    // runs after them.
    core::RunLoop::main().discardPendingWork();
    context.reset();
    coordinator.reset();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing during TearDown.
    std::filesystem::remove_all(directory, ec);
}

core::Ref<store::ManagedObject> StoreFixture::insertItem(std::int64_t identifier, const std::string& title) {
    auto item = context->insertNewObject("Item");
    item->setValueForKey(core::Value(identifier), "identifier");
    item->setValueForKey(core::Value(title), "title");
    return item;
}

const store::EntityDescription& StoreFixture::entity(const std::string& name) const {
    const store::EntityDescription* e = model->entityNamed(name);
    // An unknown entity name is reported as a test failure carrying the name.
    EXPECT_NE(e, nullptr) << name;
    return *e;
}
