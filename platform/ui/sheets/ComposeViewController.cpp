#include "platform/ui/sheets/ComposeViewController.h"

#include "platform/core/diagnostics/Log.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/core/Screen.h"

namespace ui {

core::Ref<ComposeViewController> ComposeViewController::composeViewControllerForServiceType(std::string serviceType) {
    return std::make_shared<ComposeViewController>(std::move(serviceType));
}

bool ComposeViewController::isAvailableForServiceType(const std::string& serviceType) {
    // Only the two service constants are available; any other string gives false.
    return serviceType == ServiceTypeFacebook || serviceType == ServiceTypeTwitter;
}

std::vector<ComposeViewController::Post>& ComposeViewController::recorded() {
    // Function-local static, created on first use and shared by every instance.
    static std::vector<Post> posts;
    return posts;
}

bool ComposeViewController::setInitialText(std::string text) {
    post_.initialText = std::move(text);
    return true;
}

bool ComposeViewController::addURL(std::string url) {
    post_.urls.push_back(std::move(url));
    return true;
}

bool ComposeViewController::addImage(const gfx::ImagePtr& image) {
    // A null image is refused; only a count of images is kept.
    if (!image) return false;
    ++post_.imageCount;
    return true;
}

void ComposeViewController::finish(ComposeViewControllerResult result) {
    auto keep = ref();
    if (result == ComposeViewControllerResult::Done) {
        CORE_LOG("social stand-in: posted to %s", post_.serviceType.c_str());
        recorded().push_back(post_);
    }
    // The handler is copied and keep holds the controller, so the handler may replace the
    // completion or drop the controller while it runs.
    if (auto handler = completion_) handler(result);
}

void ComposeViewController::loadView() {
    auto view = std::make_shared<View>(Screen::mainScreen()->bounds());
    view->setBackgroundColor(gfx::Color::white());
    auto label = std::make_shared<Label>(gfx::Rect{20, 80, view->bounds().width() - 40, 120});
    label->setNumberOfLines(0);
    label->setText(post_.serviceType + ": " + post_.initialText);
    view->addSubview(label);
    setView(view);
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::ComposeViewController, ui::ViewController)
