/*
 * Presents a share sheet whose view is built in loadView: a dimmed backdrop holding a panel with
 * one row per available activity kind and a cancel row. A row tap reaches performActivity through
 * rowPressed, with the button's tag indexing rows_. performActivity gathers the items for that
 * kind and records the run in performed_. It hands text, links and images to a mail or post
 * composer when the kind calls for one, then ends in finish. Cancel taps and Escape on the
 * backdrop end in cancel, and finish dismisses and calls the completion handler.
 */
#include "platform/ui/sheets/ActivityViewController.h"

#include <algorithm>

#include "platform/core/formats/URL.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/sheets/ComposeViewController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/sheets/MailComposeViewController.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/ValueConversions.h"

namespace ui {

namespace {

// This order is the order of the rows in the sheet.
const std::vector<std::string>& allActivityTypes() {
    static const std::vector<std::string> types{
        ActivityTypeMessage,          ActivityTypeMail,  ActivityTypePostToFacebook,  ActivityTypePostToTwitter,
        ActivityTypeCopyToPasteboard, ActivityTypePrint, ActivityTypeAssignToContact, ActivityTypeSaveToCameraRoll,
    };
    return types;
}

constexpr gfx::Color kActivityBackdrop{0, 0, 0, 0.4};
constexpr gfx::Color kPanel{0.97, 0.97, 0.97, 1};
constexpr gfx::Color kTint{0, 122 / 255.0, 1, 1};
constexpr double kRowHeight = 50;

}  // namespace

// The sheet's dimmed backdrop, which holds its panel: while its sheet is
// presented and not going away, it takes the keys in front of the screen
// under it, and Escape cancels.
class ActivitySheetBackdrop : public View {
    CORE_OBJECT(ActivitySheetBackdrop)
public:
    ActivitySheetBackdrop() : View(gfx::Rect{}) {}
    ActivitySheetBackdrop(const gfx::Rect& frame, std::weak_ptr<ActivityViewController> sheet)
        : View(frame), sheet_(std::move(sheet)) {}
    // The controller is held weakly so the backdrop, kept by the controller's view, does not keep
    // its controller alive. Keys are taken only while the controller is presented and not leaving.
    bool takesKeysInFront() const override {
        auto sheet = sheet_.lock();
        return sheet && sheet->presentingViewController() != nullptr && !sheet->isBeingDismissed();
    }
    bool pressKeyCommand(KeyCommand command) override {
        if (command != KeyCommand::Escape) return false;
        if (auto sheet = sheet_.lock()) sheet->cancel();
        return true;
    }

private:
    std::weak_ptr<ActivityViewController> sheet_;
};

std::string activityTitle(const std::string& type) {
    static const std::vector<std::pair<std::string, std::string>> titles{
        {ActivityTypeMessage, "Message"},
        {ActivityTypeMail, "Mail"},
        {ActivityTypePostToFacebook, "Facebook"},
        {ActivityTypePostToTwitter, "Twitter"},
        {ActivityTypeCopyToPasteboard, "Copier"},
        {ActivityTypePrint, "Imprimer"},
        {ActivityTypeAssignToContact, "Attribuer à un contact"},
        {ActivityTypeSaveToCameraRoll, "Enregistrer l'image"},
    };
    for (const auto& [t, title] : titles)
        if (t == type) return title;
    // An unknown kind is shown by its own identifier.
    return type;
}

ActivityViewController::ActivityViewController(std::vector<core::Value> activityItems,
                                               std::vector<core::Ref<core::Object>> applicationActivities)
    : items_(std::move(activityItems)), applicationActivities_(std::move(applicationActivities)) {
    // A sheet over the dimmed screen: what it was opened from stays drawn
    // under its see-through backdrop.
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
}

std::vector<std::string> ActivityViewController::availableActivityTypes() const {
    std::vector<std::string> out;
    for (const auto& t : allActivityTypes())
        if (std::find(excluded_.begin(), excluded_.end(), t) == excluded_.end()) out.push_back(t);
    return out;
}

std::vector<core::Value> ActivityViewController::itemsForActivityType(const std::string& activityType) {
    std::vector<core::Value> out;
    for (const auto& item : items_) {
        // Providers are asked afresh for each kind, and a nil answer leaves them out. Plain nil
        // items are dropped too, while the rest keep their order.
        if (auto provider = item.objectAs<ActivityItemProvider>()) {
            core::Value v = provider->itemForActivityType(activityType);
            if (!v.isNil()) out.push_back(std::move(v));
        } else if (!item.isNil()) {
            out.push_back(item);
        }
    }
    return out;
}

bool ActivityViewController::performActivity(const std::string& activityType) {
    auto offered = availableActivityTypes();
    // The list is recomputed here, so a kind excluded after the view loaded is refused even if its
    // row exists, as is any call during dismissal.
    if (isBeingDismissed() || std::find(offered.begin(), offered.end(), activityType) == offered.end()) return false;
    // Holds the controller alive until return, since finish dismisses it.
    auto keep = ref();
    std::vector<core::Value> items = itemsForActivityType(activityType);
    performed_.push_back({activityType, items, subject_});
    // Texts are joined by new lines; links follow as their text.
    std::string text;
    std::vector<std::string> urls;
    std::size_t images = 0;
    for (const auto& v : items) {
        // Example: the items "Hi", a link and "there" give the text "Hi\nthere" and one link
        // string; other values add nothing to either.
        if (v.isString())
            text += (text.empty() ? "" : "\n") + v.string();
        else if (v.isURL())
            urls.push_back(v.url().absoluteString());
        else if (v.objectAs<ImageObject>())
            ++images;
    }
    if (activityType == ActivityTypeMail) {
        auto mail = std::make_shared<MailComposeViewController>();
        mail->setSubject(subject_);
        std::string body = text;
        for (const auto& u : urls) body += (body.empty() ? "" : "\n") + u;
        mail->setMessageBody(body, false);
        // The composer is finished at once with Sent; no composer view is presented here.
        mail->finish(MailComposeResult::Sent);
    } else if (activityType == ActivityTypePostToFacebook || activityType == ActivityTypePostToTwitter) {
        auto post = ComposeViewController::composeViewControllerForServiceType(
            activityType == ActivityTypePostToFacebook ? ServiceTypeFacebook : ServiceTypeTwitter);
        post->setInitialText(text);
        for (const auto& u : urls) post->addURL(u);
        for (const auto& v : items)
            if (auto image = v.objectAs<ImageObject>()) post->addImage(image->image());
        // Images reach only the post composer; mail gets text and links.
        post->finish(ComposeViewControllerResult::Done);
    }
    finish(activityType, true);
    return true;
}

void ActivityViewController::cancel() { finish({}, false); }

void ActivityViewController::finish(const std::string& activityType, bool completed) {
    // Once dismissal has begun, further taps and Escape are ignored.
    if (isBeingDismissed()) return;
    auto keep = ref();
    // Copied before dismissing so the handler stays callable even if completion_ changes during
    // the dismissal.
    CompletionHandler handler = completion_;
    // A controller that was never presented still calls its handler.
    if (presentingViewController() != nullptr) dismissViewController(true);
    if (handler) handler(activityType, completed);
}

void ActivityViewController::loadView() {
    std::weak_ptr<ActivityViewController> weak = std::static_pointer_cast<ActivityViewController>(ref());
    auto view = std::make_shared<ActivitySheetBackdrop>(Screen::mainScreen()->bounds(), weak);
    view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    view->setBackgroundColor(kActivityBackdrop);
    gfx::Rect b = view->bounds();
    rows_ = availableActivityTypes();
    // One row per kind plus the cancel row and an 8-point gap above it. With all eight kinds the
    // panel is 9 × 50 + 8 = 458 high, and its bottom edge sits 8 points above the screen's bottom.
    double panelHeight = kRowHeight * static_cast<double>(rows_.size() + 1) + 8;
    auto panel = std::make_shared<View>(gfx::Rect{8, b.maxY() - panelHeight - 8, b.width() - 16, panelHeight});
    // The flexible top margin keeps the panel pinned to the bottom when the screen's height
    // changes.
    panel->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
    panel->setBackgroundColor(kPanel);
    panel->layer()->setCornerRadius(13);
    panel->setClipsToBounds(true);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        auto row =
            std::make_shared<Button>(gfx::Rect{0, kRowHeight * static_cast<double>(i), b.width() - 16, kRowHeight});
        row->setTitle(activityTitle(rows_[i]), ControlStateNormal);
        row->setTitleColor(kTint, ControlStateNormal);
        // The tag is the row's index into rows_, read back in rowPressed.
        row->setTag(static_cast<long>(i));
        row->addHandler(ControlEventTouchUpInside, [weak](Control& sender) {
            if (auto controller = weak.lock()) controller->rowPressed(&sender);
        });
        panel->addSubview(row);
    }
    auto cancelButton = std::make_shared<Button>(
        gfx::Rect{0, kRowHeight * static_cast<double>(rows_.size()) + 8, b.width() - 16, kRowHeight});
    cancelButton->setTitle("Annuler", ControlStateNormal);
    cancelButton->setTitleColor(kTint, ControlStateNormal);
    cancelButton->setFont(gfx::Font::boldSystemFont(17));
    cancelButton->addHandler(ControlEventTouchUpInside, [weak](Control& sender) {
        if (auto controller = weak.lock()) controller->cancelPressed(&sender);
    });
    panel->addSubview(cancelButton);
    view->addSubview(panel);
    setView(view);
}

void ActivityViewController::rowPressed(core::Object* sender) {
    auto* button = dynamic_cast<Button*>(sender);
    // Tags outside rows_ are ignored, so a stray sender does nothing.
    if (button == nullptr || button->tag() < 0 || static_cast<std::size_t>(button->tag()) >= rows_.size()) return;
    performActivity(rows_[static_cast<std::size_t>(button->tag())]);
}

void ActivityViewController::cancelPressed(core::Object*) { cancel(); }

}  // namespace ui

CORE_DEFINE_CLASS(ui::ActivitySheetBackdrop, ui::View)
CORE_DEFINE_CLASS(ui::ActivityViewController, ui::ViewController,
                  [](core::ClassBuilder<ui::ActivityViewController>& c) {
                      using ui::ActivityViewController;
                      // Exposes the subject, which performActivity passes to the mail composer and
                      // records with each run.
                      c.property("subject", &ActivityViewController::subject, &ActivityViewController::setSubject);
                  })
