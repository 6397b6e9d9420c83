#pragma once
// ui::ActivityViewController: the share sheet. It is given items (texts,
// URLs, images, or ActivityItemProvider objects that answer per activity
// kind), offers the activity kinds not excluded, and, when one is chosen,
// gathers the items for that kind (a provider's nil item is left out) and
// hands them to the activity: mail and social posting go to their
// stand-ins (MailComposeViewController, ComposeViewController), which
// record them; the other kinds are recorded on the sheet. Then the sheet
// goes away and the completion handler hears the kind and whether it was
// completed (an empty kind and false when cancelled). Presented, it lies
// over the screen it was opened from, dimmed, never in its place, and takes
// the keys (View::takesKeysInFront) until it goes: Escape is its "Annuler"
// (cancel), the other keys do nothing. It finishes once: a second choice
// while it goes away is ignored.
//
//   auto sheet = std::make_shared<ui::ActivityViewController>(std::vector<core::Value>{text, link});
//   sheet->setValueForKey(core::Value("Vu sur Radio"), "subject");
//   sheet->setExcludedActivityTypes({ui::ActivityTypeCopyToPasteboard});
//   controller->presentViewController(sheet, true);

#include <functional>
#include <string>
#include <vector>

#include "platform/core/objects/Value.h"
#include "platform/ui/sheets/ActivityItemProvider.h"
#include "platform/ui/controllers/ViewController.h"

namespace ui {

class ActivityViewController : public ViewController {
    CORE_OBJECT(ActivityViewController)
public:
    using CompletionHandler = std::function<void(const std::string& activityType, bool completed)>;

    ActivityViewController() : ActivityViewController(std::vector<core::Value>{}) {}
    explicit ActivityViewController(std::vector<core::Value> activityItems,
                                    std::vector<core::Ref<core::Object>> applicationActivities = {});

    const std::vector<core::Value>& activityItems() const { return items_; }
    const std::vector<std::string>& excludedActivityTypes() const { return excluded_; }
    void setExcludedActivityTypes(std::vector<std::string> types) { excluded_ = std::move(types); }
    // The mail subject.
    const std::string& subject() const { return subject_; }
    void setSubject(std::string subject) { setProperty("subject", subject_, std::move(subject)); }
    void setCompletionHandler(CompletionHandler handler) { completion_ = std::move(handler); }

    // Every kind the sheet knows, in the order it shows them, less the
    // excluded ones.
    std::vector<std::string> availableActivityTypes() const;
    // The items for `activityType`, providers asked.
    std::vector<core::Value> itemsForActivityType(const std::string& activityType);

    // The choice of an activity (what a tap on its row does). False when the
    // kind is not offered.
    bool performActivity(const std::string& activityType);
    void cancel();

    // The last activity performed, with what it was given.
    struct Performed {
        std::string activityType;
        std::vector<core::Value> items;
        std::string subject;
    };
    const std::vector<Performed>& performed() const { return performed_; }

    void loadView() override;
    void rowPressed(core::Object* sender);
    void cancelPressed(core::Object* sender);

private:
    void finish(const std::string& activityType, bool completed);

    std::vector<core::Value> items_;
    std::vector<core::Ref<core::Object>> applicationActivities_;
    std::vector<std::string> excluded_;
    std::string subject_;
    CompletionHandler completion_;
    std::vector<Performed> performed_;
    std::vector<std::string> rows_;
};

// The title of an activity kind on the sheet ("Mail", "Facebook"...).
std::string activityTitle(const std::string& activityType);

}  // namespace ui
