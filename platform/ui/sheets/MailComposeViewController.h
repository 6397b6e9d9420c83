#pragma once
// ui::MailComposeViewController: a stand-in for the mail composer. It keeps
// what it is given (recipients, subject, body, attachments), draws a plain
// placeholder, and records each message into `recorded()` when it is
// finished as sent; tests finish it with a result and read the record. Its
// delegate (held weakly) hears didFinishWithResult.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/objects/Error.h"
#include "platform/ui/controllers/ViewController.h"

namespace ui {

class MailComposeViewController;

enum class MailComposeResult : int { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;
    virtual void didFinishWithResult(MailComposeViewController& controller, MailComposeResult result,
                                     const core::ErrorPtr& error) {}
};

class MailComposeViewController : public ViewController {
    CORE_OBJECT(MailComposeViewController)
public:
    struct Message {
        std::vector<std::string> toRecipients;
        std::string subject;
        std::string body;
        bool isHTML = false;
        std::vector<std::string> attachmentNames;
    };

    // The stand-in can always compose.
    static bool canSendMail() { return true; }
    // Every message finished as sent, oldest first (tests clear it).
    static std::vector<Message>& recorded();

    void setMailComposeDelegate(std::weak_ptr<MailComposeViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    void setToRecipients(std::vector<std::string> recipients) { message_.toRecipients = std::move(recipients); }
    void setSubject(std::string subject) { message_.subject = std::move(subject); }
    void setMessageBody(std::string body, bool isHTML) { message_.body = std::move(body), message_.isHTML = isHTML; }
    void addAttachmentData(const core::Value& data, std::string mimeType, std::string fileName);
    const Message& message() const { return message_; }

    // What the user's choice would do: records a sent message, then tells
    // the delegate.
    void finish(MailComposeResult result);

    void loadView() override;

private:
    std::weak_ptr<MailComposeViewControllerDelegate> delegate_;
    Message message_;
};

}  // namespace ui
