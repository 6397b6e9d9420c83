/*
 * Registers the test model's object classes, gives the radio class a save rule, and builds the
 * StoreTest fixture that each store test runs on. SetUp only picks the store file's path; open
 * must run before insert, fetch, save or newChildContext, because it loads the model, builds a
 * coordinator over that SQLite file and makes the root context they use. Each helper takes an
 * optional context and falls back to the fixture's root context when given null.
 */
#include "tests/platform/store/StoreTestSupport.h"

#include "platform/core/files/Paths.h"

#include "platform/store/StoreError.h"

CORE_DEFINE_CLASS(TestRadio, store::ManagedObject)
CORE_DEFINE_CLASS(TestTrack, store::ManagedObject)
CORE_DEFINE_CLASS(TestParagraph, store::ManagedObject)
CORE_DEFINE_CLASS(TestHTMLParagraph, TestParagraph)

bool TestRadio::validateValue(core::Value& value, std::string_view key, core::ErrorPtr* error) {
    // The inherited checks run first; when they fail, their error stands and the title rule is
    // never reached.
    if (!ManagedObject::validateValue(value, key, error)) return false;
    // Only a string value under "title" that is exactly "forbidden" fails; "Forbidden", another
    // key or a non-string value passes.
    if (key == "title" && value.isString() && value.string() == "forbidden")
        return store::fail(error, core::Error::make("test.radio", 7, "forbidden title"));
    return true;
}

std::string fixturePath(const std::string& name) { return std::string(STORE_FIXTURES) + "/" + name; }

std::shared_ptr<const store::ManagedObjectModel> loadModel(const std::string& name) {
    core::ErrorPtr error;
    auto model = store::ManagedObjectModel::modelAtPath(fixturePath(name), &error);
    // EXPECT rather than ASSERT: a failure is reported and null is returned, leaving callers such
    // as open to stop on it.
    EXPECT_TRUE(model) << (error ? error->localizedDescription() : "");
    return model;
}

void StoreTest::SetUp() {
    // The test's own temporary home, as the application's stores live in the caches directory.
    directory = core::Paths::cachesDirectory();
    // A fatal failure in SetUp makes googletest skip the test body.
    ASSERT_FALSE(directory.empty());
    // The file name is fixed, so every test and every reopen within one home reaches the same
    // store file.
    storePath = directory + "/Library-default.Production.sqlite";
}

void StoreTest::TearDown() {
    // The context is released first, before the coordinator it was attached to.
    context.reset();
    coordinator.reset();
}

void StoreTest::open(const std::string& modelName) {
    // Reopening drops the old context and coordinator before a new coordinator adds the same file.
    context.reset();
    coordinator.reset();
    model = loadModel(modelName);
    ASSERT_TRUE(model);
    coordinator = std::make_shared<store::PersistentStoreCoordinator>(model);
    core::ErrorPtr error;
    // An ASSERT inside this helper only returns from open; the calling test goes on, with a null
    // context, unless it checks for a fatal failure.
    ASSERT_TRUE(coordinator->addSQLiteStore(storePath, {}, &error)) << error->localizedDescription();
    context = newRootContext();
}

core::Ref<store::ManagedObjectContext> StoreTest::newRootContext() {
    auto c = store::ManagedObjectContext::create();
    c->setPersistentStoreCoordinator(coordinator);
    return c;
}

core::Ref<store::ManagedObjectContext> StoreTest::newChildContext() {
    auto c = store::ManagedObjectContext::create();
    c->setParentContext(context);
    return c;
}

core::Ref<store::ManagedObject> StoreTest::insert(const std::string& entity, core::Dictionary values,
                                                  const core::Ref<store::ManagedObjectContext>& in) {
    auto& c = in ? in : context;
    core::ErrorPtr error;
    auto object = c->insertNewObject(entity, &error);
    EXPECT_TRUE(object) << (error ? error->localizedDescription() : "");
    if (!object) return nullptr;
    for (const auto& [key, value] : values) object->setValueForKey(value, key.string());
    return object;
}

std::vector<core::Ref<store::ManagedObject>> StoreTest::fetch(const std::string& entity, const std::string& format,
                                                              core::Array arguments,
                                                              std::vector<store::SortDescriptor> sorts,
                                                              const core::Ref<store::ManagedObjectContext>& in) {
    auto& c = in ? in : context;
    store::FetchRequest request(entity);
    core::ErrorPtr error;
    // An empty format leaves the request without a predicate, so every object of the entity is
    // fetched.
    if (!format.empty()) {
        request.setPredicate(store::Predicate::withFormat(format, arguments, &error));
        EXPECT_TRUE(request.predicate()) << error->localizedDescription();
    }
    request.setSortDescriptors(std::move(sorts));
    auto result = c->executeFetchRequest(request, &error);
    EXPECT_TRUE(result) << (error ? error->localizedDescription() : "");
    // A failed fetch is reported and yields an empty list, so the test sees zero results rather
    // than a null dereference.
    return result ? *result : std::vector<core::Ref<store::ManagedObject>>();
}

void StoreTest::save(const core::Ref<store::ManagedObjectContext>& in) {
    auto& c = in ? in : context;
    core::ErrorPtr error;
    ASSERT_TRUE(c->save(&error)) << error->localizedDescription();
}
