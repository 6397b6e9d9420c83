// Key-value coding and observing on core::Object.
#include <gtest/gtest.h>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"

using core::Change;
using core::ChangeKind;
using core::Ref;
using core::Value;

namespace {

// Node keeps three stored properties, and each setter writes through setProperty with the key, the
// field and the new value; the tests below show that observers of that key are notified on each
// such write.
class Node : public core::Object {
    CORE_OBJECT(Node)
public:
    std::string title() const { return title_; }
    // The key string passed here is the one that observers of "title" are notified under in the
    // tests below, so it has to match the key registered for this property in CORE_DEFINE_CLASS.
    void setTitle(std::string title) { setProperty("title", title_, std::move(title)); }
    Ref<Node> next() const { return next_; }
    void setNext(Ref<Node> next) { setProperty("next", next_, std::move(next)); }
    std::int64_t count() const { return count_; }
    void setCount(std::int64_t count) { setProperty("count", count_, count); }
    // Derived from title and count: declared dependent on them.
    std::string label() const { return title_ + "#" + std::to_string(count_); }

private:
    std::string title_;
    Ref<Node> next_;
    std::int64_t count_ = 0;
};

// Each key is bound to its getter and, where given, its setter. "label" has only a getter, so
// setValueForKey(..., "label") throws UndefinedKeyError, as the test at 138 shows.
CORE_DEFINE_CLASS(Node, core::Object, [](core::ClassBuilder<Node>& c) {
    c.property("title", &Node::title, &Node::setTitle);
    c.property("next", &Node::next, &Node::setNext);
    c.property("count", &Node::count, &Node::setCount);
    c.property("label", &Node::label);
    // A write to title or count also notifies observers of "label": after setTitle("x") and
    // setCount(2), a label observer receives two notices and the last new value is "x#2".
    c.keyPathsAffecting("label", {"title", "count"});
})

// A proxy that answers any key from its own storage.
class AnyKeyProxy : public core::Object {
    CORE_OBJECT(AnyKeyProxy)
public:
    // Every key this class does not define lands here and is read from values_, so a key that was
    // never set reads as nil (see 173) rather than throwing, and a key-path lookup on a proxy is
    // never undefined.
    Value valueForUndefinedKey(std::string_view key) const override { return values_.get(key); }
    void setValueForUndefinedKey(const Value& v, std::string_view key) override {
        // The write goes to values_ rather than through setProperty, so this will/did pair around
        // the store is what lets an observer of the key see the change.
        willChangeValueForKey(key);
        values_.set(Value(key), v);
        didChangeValueForKey(key);
    }

private:
    core::Dictionary values_;
};
CORE_DEFINE_CLASS(AnyKeyProxy, core::Object)

struct Notice {
    std::string keyPath;
    Change change;
    core::ObservationContext context;
};

// Notices are appended in arrival order, so tests can check them by index. onNotice runs after the
// append, which lets a test act from inside a notice, as the self-removal at 289 does.
class Recorder : public core::Object {
    CORE_OBJECT(Recorder)
public:
    std::vector<Notice> notices;
    std::function<void()> onNotice;
    void observeValueForKeyPath(std::string_view keyPath, core::Object&, const Change& change,
                                core::ObservationContext context) override {
        notices.push_back({std::string(keyPath), change, context});
        if (onNotice) onNotice();
    }
};
CORE_DEFINE_CLASS(Recorder, core::Object)

// Handles only its own context and hands others to its base class.
static const char kBaseContext[] = "tests.BaseContext";
// The two arrays give each registration its own context value, so one observer can tell apart
// notices it asked for under different registrations.
static const char kDerivedContext[] = "tests.DerivedContext";
// Counts only those notices whose context equals kBaseContext and ignores all others.
class BaseObserver : public core::Object {
    CORE_OBJECT(BaseObserver)
public:
    int baseCalls = 0;
    void observeValueForKeyPath(std::string_view, core::Object&, const Change&,
                                core::ObservationContext context) override {
        if (context == kBaseContext) ++baseCalls;
    }
};
CORE_DEFINE_CLASS(BaseObserver, core::Object)
class DerivedObserver : public BaseObserver {
    CORE_OBJECT(DerivedObserver)
public:
    int derivedCalls = 0;
    void observeValueForKeyPath(std::string_view keyPath, core::Object& object, const Change& change,
                                core::ObservationContext context) override {
        // A notice under its own context is counted and consumed here; every other notice is
        // passed to the base. Without that forwarding, the "title" registration made under
        // kBaseContext at 258 would never reach the base, and baseCalls would stay 0.
        if (context == kDerivedContext) {
            ++derivedCalls;
            return;
        }
        BaseObserver::observeValueForKeyPath(keyPath, object, change, context);
    }
};
CORE_DEFINE_CLASS(DerivedObserver, BaseObserver)

Ref<Node> chain(const char* a, const char* b, const char* c) {
    auto n1 = std::make_shared<Node>(), n2 = std::make_shared<Node>(), n3 = std::make_shared<Node>();
    n1->setTitle(a);
    n2->setTitle(b);
    n3->setTitle(c);
    n1->setNext(n2);
    n2->setNext(n3);
    return n1;
}

// "next.next.title" walks two next links from the root, so it reads the third node's title, "c". A
// set through a key path writes on the last object of the path. After count is set to 5, label
// reads "a#5". Once the third node's next is cleared, the third step meets nil, and the path
// answers nil instead of throwing.
TEST(KeyValueCoding, ReadsAndWritesPropertiesAndKeyPaths) {
    auto root = chain("a", "b", "c");
    EXPECT_EQ(root->valueForKey("title"), Value("a"));
    EXPECT_EQ(root->valueForKeyPath("next.next.title"), Value("c"));
    root->setValueForKeyPath(Value("C"), "next.next.title");
    EXPECT_EQ(root->next()->next()->title(), "C");
    root->setValueForKey(Value(5), "count");
    EXPECT_EQ(root->count(), 5);
    EXPECT_EQ(root->valueForKey("label"), Value("a#5"));
    root->next()->next()->setNext(nullptr);
    EXPECT_TRUE(root->valueForKeyPath("next.next.next.title").isNil()) << "a nil middle object gives nil";
}

// The error carries the unknown key, the class name and a readable message. A property without a
// setter also counts as undefined for writing.
TEST(KeyValueCoding, UndefinedKeyIsAClearError) {
    auto node = std::make_shared<Node>();
    try {
        node->valueForKey("nonexistent");
        FAIL() << "expected UndefinedKeyError";
    } catch (const core::UndefinedKeyError& e) {
        EXPECT_EQ(e.key(), "nonexistent");
        EXPECT_EQ(e.className(), "Node");
        EXPECT_NE(std::string(e.what()).find("not key value coding-compliant for the key nonexistent"),
                  std::string::npos);
    }
    EXPECT_THROW(node->setValueForKey(Value(1), "label"), core::UndefinedKeyError) << "read-only property";
}

// The IfDefined forms separate "no such key" (nullopt) from "key known, value nil" (Value()). A
// node without a next answers nil for "next.title", but "title.length" stops at a string and
// misses. On an array, the lookup is mapped over each element: [node "a", {title: "z"}] gives
// ["a", "z"], and one element that misses makes the whole lookup miss.
TEST(KeyValueCoding, LookupsThatMayMissAnswerNulloptInsteadOfThrowing) {
    auto node = std::make_shared<Node>();
    node->setTitle("a");
    EXPECT_EQ(node->valueForKeyIfDefined("title"), Value("a"));
    EXPECT_EQ(node->valueForKeyIfDefined("nonexistent"), std::nullopt);
    EXPECT_EQ(node->valueForKeyPathIfDefined("next.title"), Value()) << "a nil middle object is found, and nil";
    EXPECT_EQ(node->valueForKeyPathIfDefined("title.length"), std::nullopt) << "a string answers no key";

    Value list(core::Array{Value(node), Value(core::Dictionary{{"title", "z"}})});
    EXPECT_EQ(core::valueForKeyIfDefined(list, "title"), Value(core::Array{"a", "z"}));
    EXPECT_EQ(core::valueForKeyPathIfDefined(list, "nonexistent"), std::nullopt)
        << "one element misses: the whole lookup misses";
    EXPECT_EQ(core::valueForKeyPathIfDefined(Value(std::make_shared<AnyKeyProxy>()), "anything"), Value())
        << "a proxy answers every key";
}

// Dictionaries answer keys from their entries, and "@count" answers their entry count (2 here). On
// an array a plain key is mapped over the elements, and b's unset title yields "" rather than nil,
// while "@count" counts the elements themselves (3). A path on null reads as nil.
TEST(KeyValueCoding, WorksOnDictionariesArraysAndProxies) {
    Value dict(core::Dictionary{{"user", core::Dictionary{{"name", "Ana"}}}, {"n", 2}});
    EXPECT_EQ(core::valueForKeyPath(dict, "user.name"), Value("Ana"));
    EXPECT_EQ(core::valueForKey(dict, "@count"), Value(2));
    core::setValueForKeyPath(dict, Value("Bo"), "user.name");
    EXPECT_EQ(core::valueForKeyPath(dict, "user.name"), Value("Bo"));

    auto a = std::make_shared<Node>(), b = std::make_shared<Node>();
    a->setTitle("x");
    Value list(core::Array{Value(a), Value(b), Value(core::Dictionary{{"title", "z"}})});
    EXPECT_EQ(core::valueForKey(list, "title"), Value(core::Array{"x", "", "z"}));
    EXPECT_EQ(core::valueForKeyPath(list, "@count"), Value(3));

    auto proxy = std::make_shared<AnyKeyProxy>();
    proxy->setValueForKey(Value(7), "anything");
    EXPECT_EQ(proxy->valueForKey("anything"), Value(7));
    EXPECT_TRUE(proxy->valueForKey("other").isNil());
    EXPECT_TRUE(core::valueForKeyPath(Value::null(), "a.b").isNil());
}

// With all four options, Initial sends one notice at registration carrying the current value.
// Prior adds a notice before each change that carries the old value only, so one setTitle adds two
// notices (1 -> 3). After "again" the count is 5 for rec and 1 for plain. Once both are removed,
// "quiet" leaves both counts unchanged.
TEST(KeyValueObserving, OptionsShapeTheChangeRecords) {
    auto node = std::make_shared<Node>();
    node->setTitle("old");
    auto rec = std::make_shared<Recorder>();
    node->addObserver(*rec, "title",
                      core::ObservingOptionNew | core::ObservingOptionOld | core::ObservingOptionInitial |
                          core::ObservingOptionPrior);
    ASSERT_EQ(rec->notices.size(), 1u) << "initial notice";
    EXPECT_EQ(rec->notices[0].change.newValue, Value("old"));
    node->setTitle("new");
    ASSERT_EQ(rec->notices.size(), 3u);
    EXPECT_TRUE(rec->notices[1].change.isPrior);
    EXPECT_EQ(rec->notices[1].change.oldValue, Value("old"));
    EXPECT_TRUE(rec->notices[1].change.newValue.isNil()) << "the prior notice carries no new value";
    EXPECT_FALSE(rec->notices[2].change.isPrior);
    EXPECT_EQ(rec->notices[2].change.kind, ChangeKind::Setting);
    EXPECT_EQ(rec->notices[2].change.oldValue, Value("old"));
    EXPECT_EQ(rec->notices[2].change.newValue, Value("new"));

    auto plain = std::make_shared<Recorder>();
    node->addObserver(*plain, "title");
    node->setTitle("again");
    ASSERT_EQ(plain->notices.size(), 1u);
    EXPECT_TRUE(plain->notices[0].change.newValue.isNil()) << "no new value without the option";
    node->removeObserver(*plain, "title");
    node->removeObserver(*rec, "title");
    node->setTitle("quiet");
    EXPECT_EQ(plain->notices.size(), 1u);
    EXPECT_EQ(rec->notices.size(), 5u);
    EXPECT_FALSE(node->hasObservers());
}

// Observation follows every object on the path. When root's next is replaced, the value is read
// through the new chain (old "c2", new "c'"), and the old chain's leaf stops notifying. Clearing
// the second link also notifies, with a nil new value, because the path no longer reaches a title.
TEST(KeyValueObserving, KeyPathFollowsAChangeOfAnyMiddleObject) {
    auto root = chain("a", "b", "c");
    auto rec = std::make_shared<Recorder>();
    root->addObserver(*rec, "next.next.title", core::ObservingOptionNew | core::ObservingOptionOld);

    root->next()->next()->setTitle("c2");  // leaf change
    ASSERT_EQ(rec->notices.size(), 1u);
    EXPECT_EQ(rec->notices.back().change.newValue, Value("c2"));

    auto oldMiddle = root->next();
    auto replacement = chain("b'", "c'", "unused");
    root->setNext(replacement);  // first middle object replaced
    ASSERT_EQ(rec->notices.size(), 2u);
    EXPECT_EQ(rec->notices.back().change.oldValue, Value("c2"));
    EXPECT_EQ(rec->notices.back().change.newValue, Value("c'"));

    oldMiddle->next()->setTitle("ignored");  // the old chain is no longer observed
    EXPECT_EQ(rec->notices.size(), 2u);
    replacement->next()->setTitle("c3");  // the new chain is
    ASSERT_EQ(rec->notices.size(), 3u);
    EXPECT_EQ(rec->notices.back().change.newValue, Value("c3"));

    replacement->setNext(nullptr);  // second middle object gone
    ASSERT_EQ(rec->notices.size(), 4u);
    EXPECT_TRUE(rec->notices.back().change.newValue.isNil());
    root->removeObserver(*rec, "next.next.title");
}

// "label" is notified for writes to both of its declared dependencies. "items" is no registered
// property, yet a manual will/did pair still yields exactly one notice with the kind given. The
// will step sends nothing on its own, since ObservingOptionPrior was not requested.
TEST(KeyValueObserving, DependentKeysAndManualNotices) {
    auto node = std::make_shared<Node>();
    auto rec = std::make_shared<Recorder>();
    node->addObserver(*rec, "label", core::ObservingOptionNew);
    node->setTitle("x");
    node->setCount(2);
    ASSERT_EQ(rec->notices.size(), 2u);
    EXPECT_EQ(rec->notices.back().change.newValue, Value("x#2"));

    // Manual to-many notices keep their kind; nested will/did pair up.
    auto list = std::make_shared<Recorder>();
    node->addObserver(*list, "items", core::ObservingOptionOld);
    node->willChangeForKey("items", ChangeKind::Insertion);
    node->didChangeForKey("items", ChangeKind::Insertion);
    ASSERT_EQ(list->notices.size(), 1u);
    EXPECT_EQ(list->notices[0].change.kind, ChangeKind::Insertion);
}

// One observer is registered twice under different contexts. The title change is counted by the
// base class and the count change by the derived one, one each.
TEST(KeyValueObserving, ForeignContextGoesToTheBaseClassHandler) {
    auto node = std::make_shared<Node>();
    auto observer = std::make_shared<DerivedObserver>();
    node->addObserver(*observer, "title", core::ObservingOptionNone, kBaseContext);
    node->addObserver(*observer, "count", core::ObservingOptionNone, kDerivedContext);
    node->setTitle("t");
    node->setCount(1);
    EXPECT_EQ(observer->baseCalls, 1);
    EXPECT_EQ(observer->derivedCalls, 1);
    node->removeObserver(*observer, "title", kBaseContext);
    node->removeObserver(*observer, "count", kDerivedContext);
}

// First, the observer is destroyed while still registered, and a later leaf change must not reach
// it. Next, the observed root goes away while the middle node lives on and is written to. Last,
// the recorder removes itself inside its first notice (from setNext), so the later leaf change
// adds nothing and the count stays 1.
TEST(KeyValueObserving, DestroyedObserverOrObservedObjectIsSafe) {
    auto root = chain("a", "b", "c");
    {
        auto rec = std::make_shared<Recorder>();
        root->addObserver(*rec, "next.next.title", core::ObservingOptionNew);
    }  // the observer goes away without removing itself
    root->next()->next()->setTitle("no crash");

    auto middle = root->next();
    {
        auto observed = chain("x", "y", "z");
        auto rec = std::make_shared<Recorder>();
        observed->addObserver(*rec, "next.title");
        middle = observed->next();
    }  // the observed root goes away while observed
    middle->setTitle("still fine");

    // An observer that removes itself during a notice.
    auto node = std::make_shared<Node>();
    auto rec = std::make_shared<Recorder>();
    node->addObserver(*rec, "next.title");
    rec->onNotice = [&] { node->removeObserver(*rec, "next.title"); };
    node->setNext(std::make_shared<Node>());
    node->next()->setTitle("after removal");
    EXPECT_EQ(rec->notices.size(), 1u);
}

// Registrations are not merged: two adds give two notices per change. One remove drops one of
// them, so "u" adds one more, for a total of 3. The third remove finds no registration left.
TEST(KeyValueObserving, SameRegistrationTwiceNotifiesTwice) {
    auto node = std::make_shared<Node>();
    auto rec = std::make_shared<Recorder>();
    node->addObserver(*rec, "title");
    node->addObserver(*rec, "title");
    node->setTitle("t");
    EXPECT_EQ(rec->notices.size(), 2u);
    node->removeObserver(*rec, "title");
    node->setTitle("u");
    EXPECT_EQ(rec->notices.size(), 3u);
    node->removeObserver(*rec, "title");
    node->removeObserver(*rec, "title");  // never added any more: logged, not fatal
}

}  // namespace
