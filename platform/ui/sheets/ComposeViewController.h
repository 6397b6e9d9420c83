#pragma once
// ui::ComposeViewController: a stand-in for the social posting sheet of a
// service (Facebook, Twitter). It keeps the initial text, links and
// images it is given, draws a plain placeholder, and records each post into
// `recorded()` when finished as done; its completion handler hears the
// result.

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controllers/ViewController.h"

namespace ui {

inline constexpr const char* ServiceTypeFacebook = "SLServiceTypeFacebook";
inline constexpr const char* ServiceTypeTwitter = "SLServiceTypeTwitter";

enum class ComposeViewControllerResult : int { Cancelled = 0, Done = 1 };

class ComposeViewController : public ViewController {
    CORE_OBJECT(ComposeViewController)
public:
    struct Post {
        std::string serviceType;
        std::string initialText;
        std::vector<std::string> urls;
        std::size_t imageCount = 0;
    };

    ComposeViewController() = default;
    explicit ComposeViewController(std::string serviceType) { post_.serviceType = std::move(serviceType); }
    static core::Ref<ComposeViewController> composeViewControllerForServiceType(std::string serviceType);
    static bool isAvailableForServiceType(const std::string& serviceType);
    // Every post finished as done, oldest first (tests clear it).
    static std::vector<Post>& recorded();

    const std::string& serviceType() const { return post_.serviceType; }
    bool setInitialText(std::string text);
    bool addURL(std::string url);
    bool addImage(const gfx::ImagePtr& image);
    const Post& post() const { return post_; }
    void setCompletionHandler(std::function<void(ComposeViewControllerResult)> handler) {
        completion_ = std::move(handler);
    }

    // What the user's choice would do: records a post when done, then runs
    // the completion handler.
    void finish(ComposeViewControllerResult result);

    void loadView() override;

private:
    Post post_;
    std::function<void(ComposeViewControllerResult)> completion_;
};

}  // namespace ui
