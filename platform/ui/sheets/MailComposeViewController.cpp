#include "platform/ui/sheets/MailComposeViewController.h"

#include "platform/core/diagnostics/Log.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/core/Screen.h"

namespace ui {

std::vector<MailComposeViewController::Message>& MailComposeViewController::recorded() {
    static std::vector<Message> messages;
    return messages;
}

// Only the file name is kept; the data and MIME type are not stored.
void MailComposeViewController::addAttachmentData(const core::Value&, std::string, std::string fileName) {
    message_.attachmentNames.push_back(std::move(fileName));
}

void MailComposeViewController::finish(MailComposeResult result) {
    // keep holds the controller through the delegate call, which may release it.
    auto keep = ref();
    if (result == MailComposeResult::Sent) {
        // Only the subject goes to the log: the body and recipients are the
        // user's own.
        CORE_LOG("mail stand-in: sent \"%s\" to %zu recipients", message_.subject.c_str(),
                 message_.toRecipients.size());
        recorded().push_back(message_);
    }
    // Every result, sent or not, reaches the delegate.
    if (auto delegate = delegate_.lock()) delegate->didFinishWithResult(*this, result, nullptr);
}

void MailComposeViewController::loadView() {
    auto view = std::make_shared<View>(Screen::mainScreen()->bounds());
    view->setBackgroundColor(gfx::Color::white());
    auto label = std::make_shared<Label>(gfx::Rect{20, 80, view->bounds().width() - 40, 60});
    label->setNumberOfLines(0);
    label->setText("Mail: " + message_.subject);
    view->addSubview(label);
    setView(view);
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::MailComposeViewController, ui::ViewController)
