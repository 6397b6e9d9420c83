/*
 * Holds the helpers the radio core tests share. insert and count both reach the store through
 * radioContext, the main context of the default radio document. radiosAnswer builds its listing as
 * JSON values and wraps it with envelope, in the service's errno_tab/root_tab shape. A listener,
 * appended to googletest's listeners during static initialisation, resets the shared radio player
 * after every test.
 */
#include "tests/radio/core/RadioTestSupport.h"

#include <gtest/gtest.h>

#include "platform/core/formats/JSON.h"
#include "radio/core/audio/KRRadioPlayerControllerTesting.h"
#include "radio/core/model/KRKestrelRadioDocumentController.h"

namespace radiotest {

namespace {

// Each test ends with the shared radio player let go of: the next test's
// player reads through that test's store, never through an earlier one's.
class FreshSharedPlayer : public testing::EmptyTestEventListener {
public:
    void OnTestEnd(const testing::TestInfo&) override { KRRadioPlayerControllerResetSharedInstanceForTesting(); }
};

// Runs once during static initialisation, before any test starts; googletest takes ownership of
// the appended listener, and the flag only gives the lambda a place to run.
[[maybe_unused]] const bool freshSharedPlayerInstalled = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FreshSharedPlayer);
    return true;
}();

}  // namespace

core::Ref<store::ManagedObjectContext> radioContext() {
    return KRKestrelRadioDocumentController::defaultDocument()->managedObjectContext();
}

// With the header's default status of 1, envelope(empty array) writes an empty items list under
// root_tab and errno 1 under errno_tab.sess.
std::string envelope(const core::Value& items, const core::Value& status) {
    core::Value content(core::Dictionary{{"errno_tab", core::Dictionary{{"sess", core::Dictionary{{"errno", status}}}}},
                                         {"root_tab", core::Dictionary{{"items", items}}}});
    return core::JSON::write(content);
}

std::string radiosAnswer(int count) {
    core::Array radios;
    radios.reserve(static_cast<std::size_t>(count));
    // Identifiers start at 1, so for count 2 the radios have id_type 1 and 2, titles "Kestrel
    // Radio 1" and "Kestrel Radio 2", and streams kestrel-1.mp3 and kestrel-2.mp3.
    for (int i = 1; i <= count; ++i) {
        std::string n = std::to_string(i);
        radios.push_back(core::Value(core::Dictionary{{"model", "radio"},
                                                      {"id_type", i},
                                                      {"title", "Kestrel Radio " + n},
                                                      {"source", "http://127.0.0.1:8642/streams/kestrel-" + n + ".mp3"},
                                                      {"fetchProgram", "/radio/api/current_show/" + n + ".json"},
                                                      {"fetchTrack", "/radio/api/current_track/" + n + ".json"},
                                                      {"media", "http://127.0.0.1:8642/media/radio-" + n + ".png"}}));
    }
    return envelope(core::Value(std::move(radios)));
}

core::Ref<store::ManagedObject> insert(const std::string& entity, const core::Dictionary& values) {
    auto context = radioContext();
    auto object = context->insertNewObject(entity);
    // Each value is set by its key and the context is saved at once, so a later fetch or count
    // sees the object. A failed save is recorded as a test failure, but the object is still
    // returned.
    for (const auto& [key, value] : values) object->setValueForKey(value, key.string());
    core::ErrorPtr error;
    EXPECT_TRUE(context->save(&error)) << (error ? error->description() : "");
    return object;
}

std::size_t count(const std::string& entity, const std::string& predicate) {
    store::FetchRequest request(entity);
    if (!predicate.empty()) request.setPredicate(store::Predicate::withFormat(predicate));
    core::ErrorPtr error;
    auto found = radioContext()->countForFetchRequest(request, &error);
    // A failed count returns 0, so here an error looks the same as no match.
    return found.value_or(0);
}

}  // namespace radiotest
