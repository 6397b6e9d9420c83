/*
 * Checks HSBindings, which ties a named property of one object to a key path on another, copying
 * model values into the view and, in two-way bindings, the view's edits back. Each test gets a
 * fresh label, an empty object controller and a node titled "Hello", and TearDown unbinds the
 * label's text. Options such as transformers, placeholders and display patterns change what
 * arrives, and the registry and death tests check that connectors go away with their objects and
 * stay on the thread that made them.
 */
#include <gtest/gtest.h>

#include <thread>

#include "libs/bindings/HSBindingConnector.h"
#include "libs/bindings/HSBindingOptions.h"
#include "libs/bindings/HSBindings.h"
#include "libs/bindings/HSBlocksValueTransformer.h"
#include "libs/controllers/HSArrayController.h"
#include "libs/controllers/HSObjectController.h"
#include "tests/libs/controllers/ControllersTestSupport.h"

namespace {

class Bindings : public ::testing::Test {
protected:
    core::Ref<TestLabel> label = std::make_shared<TestLabel>();
    core::Ref<HSObjectController> controller = std::make_shared<HSObjectController>();
    core::Ref<TestNode> track = TestNode::make(core::Value("Hello"));

    // Covers tests that end with the label's text still bound; unbinding a name that was never
    // bound does nothing, so tests that unbind it themselves are unaffected.
    void TearDown() override { HSBindings::unbind(*label, "text"); }
};

TEST_F(Bindings, LabelFollowsContentTitleAndWritesBack) {
    controller->setContent(core::Value(track));
    // The path goes through the controller's content, so replacing the content moves the binding
    // to the new object and drops track.
    HSBindings::bind(*label, "text", *controller, "content.title");
    EXPECT_TRUE(label->text() == core::Value("Hello"));

    track->setTitle(core::Value("World"));
    EXPECT_TRUE(label->text() == core::Value("World"));

    auto other = TestNode::make(core::Value("Other"));
    controller->setContent(core::Value(other));
    EXPECT_TRUE(label->text() == core::Value("Other"));
    track->setTitle(core::Value("stale"));
    EXPECT_TRUE(label->text() == core::Value("Other")) << "the old content is no longer followed";

    // Without a transformer, editing the view writes the model.
    label->setText(core::Value("Edited"));
    EXPECT_TRUE(other->title() == core::Value("Edited"));
    // The label keeps its own edit after the write-back, with no different value sent back to it.
    EXPECT_TRUE(label->text() == core::Value("Edited"));
}

TEST_F(Bindings, KeyPathFollowsAChangeOfAnyMiddleObject) {
    auto root = TestNode::make();
    auto middle = TestNode::make();
    middle->setChild(TestNode::make(core::Value("first")));
    root->setChild(middle);
    // Each link of the path is followed: a new child of middle, then a new child of root, each
    // moves the label to the object now at the end.
    HSBindings::bind(*label, "text", *root, "child.child.title");
    EXPECT_TRUE(label->text() == core::Value("first"));

    middle->setChild(TestNode::make(core::Value("second")));
    EXPECT_TRUE(label->text() == core::Value("second"));

    auto replacement = TestNode::make();
    replacement->setChild(TestNode::make(core::Value("third")));
    root->setChild(replacement);
    EXPECT_TRUE(label->text() == core::Value("third"));

    // middle left the path when root got replacement, so a change below it no longer reaches the
    // label.
    middle->child()->setTitle(core::Value("detached"));
    EXPECT_TRUE(label->text() == core::Value("third"));
    replacement->child()->setTitle(core::Value("fourth"));
    EXPECT_TRUE(label->text() == core::Value("fourth"));
}

TEST_F(Bindings, RebindingStopsTheFirstObservation) {
    auto first = TestNode::make(core::Value("one"));
    auto second = TestNode::make(core::Value("two"));
    HSBindings::bind(*label, "text", *first, "title");
    // Binding the same name again replaces the first connector: first has no observers left and
    // the label's edit goes only to second.
    HSBindings::bind(*label, "text", *second, "title");
    EXPECT_TRUE(label->text() == core::Value("two"));
    first->setTitle(core::Value("changed"));
    EXPECT_TRUE(label->text() == core::Value("two"));
    EXPECT_FALSE(first->hasObservers());
    label->setText(core::Value("back"));
    EXPECT_TRUE(second->title() == core::Value("back"));
    EXPECT_TRUE(first->title() == core::Value("changed"));
}

TEST_F(Bindings, OneWayTransformerDoesNotObserveTheSource) {
    int calls = 0;
    auto transformer = HSBlocksValueTransformer::valueTransformerWithBlock([&](const core::Value& v) {
        ++calls;
        return core::Value("<" + v.stringOr("") + ">");
    });
    // With this block transformer the test expects a one-way binding: the label is not observed,
    // its edit leaves track's title as it was, and the block ran once, for the first value.
    HSBindings::bind(*label, "text", *track, "title",
                     core::Dictionary{{HSValueTransformerBindingOption, core::Value(transformer)}});
    EXPECT_TRUE(label->text() == core::Value("<Hello>"));
    EXPECT_FALSE(label->hasObservers());
    label->setText(core::Value("typed"));
    EXPECT_TRUE(track->title() == core::Value("Hello"));
    EXPECT_EQ(calls, 1);
}

TEST_F(Bindings, NamedTransformerIsLookedUpOnceAndReversible) {
    auto hidden = std::make_shared<TestLabel>();
    track->setEnabled(true);
    // The transformer is given only by name; the binding finds it and keeps the found object under
    // HSValueTransformerBindingOption, which infoForBinding shows below.
    HSBindings::bind(*hidden, "hidden", *track, "enabled",
                     core::Dictionary{{HSValueTransformerNameBindingOption, "HSNegateBooleanValueTransformer"}});
    EXPECT_FALSE(hidden->hidden());
    track->setEnabled(false);
    EXPECT_TRUE(hidden->hidden());
    // The edit goes back through the negation: hidden false writes enabled true.
    hidden->setHidden(false);
    EXPECT_TRUE(track->enabled());
    // The transformer found by name is kept in the binding's options.
    auto info = HSBindings::infoForBinding(*hidden, "hidden");
    EXPECT_TRUE(info.get(HSValueTransformerBindingOption).objectAs<core::ValueTransformer>());
    HSBindings::unbind(*hidden, "hidden");
}

TEST_F(Bindings, NullPlaceholders) {
    int calls = 0;
    auto transformer = HSBlocksValueTransformer::valueTransformerWithBlock([&](const core::Value& v) {
        ++calls;
        return v;
    });
    auto empty = TestNode::make();
    label->setText(core::Value("before"));
    // empty has no title and the null placeholder is itself null, so the label becomes nil; calls
    // staying 0 shows the placeholder reaches the label without passing through the transformer.
    HSBindings::bind(*label, "text", *empty, "title",
                     core::Dictionary{{HSNullPlaceholderBindingOption, core::Value::null()},
                                      {HSValueTransformerBindingOption, core::Value(transformer)}});
    EXPECT_TRUE(label->text().isNil());
    EXPECT_EQ(calls, 0);

    // Binding again replaces the first binding; the same null title now shows the string
    // placeholder.
    HSBindings::bind(*label, "text", *empty, "title", core::Dictionary{{HSNullPlaceholderBindingOption, "none"}});
    EXPECT_TRUE(label->text() == core::Value("none"));
}

TEST_F(Bindings, NoSelectionMarkerWithoutPlaceholderIsShownAsIs) {
    // The controller has no content, so selection.title gives HSNoSelectionMarker, and with no
    // placeholder the marker itself reaches the label; the second bind replaces the first and
    // shows its placeholder.
    HSBindings::bind(*label, "text", *controller, "selection.title");
    EXPECT_TRUE(label->text() == core::Value(HSNoSelectionMarker));
    HSBindings::bind(*label, "text", *controller, "selection.title",
                     core::Dictionary{{HSNoSelectionPlaceholderBindingOption, "nothing selected"}});
    EXPECT_TRUE(label->text() == core::Value("nothing selected"));
}

TEST_F(Bindings, SelectedObjectWithoutValueShowsTheNullPlaceholder) {
    auto array = std::make_shared<HSArrayController>();
    array->setContent(core::Value(core::Array{core::Value(TestNode::make())}));
    array->rearrangeObjects();
    array->setSelectionIndex(0);
    // There is a selection here, and the selected node's title is null, so the null placeholder
    // applies, not the no-selection one.
    HSBindings::bind(*label, "text", *array, "selection.title",
                     core::Dictionary{{HSNullPlaceholderBindingOption, "-"}});
    EXPECT_TRUE(label->text() == core::Value("-"));
}

TEST_F(Bindings, DisplayPatternReplacesEachToken) {
    // Bound before there is content; setting it updates the label. ${title} becomes T, ${artist}
    // becomes empty for this node, and {title} without the dollar stays as text, so two spaces
    // stand between by and {title}.
    HSBindings::bind(*label, "text", *controller, "content",
                     core::Dictionary{{HSDisplayPatternBindingOption, "${title} by ${artist} {title}"}});
    controller->setContent(core::Value(TestNode::make(core::Value("T"))));
    EXPECT_TRUE(label->text() == core::Value("T by  {title}")) << label->text().description();
}

TEST_F(Bindings, UnknownBindingsAreHarmless) {
    HSBindings::unbind(*label, "neverBound");
    EXPECT_TRUE(HSBindings::infoForBinding(*label, "neverBound").empty());
}

TEST_F(Bindings, ConnectorsOfADestroyedObjectLeaveTheRegistry) {
    // The count is read from a static call, so it is compared with its value before the bind
    // rather than with zero.
    std::size_t before = HSBindingConnector::registeredObjectCount();
    {
        auto doomed = std::make_shared<TestLabel>();
        HSBindings::bind(*doomed, "text", *track, "title");
        EXPECT_EQ(HSBindingConnector::registeredObjectCount(), before + 1);
    }
    // The target changes after the source has gone: nothing is written, and
    // the connector stops observing and leaves.
    track->setTitle(core::Value("after"));
    EXPECT_FALSE(track->hasObservers());
    EXPECT_EQ(HSBindingConnector::registeredObjectCount(), before);

    // A new object (often at the same address) starts without bindings.
    auto fresh = std::make_shared<TestLabel>();
    EXPECT_TRUE(HSBindings::infoForBinding(*fresh, "text").empty());
}

// A view that unbinds in its destructor, the usual place for it.
class SelfUnbindingLabel : public TestLabel {
public:
    // Unbinds both bound names and one never bound, while the object is already being destroyed.
    ~SelfUnbindingLabel() override {
        HSBindings::unbind(*this, "text");
        HSBindings::unbind(*this, "hidden");
        HSBindings::unbind(*this, "neverBound");
    }
};

TEST_F(Bindings, UnbindingFromTheDestructorIsSafeAndStopsAtOnce) {
    std::size_t before = HSBindingConnector::registeredObjectCount();
    {
        auto view = std::make_shared<SelfUnbindingLabel>();
        HSBindings::bind(*view, "text", *track, "title");  // two-way: the view is observed too
        HSBindings::bind(*view, "hidden", *track, "enabled");
        EXPECT_TRUE(view->text() == core::Value("Hello"));
    }
    // Once the scope ends the destructor's unbinds have removed both observations of track and the
    // registry entry, so the later change of track touches nothing but track.
    EXPECT_FALSE(track->hasObservers()) << "no observation outlives the view";
    EXPECT_EQ(HSBindingConnector::registeredObjectCount(), before);
    track->setTitle(core::Value("after"));
    EXPECT_TRUE(track->title() == core::Value("after"));
}

TEST_F(Bindings, EditsReachDictionaryContent) {
    // An object controller whose content is a dictionary, with a dictionary
    // inside it.
    controller->setContent(
        core::Value(core::Dictionary{{"title", "Hello"}, {"track", core::Dictionary{{"title", "T"}}}}));
    // With a dictionary as content, the edit is written into the controller's own content
    // dictionary.
    HSBindings::bind(*label, "text", *controller, "content.title");
    label->setText(core::Value("Edited"));
    EXPECT_TRUE(controller->content()["title"] == core::Value("Edited"));
    // Rebinding to the nested path: the edit must reach content["track"]["title"] while the outer
    // title keeps its earlier edit.
    HSBindings::bind(*label, "text", *controller, "content.track.title");
    EXPECT_TRUE(label->text() == core::Value("T"));
    label->setText(core::Value("T2"));
    EXPECT_TRUE(controller->content()["track"]["title"] == core::Value("T2"));
    EXPECT_TRUE(controller->content()["title"] == core::Value("Edited"));

    // An array controller without a context holds dictionaries; an edit of
    // the selection reaches the selected one, and other views of it follow.
    auto array = std::make_shared<HSArrayController>();
    array->setContent(core::Value(core::Array{core::Value(core::Dictionary{{"title", "A"}}),
                                              core::Value(core::Dictionary{{"title", "B"}}),
                                              core::Value(core::Dictionary{{"title", "A"}})}));
    array->rearrangeObjects();
    array->setSelectionIndex(1);
    auto other = std::make_shared<TestLabel>();
    HSBindings::bind(*other, "text", *array, "selection.title");
    // Both labels follow selection.title, so an edit through one appears in the content, in the
    // arrangement and in the other label, and the selection stays at index 1.
    HSBindings::bind(*label, "text", *array, "selection.title");
    label->setText(core::Value("B2"));
    EXPECT_TRUE(array->contentArray()[1]["title"] == core::Value("B2"));
    EXPECT_TRUE(array->arrangedObjects()[1]["title"] == core::Value("B2"));
    EXPECT_TRUE(other->text() == core::Value("B2"));
    EXPECT_EQ(array->selectionIndexes(), (std::vector<std::size_t>{1}));

    // Through the selection proxy, every selected dictionary is edited, equal
    // ones included.
    array->setSelectionIndexes({0, 2});
    // Items 0 and 2 are equal dictionaries; both must change to "C" while item 1 keeps "B2".
    array->selection()->setValueForKey(core::Value("C"), "title");
    for (std::size_t i : {0, 2}) EXPECT_TRUE(array->contentArray()[i]["title"] == core::Value("C")) << i;
    EXPECT_TRUE(array->contentArray()[1]["title"] == core::Value("B2"));
    // The two selected titles are now equal, so other shows "C" rather than a multiple-values
    // marker.
    EXPECT_TRUE(other->text() == core::Value("C"));
    // other is not the fixture's label, so TearDown would not unbind it.
    HSBindings::unbind(*other, "text");
}

TEST_F(Bindings, ExposedBindingsIncludeBaseClasses) {
    // Exposing text twice on TestLabel and hidden on the base core::Object class must each leave
    // the name once in the label's list, which thus takes in base classes without duplicates.
    HSBindings::exposeBinding(TestLabel::staticClass(), "text");
    HSBindings::exposeBinding(TestLabel::staticClass(), "text");
    HSBindings::exposeBinding(core::Object::staticClass(), "hidden");
    auto names = HSBindings::exposedBindings(*label);
    EXPECT_EQ(std::count(names.begin(), names.end(), "text"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "hidden"), 1);
}

TEST(BindingsDeathTest, NotApplicableNeedsAPlaceholder) {
    auto label = std::make_shared<TestLabel>();
    auto node = TestNode::make(core::Value(HSNotApplicableMarker));
    // A not-applicable marker reaching a binding with no placeholder for it ends the process with
    // this message, at bind time.
    EXPECT_DEATH(HSBindings::bind(*label, "text", *node, "title"),
                 "please give me a default value for HSNotApplicableMarker");
}

TEST(BindingsDeathTest, AChangeHeardOnAnotherThreadStopsWithTheCheckersMessage) {
    auto label = std::make_shared<TestLabel>();
    auto node = TestNode::make(core::Value("A"));
    HSBindings::bind(*label, "text", *node, "title");
    // The connector hears the change on the thread that makes it.
    EXPECT_DEATH(std::thread([&] { node->setTitle(core::Value("B")); }).join(),
                 "used on thread [0-9]+.*, but it belongs to thread [0-9]+");
    EXPECT_DEATH(std::thread([&] { HSBindings::unbind(*label, "text"); }).join(),
                 "used on thread [0-9]+.*, but it belongs to thread [0-9]+");
    // EXPECT_DEATH runs each statement in a child process, so here the binding is still in place
    // and is unbound on the thread that made it.
    HSBindings::unbind(*label, "text");
}

}  // namespace
