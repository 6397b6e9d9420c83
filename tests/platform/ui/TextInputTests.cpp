// Text fields, text views and search bars through the headless host: the
// delegate's decisions, what a refusal keeps, the keyboard's notifications
// with their frames, secure entry and the search bar's delegate calls.
#include <gtest/gtest.h>

#include "platform/core/files/Bundle.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/core/Appearance.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/text/SearchBar.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/testing/TextInputDrivers.h"
#include "platform/ui/text/TextView.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/web/WebView.h"
#include "platform/ui/core/Window.h"
#include "tests/platform/ui/Probe.h"

namespace uitest {

using InputJournal = std::vector<std::string>;

// A delegate of fields, views and bars that writes its calls down and
// refuses what it is told to.
class InputDelegate : public core::Object,
                      public ui::TextFieldDelegate,
                      public ui::TextViewDelegate,
                      public ui::SearchBarDelegate {
    CORE_OBJECT(InputDelegate)
public:
    // Each delegate call and each action appends one entry, in call order. Tests compare whole
    // vectors, so an extra, missing or reordered call fails the comparison.
    InputJournal journal;
    // Each flag is the answer the matching should-method returns. allowBegin and allowChange are
    // shared by fields, views and bars alike. All start true, so a refusal is seen only where a
    // test sets a flag to false.
    bool allowBegin = true, allowEnd = true, allowChange = true, allowClear = true, allowReturn = true;
    // Compared with the whole replacement string, so only a change inserting exactly this text is
    // refused. Backspace's empty replacement never matches a one-letter value such as "x".
    std::string refusedText = "(none)";  // a replacement refused even when changes are allowed

    // Fields appear in the journal by their tag, so addField(1, ...) produces entries beginning
    // with "1 ".
    static std::string name(const ui::View& v) { return std::to_string(v.tag()); }

    bool shouldBeginEditing(ui::TextField& f) override { return note(name(f) + " shouldBegin", allowBegin); }
    void didBeginEditing(ui::TextField& f) override { note(name(f) + " didBegin"); }
    bool shouldEndEditing(ui::TextField& f) override { return note(name(f) + " shouldEnd", allowEnd); }
    void didEndEditing(ui::TextField& f) override { note(name(f) + " didEnd"); }
    // The entry records location, length and replacement. Typing 'b' after "a" logs "1 change 1,0
    // 'b'", and Backspace on "ab" logs "1 change 1,1 ''". The entry is written even when the
    // answer is a refusal.
    bool shouldChangeCharactersInRange(ui::TextField& f, ui::TextRange r, const std::string& s) override {
        return note(name(f) + " change " + std::to_string(r.location) + "," + std::to_string(r.length) + " '" + s + "'",
                    allowChange && s != refusedText);
    }
    bool shouldClear(ui::TextField& f) override { return note(name(f) + " shouldClear", allowClear); }
    bool shouldReturn(ui::TextField& f) override { return note(name(f) + " shouldReturn", allowReturn); }

    // Text view entries carry the word "view" rather than a tag. Only begin, change and didChange
    // are overridden, so a view's journal holds nothing about ending.
    bool shouldBeginEditing(ui::TextView& v) override { return note("view shouldBegin", allowBegin); }
    bool shouldChangeTextInRange(ui::TextView& v, ui::TextRange r, const std::string& s) override {
        return note("view change '" + s + "'", allowChange && s != refusedText);
    }
    // Records the text after the change, so successive entries show the text growing, as in "view
    // didChange a\n".
    void didChange(ui::TextView& v) override { note("view didChange " + v.text()); }

    bool shouldBeginEditing(ui::SearchBar&) override { return note("bar shouldBegin", allowBegin); }
    void textDidBeginEditing(ui::SearchBar&) override { note("bar didBegin"); }
    void textDidEndEditing(ui::SearchBar&) override { note("bar didEnd"); }
    // Bar change entries carry only the replacement, without its range, so bar journals stay the
    // same whatever the caret position.
    bool shouldChangeTextInRange(ui::SearchBar&, ui::TextRange, const std::string& s) override {
        return note("bar change '" + s + "'", allowChange && s != refusedText);
    }
    // Called only after an accepted change, with the bar's whole text, so a refused change leaves
    // a "bar change" entry with no textDidChange after it.
    void textDidChange(ui::SearchBar&, const std::string& text) override { note("bar textDidChange " + text); }
    void searchButtonClicked(ui::SearchBar&) override { note("bar search"); }
    void cancelButtonClicked(ui::SearchBar&) override { note("bar cancel"); }

    // An editing-did-end-on-exit action.
    void done(core::Object*) { note("done"); }
    // Target of the "changed:" selector registered at the end of the file; added with
    // editing-changed events, it logs one "changed" per user edit.
    void changed(core::Object*) { note("changed"); }

    // Returning the given answer lets each should-method log and answer in one expression. The
    // default true serves the void callbacks, whose result is ignored.
    bool note(std::string what, bool answer = true) {
        journal.push_back(std::move(what));
        return answer;
    }
};

// The keyboard's notifications as "<short name> <begin> -> <end> <duration>".
class KeyboardJournal {
public:
    // Subscribes to the four keyboard notifications from any sender. The tokens are kept so the
    // destructor can remove exactly these observers.
    KeyboardJournal() {
        for (const char* name : {ui::KeyboardWillShowNotification, ui::KeyboardDidShowNotification,
                                 ui::KeyboardWillHideNotification, ui::KeyboardDidHideNotification})
            tokens_.push_back(core::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const core::Notification& n) {
                    // Keeps the name without its first 10 and last 12 characters; for a
                    // 30-character name, that is positions 10 through 17.
                    std::string shortName = n.name.substr(10, n.name.size() - 10 - 12);  // "WillShow"
                    const core::Dictionary& info = n.userInfo;
                    // Frames print through string() and the duration through description(). The
                    // expected strings in the tests, such as "{{0, 667}, {375, 216}} -> {{0, 451},
                    // {375, 216}} 0.25", are that output.
                    entries.push_back(shortName + " " + info.get(ui::KeyboardFrameBeginUserInfoKey).string() + " -> " +
                                      info.get(ui::KeyboardFrameEndUserInfoKey).string() + " " +
                                      info.get(ui::KeyboardAnimationDurationUserInfoKey).description());
                }));
    }
    // The observer lambdas capture this, so removing them here stops later notifications from
    // writing into a journal that no longer exists.
    ~KeyboardJournal() {
        for (auto& token : tokens_) core::NotificationCenter::defaultCenter().removeObserver(token);
    }
    // Filled in posting order; tests clear it to look at a single step.
    std::vector<std::string> entries;

private:
    std::vector<core::NotificationCenter::Token> tokens_;
};

// A screen whose interface file holds its text inputs and web view, with
// the screen as their delegate.
class TextInputScreen : public ui::ViewController,
                        public ui::TextFieldDelegate,
                        public ui::SearchBarDelegate,
                        public ui::WebViewDelegate {
    CORE_OBJECT(TextInputScreen)
public:
    using ui::ViewController::ViewController;
    // Outlet accessors, registered as the "passwordField", "searchBar" and "webView" properties at
    // the end of the file so the interface file can set them by name.
    core::Ref<ui::TextField> passwordField() const { return passwordField_; }
    void setPasswordField(core::Ref<ui::TextField> v) { passwordField_ = std::move(v); }
    core::Ref<ui::SearchBar> searchBar() const { return searchBar_; }
    void setSearchBar(core::Ref<ui::SearchBar> v) { searchBar_ = std::move(v); }
    core::Ref<ui::WebView> webView() const { return webView_; }
    void setWebView(core::Ref<ui::WebView> v) { webView_ = std::move(v); }
    // Target of the interface file's "changed:" action; typing "42" into the password field brings
    // the count to 2.
    void changed(core::Object*) { ++changes; }
    int changes = 0;

private:
    core::Ref<ui::TextField> passwordField_;
    core::Ref<ui::SearchBar> searchBar_;
    core::Ref<ui::WebView> webView_;
};

class TextInputTest : public ::testing::Test {
protected:
    // The host makes the window from the controller. A single delegate is shared by every field
    // addField creates, so all of their calls land in one journal.
    void SetUp() override {
        controller = std::make_shared<ui::ViewController>();
        window = host.makeWindow(controller);
        delegate = std::make_shared<InputDelegate>();
    }
    // Each field is 300 by 30 at x 20 and y. Adding it to the controller's view puts it in the
    // window, where taps and Tab can reach it.
    core::Ref<ui::TextField> addField(long tag, double y) {
        auto field = std::make_shared<ui::TextField>(gfx::Rect{20, y, 300, 30});
        field->setTag(tag);
        field->setDelegate(delegate);
        controller->view()->addSubview(field);
        return field;
    }

    // Declared first, so it is destroyed after the window and controller it hosts.
    ui::HeadlessHost host;
    core::Ref<ui::ViewController> controller;
    core::Ref<ui::Window> window;
    std::shared_ptr<InputDelegate> delegate;
};

TEST_F(TextInputTest, FieldAsksItsDelegateAndTheKeyboardComesAndGoesWithFrames) {
    auto first = addField(1, 100);
    auto second = addField(2, 150);
    // Observation starts after both fields exist, so the first entry comes from editing.
    KeyboardJournal keyboard;

    // The end frame's y of 451 is 667 − 216: the keyboard's height up from the screen's bottom
    // edge.
    ASSERT_TRUE(ui::testing::typeInto(host, *first, "ab"));
    EXPECT_TRUE(first->isFirstResponder());
    EXPECT_EQ(first->text(), "ab");
    // Will-show at once, did-show when the slide-in animation ends.
    EXPECT_EQ(keyboard.entries,
              (std::vector<std::string>{"WillShow {{0, 667}, {375, 216}} -> {{0, 451}, {375, 216}} 0.25"}));
    // DidShow is posted only once the slide-in animation finishes, which happens here.
    host.finishAnimations();
    EXPECT_EQ(keyboard.entries.back(), "DidShow {{0, 667}, {375, 216}} -> {{0, 451}, {375, 216}} 0.25");
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    EXPECT_EQ(ui::Keyboard::shared().frame(), (gfx::Rect{0, 451, 375, 216}));

    // A refused change keeps the text as it was; Backspace asks too.
    delegate->refusedText = "x";
    // The delegate is still asked, logging "1 change 2,0 'x'", but its refusal leaves "ab"
    // untouched.
    host.typeText("x");
    EXPECT_EQ(first->text(), "ab");
    host.pressBackspace();
    EXPECT_EQ(first->text(), "a");

    // Moving to the second field keeps the keyboard up: nothing is posted.
    keyboard.entries.clear();
    // The journal shows "2 shouldBegin" before "1 shouldEnd", "1 didEnd", "2 didBegin": the new
    // field is asked before the old one ends.
    EXPECT_TRUE(host.tap(*second));
    EXPECT_TRUE(second->isEditing());
    EXPECT_FALSE(first->isEditing());
    EXPECT_TRUE(keyboard.entries.empty());

    // A field whose delegate will not let it end keeps the keyboard, until
    // editing is ended by force.
    delegate->allowEnd = false;
    // A non-forced end asks the delegate and reports its refusal as false. The forced end at the
    // next step asks again, so "2 shouldEnd" appears twice, but ends editing anyway.
    EXPECT_FALSE(window->endEditing(false));
    EXPECT_TRUE(second->isFirstResponder());
    EXPECT_TRUE(window->endEditing(true));
    EXPECT_FALSE(second->isEditing());
    // Hiding runs the frames back from y 451 to 667, with DidHide posted only after the animation.
    host.finishAnimations();
    EXPECT_EQ(keyboard.entries,
              (std::vector<std::string>{"WillHide {{0, 451}, {375, 216}} -> {{0, 667}, {375, 216}} 0.25",
                                        "DidHide {{0, 451}, {375, 216}} -> {{0, 667}, {375, 216}} 0.25"}));

    // Every step above in order: two accepted characters, the refused 'x', the Backspace range,
    // the switch of fields, and the two end attempts.
    EXPECT_EQ(delegate->journal, (InputJournal{"1 shouldBegin", "1 didBegin", "1 change 0,0 'a'", "1 change 1,0 'b'",
                                               "1 change 2,0 'x'", "1 change 1,1 ''", "2 shouldBegin", "1 shouldEnd",
                                               "1 didEnd", "2 didBegin", "2 shouldEnd", "2 shouldEnd", "2 didEnd"}));
}

TEST_F(TextInputTest, FieldLeavingTheWindowEndsEditingAndTheKeyboardGoes) {
    auto field = addField(1, 100);
    // The journal starts after the keyboard is already up, so no show entries are counted.
    ASSERT_TRUE(field->becomeFirstResponder());
    KeyboardJournal keyboard;
    // Leaving the window ends editing at once. Animations are not finished here, so only WillHide
    // is posted.
    field->removeFromSuperview();
    EXPECT_FALSE(field->isEditing());
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    ASSERT_EQ(keyboard.entries.size(), 1u);
    // rfind with position 0 tests only that the entry starts with "WillHide", leaving its frames
    // unchecked.
    EXPECT_EQ(keyboard.entries[0].rfind("WillHide", 0), 0u);
    EXPECT_EQ(delegate->journal.back(), "1 didEnd");
}

TEST_F(TextInputTest, RefusedBeginningLeavesTheFieldAndTheKeyboardAlone) {
    auto field = addField(1, 100);
    KeyboardJournal keyboard;
    delegate->allowBegin = false;
    // With beginning refused, typeInto reports false and no text is inserted.
    EXPECT_FALSE(ui::testing::typeInto(host, *field, "lost"));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(keyboard.entries.empty());
    // Even after animations run, nothing is posted, since the keyboard was never asked to show.
    host.finishAnimations();
    EXPECT_TRUE(keyboard.entries.empty());
}

TEST_F(TextInputTest, ReturnClearAndEditingChangedActions) {
    auto field = addField(1, 100);
    // The clear button shows only while editing and while there is text. After clearing it is
    // hidden again, as checked further down.
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    // Adds an editing-changed target by selector name; the "changed" entry below comes from the
    // accepted clear.
    field->addTarget(delegate, "changed:", ui::ControlEventEditingChanged);
    ASSERT_TRUE(ui::testing::typeInto(host, *field, "hi"));
    ASSERT_TRUE(field->isClearButtonVisible());

    // Return without an exit action keeps editing; with one, it ends.
    delegate->journal.clear();
    // With no exit action, an accepted Return keeps editing: the journal gets "1 shouldReturn" and
    // nothing else.
    host.pressReturn();
    EXPECT_TRUE(field->isEditing());
    delegate->allowReturn = false;
    // An exit action is now present, but shouldReturn refuses, so "done" is not logged and editing
    // continues.
    field->addTarget(delegate, "done:", ui::ControlEventEditingDidEndOnExit);
    host.pressReturn();
    EXPECT_TRUE(field->isEditing());

    // The clear button asks first; a refusal keeps the text.
    delegate->allowClear = false;
    // Reports true because the button was pressed, even though the delegate's refusal keeps the
    // text.
    EXPECT_TRUE(ui::testing::pressClearButton(host, *field));
    EXPECT_EQ(field->text(), "hi");
    delegate->allowClear = true;
    EXPECT_TRUE(ui::testing::pressClearButton(host, *field));
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(field->isClearButtonVisible());

    delegate->allowReturn = true;
    // Return now both is allowed and has an exit action: "done" is logged, then the field ends
    // editing with shouldEnd and didEnd.
    host.pressReturn();
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(delegate->journal, (InputJournal{"1 shouldReturn", "1 shouldReturn", "1 shouldClear", "1 shouldClear",
                                               "changed", "1 shouldReturn", "done", "1 shouldEnd", "1 didEnd"}));
    // Setting the text in code asks nobody and sends nothing.
    delegate->journal.clear();
    // Changing the text in code neither consults the delegate nor fires editing-changed.
    field->setText("code");
    EXPECT_TRUE(delegate->journal.empty());
}

// Tab and Shift+Tab go round the inputs a tap could reach, in reading
// order whatever the tree's order: what is typed after a Tab goes into the
// next field. Disabled, hidden, covered and clipped inputs are passed over,
// and so is one whose delegate refuses to begin; one that refuses to end
// keeps the keyboard.
TEST_F(TextInputTest, TabAndShiftTabGoRoundTheReachableInputsInReadingOrder) {
    // Added before first, so the expected order below cannot come from the order of subviews.
    auto second = addField(2, 200);
    auto first = addField(1, 100);
    auto right = std::make_shared<ui::TextField>(gfx::Rect{200, 300, 150, 30});
    // Sits 0.4 lower than right, yet comes before it in the expected order, so the two are read as
    // one row, left to right.
    auto left = std::make_shared<ui::TextField>(gfx::Rect{20, 300.4, 150, 30});
    // These two fields have no delegate, so they add nothing to the journal.
    for (const auto& field : {right, left}) controller->view()->addSubview(field);
    auto disabled = addField(5, 350);
    disabled->setEnabled(false);
    auto hidden = addField(6, 380);
    hidden->setHidden(true);
    // The clip view is only 20 tall. The field placed at y 40 inside it lies wholly outside its
    // bounds, so a tap cannot reach it.
    auto clip = std::make_shared<ui::View>(gfx::Rect{0, 420, 375, 20});
    clip->setClipsToBounds(true);
    auto clipped = std::make_shared<ui::TextField>(gfx::Rect{20, 40, 300, 30});
    clip->addSubview(clipped);
    controller->view()->addSubview(clip);
    auto covered = addField(8, 450);
    // A plain view added later spans y 440 to 490 and lies over the field at 450 to 480, so it is
    // covered.
    controller->view()->addSubview(std::make_shared<ui::View>(gfx::Rect{0, 440, 375, 50}));
    auto notes = std::make_shared<ui::TextView>(gfx::Rect{20, 500, 300, 60});
    auto readOnly = std::make_shared<ui::TextView>(gfx::Rect{20, 570, 300, 30});
    // A text view that cannot be edited is absent from the reading-order list.
    readOnly->setEditable(false);
    auto refusing = std::make_shared<InputDelegate>();
    refusing->allowBegin = false;
    // Listed by textInputsInReadingOrder, but Tab passes over it because its delegate refuses to
    // begin.
    auto refused = std::make_shared<ui::TextField>(gfx::Rect{20, 610, 300, 30});
    refused->setDelegate(refusing);
    for (const auto& view : std::vector<core::Ref<ui::View>>{notes, readOnly, refused})
        controller->view()->addSubview(view);

    // The Tab cycle: the reading-order list without the refusing field.
    std::vector<ui::View*> forward = {first.get(), second.get(), left.get(), right.get(), notes.get()};
    EXPECT_EQ(window->textInputsInReadingOrder(),
              (std::vector<ui::View*>{first.get(), second.get(), left.get(), right.get(), notes.get(), refused.get()}));
    // n + 1 presses: the sixth wraps back to the first field, since round 5 % 5 is 0.
    for (std::size_t round = 0; round < forward.size() + 1; ++round) {
        ASSERT_TRUE(host.pressKey(ui::KeyCommand::Tab));
        EXPECT_EQ(window->firstResponder(), forward[round % forward.size()]) << "Tab " << round + 1;
    }
    for (std::size_t round = 0; round < forward.size(); ++round) {
        ASSERT_TRUE(host.pressKey(ui::KeyCommand::BackTab));
        // Focus starts on first after the wrap. With n = 5, (2n − 1 − round) % n gives 4, 3, 2, 1,
        // 0: notes, right, left, second, first.
        EXPECT_EQ(window->firstResponder(), forward[(2 * forward.size() - 1 - round) % forward.size()])
            << "Shift+Tab " << round + 1;
    }
    // From nothing, Shift+Tab begins at the end.
    window->endEditing(true);
    ASSERT_TRUE(host.pressKey(ui::KeyCommand::BackTab));
    // notes, not refused, because the refusing field is passed over here too.
    EXPECT_EQ(window->firstResponder(), notes.get());

    // A name, Tab, a password: each in its own field.
    window->endEditing(true);
    // From no first responder, Tab starts at the first input in reading order.
    host.pressKey(ui::KeyCommand::Tab);
    host.typeText("nina");
    host.pressKey(ui::KeyCommand::Tab);
    host.typeText("secret");
    EXPECT_EQ(first->text(), "nina");
    EXPECT_EQ(second->text(), "secret");

    delegate->allowEnd = false;
    // The key is still handled, reporting true, but the refusal to end keeps focus on second.
    EXPECT_TRUE(host.pressKey(ui::KeyCommand::Tab));
    EXPECT_EQ(window->firstResponder(), second.get());
    delegate->allowEnd = true;

    // With nothing to reach the key is not the window's (the host's own).
    controller->view()->addSubview(std::make_shared<ui::View>(controller->view()->bounds()));
    EXPECT_FALSE(host.pressKey(ui::KeyCommand::Tab));
    EXPECT_TRUE(window->textInputsInReadingOrder().empty());
}

TEST_F(TextInputTest, SelectAllIsReplacedByTypingRemovedByDeleteKeysAndDroppedByCaretKeysAndTouches) {
    using ui::EditingKey;
    auto field = addField(1, 100);
    // Not editing: the key is not the field's.
    EXPECT_FALSE(host.pressEditingKey(EditingKey::SelectAll));
    ASSERT_TRUE(ui::testing::typeInto(host, *field, "\xC3\xA9t\xC3\xA9"));
    // The point (22, 107) lies inside the field (x 20–320, y 100–130), by its left edge where the
    // text starts. This sample is taken before anything is selected.
    gfx::Color before = uitest::colorAt(host.snapshot(), 22, 107);

    // Selected, the text sits on a highlight and the dump says so; typing
    // replaces the whole of it (the delegate asked about the whole range).
    delegate->journal.clear();
    EXPECT_TRUE(host.pressEditingKey(EditingKey::SelectAll));
    EXPECT_EQ(field->selectedRange(), (ui::TextRange{0, 3}));
    EXPECT_NE(host.dumpTree().find("\"selection\":\"all\""), std::string::npos) << host.dumpTree();
    gfx::Color selected = uitest::colorAt(host.snapshot(), 22, 107);
    // The highlight is checked by colour alone: blue must exceed red by more than 0.2.
    EXPECT_GT(selected.blue - selected.red, 0.2) << "no highlight behind the selected text";
    host.typeText("x");
    EXPECT_EQ(field->text(), "x");
    // After the replacement, the caret sits after the single character, at 1 with no length.
    EXPECT_EQ(field->selectedRange(), (ui::TextRange{1, 0}));
    EXPECT_EQ(delegate->journal, (InputJournal{"1 change 0,3 'x'"}));
    // Once the text is replaced, the sample matches the one taken before selection, so the
    // highlight is gone.
    EXPECT_TRUE(uitest::colorNear(uitest::colorAt(host.snapshot(), 22, 107), before));

    // A refused change keeps the text and its selection.
    delegate->refusedText = "z";
    host.pressEditingKey(EditingKey::SelectAll);
    host.typeText("z");
    EXPECT_EQ(field->text(), "x");
    // The refusal keeps the selection too: {0, 1} still covers all of "x".
    EXPECT_EQ(field->selectedRange(), (ui::TextRange{0, 1}));

    // Backspace and Delete remove the selection; Delete without one has
    // nothing after the caret (the key is still the field's).
    for (bool backspace : {true, false}) {
        field->setText("abc");
        host.pressEditingKey(EditingKey::SelectAll);
        // Both keys return true and empty the selected text.
        EXPECT_TRUE(backspace ? host.pressBackspace() : host.pressEditingKey(EditingKey::DeleteForward));
        EXPECT_EQ(field->text(), "") << (backspace ? "Backspace" : "Delete");
    }
    field->setText("abc");
    // With no selection, DeleteForward removes nothing, yet still reports true.
    EXPECT_TRUE(host.pressEditingKey(EditingKey::DeleteForward));
    EXPECT_EQ(field->text(), "abc");

    // An arrow, Home, End or a touch in the field drop the selection: the
    // next character goes after the text. So do a change in code and the
    // end of editing.
    const std::vector<std::pair<std::string, std::function<void()>>> drops = {
        {"Left", [&] { host.pressEditingKey(EditingKey::Left); }},
        {"Down", [&] { host.pressEditingKey(EditingKey::Down); }},
        {"Home", [&] { host.pressEditingKey(EditingKey::Home); }},
        {"End", [&] { host.pressEditingKey(EditingKey::End); }},
        {"touch", [&] { host.tap(*field); }},
        {"text set", [&] { field->setText("ab"); }},
    };
    // Each drop is followed by typing 'd'. If the selection were still there, the text would
    // become just "d", failing both checks. The "text set" case gives "ab" plus "d", three
    // characters.
    for (const auto& [name, drop] : drops) {
        field->setText("abc");
        host.pressEditingKey(EditingKey::SelectAll);
        drop();
        EXPECT_FALSE(field->selectedRange().length) << name;
        host.typeText("d");
        EXPECT_EQ(field->text().back(), 'd') << name;
        EXPECT_GT(field->text().size(), 2u) << name;
    }
    host.pressEditingKey(EditingKey::SelectAll);
    // Ending editing drops the selection as well.
    ASSERT_TRUE(field->resignFirstResponder());
    EXPECT_EQ(field->selectedRange().length, 0u);
    // An empty field has nothing to select.
    ASSERT_TRUE(ui::testing::typeInto(host, *field, ""));
    field->setText("");
    host.pressEditingKey(EditingKey::SelectAll);
    EXPECT_EQ(field->selectedRange(), (ui::TextRange{0, 0}));
}

TEST_F(TextInputTest, SelectAllInATextViewIsReplacedByTyping) {
    auto view = std::make_shared<ui::TextView>(gfx::Rect{20, 300, 300, 100});
    controller->view()->addSubview(view);
    ASSERT_TRUE(host.tap(*view));
    host.typeText("un");
    // Return in a text view inserts a newline, so "un\ndeux" is 7 characters and select-all covers
    // {0, 7}.
    host.pressReturn();
    host.typeText("deux");
    EXPECT_TRUE(host.pressEditingKey(ui::EditingKey::SelectAll));
    EXPECT_EQ(view->selectedRange(), (ui::TextRange{0, 7}));
    host.typeText("trois");
    EXPECT_EQ(view->text(), "trois");
    host.pressEditingKey(ui::EditingKey::SelectAll);
    // Right collapses the selection to its end, so the next character appends: "trois!".
    host.pressEditingKey(ui::EditingKey::Right);
    host.typeText("!");
    EXPECT_EQ(view->text(), "trois!");
}

TEST_F(TextInputTest, SecureEntryIsNeverShownOrDumped) {
    auto field = addField(1, 100);
    field->setSecureTextEntry(true);
    ASSERT_TRUE(ui::testing::typeInto(host, *field, "s3cr\xC3\xA9t"));
    EXPECT_EQ(field->text(), "s3cr\xC3\xA9t");
    // The dump must not contain the typed text, only the bullets checked next.
    std::string dump = host.dumpTree();
    EXPECT_EQ(dump.find("s3cr"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\""),
              std::string::npos)
        << dump;  // six bullets, one per character
    // Backspace takes a whole character, never half of one.
    host.pressBackspace();
    EXPECT_EQ(field->text(), "s3cr\xC3\xA9");
}

TEST_F(TextInputTest, AccessoryViewRidesOnTheKeyboardAndCountsInItsFrame) {
    auto field = addField(1, 100);
    auto accessory = std::make_shared<ui::View>(gfx::Rect{0, 0, 320, 36});
    field->setInputAccessoryView(accessory);
    KeyboardJournal keyboard;
    ASSERT_TRUE(host.tap(*field));
    // Height 252 is 216 plus the accessory's 36, and y 415 is 667 − 252.
    EXPECT_EQ(keyboard.entries.at(0), "WillShow {{0, 667}, {375, 252}} -> {{0, 415}, {375, 252}} 0.25");
    EXPECT_EQ(accessory->window(), window.get());
    // The accessory is stretched to the keyboard's full 375 width and sits at its top edge, y 415.
    EXPECT_EQ(accessory->frame(), (gfx::Rect{0, 415, 375, 36}));
    // A field without one: the keyboard stays up and shows again, lower.
    auto plain = addField(2, 150);
    ASSERT_TRUE(host.tap(*plain));
    // Moving to a field without an accessory takes the accessory off screen.
    EXPECT_EQ(accessory->superview(), nullptr);
    ASSERT_EQ(keyboard.entries.size(), 2u);
    // No hide is posted: one WillShow moves the keyboard from 415/252 to 451/216.
    EXPECT_EQ(keyboard.entries[1], "WillShow {{0, 415}, {375, 252}} -> {{0, 451}, {375, 216}} 0.25");
}

TEST(TextInputTabletTest, KeyboardIsTallerOnATablet) {
    // A host with the tablet configuration, built without the fixture, so the keyboard size comes
    // from that configuration.
    ui::HeadlessHost host(ui::ScreenConfiguration::tablet());
    auto controller = std::make_shared<ui::ViewController>();
    auto window = host.makeWindow(controller);
    auto field = std::make_shared<ui::TextField>(gfx::Rect{20, 100, 300, 30});
    controller->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    // The keyboard's bottom edge is 760 + 264 = 1024.
    EXPECT_EQ(ui::Keyboard::shared().frame(), (gfx::Rect{0, 760, 768, 264}));
}

TEST_F(TextInputTest, TextViewEditsOnlyWhenEditable) {
    auto view = std::make_shared<ui::TextView>(gfx::Rect{20, 300, 300, 100});
    view->setDelegate(delegate);
    controller->view()->addSubview(view);
    EXPECT_TRUE(host.tap(*view));
    ASSERT_TRUE(view->isFirstResponder());
    host.typeText("a");
    host.pressReturn();
    // The refused 'b' is logged as a change but gets no didChange, and the text stays "a\n".
    delegate->refusedText = "b";
    host.typeText("b");
    EXPECT_EQ(view->text(), "a\n");
    EXPECT_EQ(delegate->journal, (InputJournal{"view shouldBegin", "view change 'a'", "view didChange a",
                                               "view change '\n'", "view didChange a\n", "view change 'b'"}));
    // No longer editable: the keyboard goes and taps do not bring it back.
    view->setEditable(false);
    EXPECT_FALSE(view->isFirstResponder());
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    host.tap(*view);
    EXPECT_FALSE(view->isFirstResponder());
}

TEST_F(TextInputTest, SearchBarTellsItsDelegate) {
    // Bar button items inside search bars take their own look: the cancel
    // button is one.
    ui::Appearance::whenContainedIn("ui::BarButtonItem", "ui::SearchBar")
        .setValue(core::Value(core::Dictionary{{"NSColor", "#FF0000FF"}}), "titleTextAttributes");
    auto bar = std::make_shared<ui::SearchBar>(gfx::Rect{0, 20, 300, 44});
    bar->setDelegate(delegate);
    bar->setShowsCancelButton(true, true);
    bar->setPlaceholder("Rechercher");
    controller->view()->addSubview(bar);
    // Screens reach the inner field by key.
    auto inner = bar->valueForKey("_searchField").objectAs<ui::TextField>();
    ASSERT_EQ(inner, bar->searchField());
    EXPECT_EQ(inner->placeholder(), "Rechercher");

    EXPECT_EQ(bar->cancelButton()->titleColorForState(ui::ControlStateNormal), (gfx::Color{1, 0, 0, 1}));
    EXPECT_EQ(bar->cancelButton()->superview(), bar.get());
    // The cancel button is disabled until editing begins, then enabled at the next check.
    EXPECT_FALSE(bar->cancelButton()->isEnabled());

    ASSERT_TRUE(ui::testing::typeInto(host, *inner, "ab"));
    EXPECT_TRUE(bar->cancelButton()->isEnabled());
    delegate->refusedText = "c";
    host.typeText("c");
    EXPECT_EQ(bar->text(), "ab");
    // Return in the search field logs "bar search" without ending editing.
    host.pressReturn();
    // Cancelling logs "bar cancel". Editing ends only with the resign that follows, which logs
    // "bar didEnd".
    EXPECT_TRUE(ui::testing::pressCancelButton(host, *bar));
    ASSERT_TRUE(bar->resignFirstResponder());
    // Ending editing disables the cancel button.
    EXPECT_FALSE(bar->cancelButton()->isEnabled());
    EXPECT_EQ(delegate->journal, (InputJournal{"bar shouldBegin", "bar didBegin", "bar change 'a'",
                                               "bar textDidChange a", "bar change 'b'", "bar textDidChange ab",
                                               "bar change 'c'", "bar search", "bar cancel", "bar didEnd"}));
}

TEST(TextInputNibTest, InterfaceFilesMakeInputsWithTheirKindsAndDelegates) {
    ui::HeadlessHost host;
    auto screen = std::make_shared<TextInputScreen>("", core::Bundle::bundleWithPath(UI_FIXTURES_DIR));
    // The outlets are filled by the time makeWindow returns, as every assertion below depends on.
    auto window = host.makeWindow(screen);
    auto field = screen->passwordField();
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->isSecureTextEntry());
    EXPECT_EQ(field->keyboardType(), ui::KeyboardType::NumberPad);
    EXPECT_EQ(field->returnKeyType(), ui::ReturnKeyType::Send);
    EXPECT_EQ(field->autocorrectionType(), ui::TextAutocorrectionType::No);
    EXPECT_EQ(field->autocapitalizationType(), ui::TextAutocapitalizationType::None);
    EXPECT_EQ(field->keyboardAppearance(), ui::KeyboardAppearance::Dark);
    EXPECT_EQ(field->clearButtonMode(), ui::TextFieldViewMode::WhileEditing);
    // The screen derives from several delegate bases, so the stored pointer is to the
    // TextFieldDelegate part, whose address may differ from the screen's. The cast makes the
    // comparison like for like.
    EXPECT_EQ(field->delegate().get(), static_cast<ui::TextFieldDelegate*>(screen.get()));
    ASSERT_TRUE(ui::testing::typeInto(host, *field, "42"));
    // Two: one "changed:" action per typed character.
    EXPECT_EQ(screen->changes, 2);
    ASSERT_TRUE(screen->searchBar());
    EXPECT_EQ(screen->searchBar()->placeholder(), "Rechercher");
    EXPECT_TRUE(screen->searchBar()->showsCancelButton());
    EXPECT_EQ(screen->searchBar()->delegate().get(), static_cast<ui::SearchBarDelegate*>(screen.get()));
    ASSERT_TRUE(screen->webView());
    EXPECT_TRUE(screen->webView()->scalesPageToFit());
    EXPECT_EQ(screen->webView()->delegate().get(), static_cast<ui::WebViewDelegate*>(screen.get()));
}

TEST(TextInputNavigationBarTest, ASearchFieldInTheTitleViewKeepsTheKeyboardAcrossLayouts) {
    ui::HeadlessHost host;
    auto screen = std::make_shared<ui::ViewController>();
    auto bar = std::make_shared<ui::SearchBar>(gfx::Rect{0, 0, 300, 44});
    // The bar becomes the title view and so lives inside the navigation bar, not the screen's
    // view.
    screen->navigationItem()->setTitleView(bar);
    auto navigation = std::make_shared<ui::NavigationController>(screen);
    auto window = host.makeWindow(navigation);
    host.layout();
    ASSERT_TRUE(ui::testing::typeInto(host, *bar->searchField(), "a"));
    // A change of the screen's view lays the window out again, the bar too.
    screen->view()->addSubview(std::make_shared<ui::View>(gfx::Rect{0, 0, 10, 10}));
    // Forces the navigation bar, and the bar in it, to be laid out again while the field is
    // editing.
    navigation->navigationBar()->setNeedsLayout();
    host.layout();
    EXPECT_TRUE(bar->isFirstResponder());
    EXPECT_EQ(bar->superview(), navigation->navigationBar().get());
    // Returns true because the keys still reach the bar's field after relayout.
    ASSERT_TRUE(host.typeText("b"));
    EXPECT_EQ(bar->text(), "ab");
}

TEST(TextInputSearchBarTest, TheCancelButtonIsWideEnoughForItsTitle) {
    ui::HeadlessHost host;
    auto screen = std::make_shared<ui::ViewController>();
    auto window = host.makeWindow(screen);
    auto bar = std::make_shared<ui::SearchBar>(gfx::Rect{0, 0, 300, 44});
    bar->setShowsCancelButton(true);
    // A larger face, as an application's appearance may give it.
    bar->cancelItem()->setTitleTextAttributes(core::Dictionary{{"NSFont", core::Value("system 24")}}, 0);
    screen->view()->addSubview(bar);
    host.layout();
    // Makes the bar lay out its own button and field after the host's pass.
    bar->layoutIfNeeded();
    const auto& cancel = *bar->cancelButton();
    // The button is at least as wide as its fitting size, and the next check keeps the field from
    // running into it.
    EXPECT_GE(cancel.frame().size.width, cancel.sizeThatFits({}).width);
    EXPECT_LE(bar->searchField()->frame().maxX(), cancel.frame().minX());
}

// Going back by the keys leaves a search as its cancel button does, from
// its field being edited or from a control of the screen under it; a bar
// without its cancel button shown takes no such key.
struct SearchBackCase {
    // Also used as the suffix of each generated test name.
    const char* name;
    bool showsCancel;
    bool fromTheScreen;  // the focus on a button of the screen, not in the field
    ui::Key key;
    // A modifier bitmask; only the Alt+Left case sets one.
    unsigned modifiers;
    // Whether the key press must produce exactly one "bar cancel".
    bool cancelled;
};

class SearchBarBackTest : public ::testing::TestWithParam<SearchBackCase> {};

TEST_P(SearchBarBackTest, GoingBackTapsTheCancelButton) {
    const SearchBackCase& c = GetParam();
    ui::HeadlessHost host;
    auto screen = std::make_shared<ui::ViewController>();
    auto window = host.makeWindow(screen);
    auto delegate = std::make_shared<InputDelegate>();
    auto bar = std::make_shared<ui::SearchBar>(gfx::Rect{0, 20, 300, 44});
    bar->setDelegate(delegate);
    bar->setShowsCancelButton(c.showsCancel);
    screen->view()->addSubview(bar);
    auto button = std::make_shared<ui::Button>(gfx::Rect{20, 100, 200, 44});
    button->setTitle("Un article", ui::ControlStateNormal);
    screen->view()->addSubview(button);
    ASSERT_TRUE(ui::testing::typeInto(host, *bar->searchField(), "festival"));
    if (c.fromTheScreen) {
        // The search field gives the keyboard up; its cancel button stays
        // usable, as a screen that keeps its search open makes it.
        ASSERT_TRUE(window->setFocusedView(button.get()));
        // Moving focus ends editing, which disables the cancel button, so it is enabled again by
        // hand.
        bar->cancelButton()->setEnabled(true);
    }
    // Cleared so that entries from typing and from the focus change do not count.
    delegate->journal.clear();
    host.press(c.key, c.modifiers);
    // The comparison is exact: any other delegate call the key causes makes a cancelled case fail.
    EXPECT_EQ(delegate->journal == InputJournal{"bar cancel"}, c.cancelled)
        << ::testing::PrintToString(delegate->journal);
}

// Five cases. Only the bar without a shown cancel button expects no cancel.
INSTANTIATE_TEST_SUITE_P(
    Keys, SearchBarBackTest,
    ::testing::Values(SearchBackCase{"EscapeInTheField", true, false, ui::Key::Escape, ui::KeyModifierNone, true},
                      SearchBackCase{"AltLeftInTheField", true, false, ui::Key::Left, ui::KeyModifierAlt, true},
                      SearchBackCase{"EscapeOnTheScreen", true, true, ui::Key::Escape, ui::KeyModifierNone, true},
                      SearchBackCase{"BackspaceOnTheScreen", true, true, ui::Key::Backspace, ui::KeyModifierNone, true},
                      SearchBackCase{"EscapeWithoutCancelButton", false, false, ui::Key::Escape, ui::KeyModifierNone,
                                     false}),
    [](const ::testing::TestParamInfo<SearchBackCase>& param) { return std::string(param.param.name); });

}  // namespace uitest

// Registers the screen with the object system, so the interface file can set its outlets by
// property name and its "changed:" action reaches changed.
CORE_DEFINE_CLASS(uitest::TextInputScreen, ui::ViewController, [](core::ClassBuilder<uitest::TextInputScreen>& c) {
    using uitest::TextInputScreen;
    c.property("passwordField", &TextInputScreen::passwordField, &TextInputScreen::setPasswordField);
    c.property("searchBar", &TextInputScreen::searchBar, &TextInputScreen::setSearchBar);
    c.property("webView", &TextInputScreen::webView, &TextInputScreen::setWebView);
    ui::registerAction(c, "changed:", &TextInputScreen::changed);
})

CORE_DEFINE_CLASS(uitest::InputDelegate, core::Object, [](core::ClassBuilder<uitest::InputDelegate>& c) {
    // These selector strings must match the ones the tests pass to addTarget, or the actions would
    // find no method.
    ui::registerAction(c, "done:", &uitest::InputDelegate::done);
    ui::registerAction(c, "changed:", &uitest::InputDelegate::changed);
})
