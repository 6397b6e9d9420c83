// The run-time class list: registration, lookup, protocols, class functions.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"

namespace {

const bool kProtocols = [] {
    core::Protocol::declare("TestWorkerRegistration", {"TestRegistration"});
    core::Protocol::declare("TestRegistration");
    return true;
}();

class TestWorker : public core::Object {
    // Gives the class its static class object; CORE_DEFINE_CLASS below registers it by name.
    CORE_OBJECT(TestWorker)
public:
    int answer() const { return 7; }
};
// The builder lambda attaches a protocol and two class functions: priority ignores its argument
// and returns 10, while canProcess returns whether its argument is a string.
CORE_DEFINE_CLASS(TestWorker, core::Object, [](core::ClassBuilder<TestWorker>& c) {
    c.protocols({"TestWorkerRegistration"});
    c.classFunction("priority", [](const core::Value&) { return core::Value(10); });
    c.classFunction("canProcess", [](const core::Value& input) { return core::Value(input.isString()); });
})

// Inherits the protocol but does not declare it itself.
class TestSubWorker : public TestWorker {
    CORE_OBJECT(TestSubWorker)
};
// Registered with no builder, so it declares nothing of its own and only inherits from TestWorker.
CORE_DEFINE_CLASS(TestSubWorker, TestWorker)

class TestAbstract : public core::Object {
    CORE_OBJECT(TestAbstract)
public:
    virtual void hook() = 0;
};
CORE_DEFINE_CLASS(TestAbstract, core::Object)

TEST(Class, LooksUpAndInstantiatesByName) {
    const core::Class* cls = core::Class::named("TestWorker");
    ASSERT_NE(cls, nullptr);
    // The lookup by name gives the same class object that staticClass() returns.
    EXPECT_EQ(cls, &TestWorker::staticClass());
    // instantiate creates an object of the registered type from the class object alone.
    auto obj = cls->instantiate();
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->className(), "TestWorker");
    EXPECT_TRUE(obj->isKindOf(core::Object::staticClass()));
    // An unknown name gives nullptr, not an assertion.
    EXPECT_EQ(core::Class::named("NoSuchClass"), nullptr);
    EXPECT_FALSE(TestAbstract::staticClass().canInstantiate());
}

TEST(Class, DeclaresProtocolIgnoresBaseClasses) {
    const auto& worker = TestWorker::staticClass();
    const auto& sub = TestSubWorker::staticClass();
    EXPECT_TRUE(worker.declaresProtocol("TestWorkerRegistration"));
    // A protocol incorporated by a declared one counts as declared.
    EXPECT_TRUE(worker.declaresProtocol("TestRegistration")) << "incorporated protocols count";
    EXPECT_FALSE(sub.declaresProtocol("TestWorkerRegistration"));
    EXPECT_TRUE(sub.conformsTo("TestWorkerRegistration"));
    EXPECT_TRUE(sub.isSubclassOf(worker));
    EXPECT_FALSE(worker.isSubclassOf(sub));
}

TEST(Class, ClassFunctionsAreInheritedAndAskable) {
    const auto& sub = TestSubWorker::staticClass();
    EXPECT_TRUE(sub.answersClassFunction("priority"));
    EXPECT_FALSE(sub.answersClassFunction("supportedSchemes"));
    // Class functions come through the base class; when no argument is given, the call still gets
    // an argument value, which priority ignores.
    EXPECT_EQ(sub.callClassFunction("priority"), core::Value(10));
    EXPECT_EQ(sub.callClassFunction("canProcess", core::Value("x")), core::Value(true));
}

TEST(Class, ListIsStableAndHoldsClassesOfWholeLinkedLibraries) {
    // Two calls give the same list in the same order.
    auto first = core::Class::allClasses();
    auto second = core::Class::allClasses();
    EXPECT_EQ(first, second);
    auto position = [&](const char* name) {
        return std::find_if(first.begin(), first.end(), [&](const core::Class* c) { return c->name() == name; }) -
               first.begin();
    };
    // A base class appears in the list before its subclasses.
    EXPECT_LT(position("Object"), position("TestWorker"));
    // Nothing in this executable names the probe class: only the registry knows it.
    const core::Class* probe = core::Class::named("RegistrationProbe");
    ASSERT_NE(probe, nullptr) << "static registration was dropped by the linker";
    EXPECT_TRUE(probe->declaresProtocol("ProbeEntryPoint"));
    EXPECT_EQ(probe->callClassFunction("priority"), core::Value(42));
}

TEST(ClassDeathTest, AssertionsStopTheProgramWithTheirMessage) {
    EXPECT_DEATH(TestAbstract::staticClass().instantiate(), "class TestAbstract cannot be instantiated by name");
    // Calling a class function the class does not answer aborts with a message that names the
    // function.
    EXPECT_DEATH(TestWorker::staticClass().callClassFunction("nothing"), "does not answer nothing");
}

}  // namespace
