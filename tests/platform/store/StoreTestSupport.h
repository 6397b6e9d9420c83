#pragma once
// Shared pieces of the store tests: the test model's classes and a fixture
// that opens a store file in the caches directory of the test's temporary home.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/store/ManagedObjectContext.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/PersistentStoreCoordinator.h"

// Counts the lifecycle hooks, so that tests can see when they run.
class TestRadio : public store::ManagedObject {
    CORE_OBJECT(TestRadio)

public:
    std::int64_t identifier() const { return integerForKey("identifier"); }
    std::string title() const { return stringForKey("title"); }
    void awakeFromInsert() override { ++inserts; }
    void awakeFromFetch() override { ++fetches; }
    void willTurnIntoFault() override { ++willFault; }
    void didTurnIntoFault() override { ++didFault; }
    // A radio's title must not be "forbidden": the class's own rule at save.
    bool validateValue(core::Value& value, std::string_view key, core::ErrorPtr* error) override;

    int inserts = 0, fetches = 0, willFault = 0, didFault = 0;
};

class TestTrack : public store::ManagedObject {
    CORE_OBJECT(TestTrack)

public:
    core::Ref<TestRadio> radio() const { return objectForKey<TestRadio>("radio"); }
};

class TestParagraph : public store::ManagedObject {
    CORE_OBJECT(TestParagraph)
};

class TestHTMLParagraph : public TestParagraph {
    CORE_OBJECT(TestHTMLParagraph)
};

std::string fixturePath(const std::string& name);
std::shared_ptr<const store::ManagedObjectModel> loadModel(const std::string& name);

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens (or reopens) the store file with the given model; asserts success.
    void open(const std::string& modelName = "Library.momd");
    core::Ref<store::ManagedObjectContext> newRootContext();
    core::Ref<store::ManagedObjectContext> newChildContext();
    core::Ref<store::ManagedObject> insert(const std::string& entity, core::Dictionary values,
                                           const core::Ref<store::ManagedObjectContext>& context = nullptr);
    std::vector<core::Ref<store::ManagedObject>> fetch(const std::string& entity, const std::string& format = "",
                                                       core::Array arguments = {},
                                                       std::vector<store::SortDescriptor> sorts = {},
                                                       const core::Ref<store::ManagedObjectContext>& context = nullptr);
    void save(const core::Ref<store::ManagedObjectContext>& context = nullptr);

    std::string directory;
    std::string storePath;
    std::shared_ptr<const store::ManagedObjectModel> model;
    std::shared_ptr<store::PersistentStoreCoordinator> coordinator;
    core::Ref<store::ManagedObjectContext> context;
};
