#include "tools/screens/ScreenCatalog.h"

#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/text/Label.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/screens/base/KRLook.h"
#include "radio/screens/player/KRRadioPlayerViewController.h"

namespace screens {
namespace {

// A plain radio screen holding the player where its hosts do: the full
// player at the top (the home screen), the footer at the bottom (the other
// screens).
class PlayerHost : public ui::ViewController {
public:
    explicit PlayerHost(core::Ref<KRRadioPlayerViewController> player) : player_(std::move(player)) {
        setEdgesForExtendedLayout(ui::RectEdgeNone);
        setTitle("Kestrel Radio");
    }
    void loadView() override {
        gfx::Rect bounds = ui::Screen::mainScreen()->bounds();
        bounds.size.height -= 64;  // below the status bar and the navigation bar
        auto root = std::make_shared<ui::View>(bounds);
        root->setBackgroundColor(kr_backgroundColor());
        root->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
        bool footer = player_->mode() == KRRadioPlayerModeFooter;
        double height = footer ? 60 : 420;
        auto container = std::make_shared<ui::View>(
            gfx::Rect{0, footer ? bounds.size.height - height : 0, bounds.size.width, height});
        container->setAutoresizingMask(footer ? ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin
                                              : ui::AutoresizingFlexibleWidth);
        root->addSubview(container);
        addChildViewController(player_);
        player_->view()->setFrame(container->bounds());
        container->addSubview(player_->view());
        player_->didMoveToParentViewController(this);
        setView(root);
    }

private:
    core::Ref<KRRadioPlayerViewController> player_;
};

core::Ref<ui::ViewController> inRadioNavigation(const core::Ref<ui::ViewController>& root) {
    auto navigation = std::make_shared<ui::NavigationController>(root);
    navigation->navigationBar()->setBarTintColor(kr_navigationBarColor());
    navigation->navigationBar()->setTranslucent(false);
    navigation->navigationBar()->setTitleTextAttributes(
        core::Dictionary{{"NSFont", core::Value("Gotham-Medium 17")}, {"NSColor", core::Value("#FFFFFF")}});
    return navigation;
}

std::weak_ptr<KRRadioPlayerViewController> shownPlayer;

}  // namespace

const std::vector<Entry>& catalog() {
    static const std::vector<Entry> entries{
        Entry{
            .name = "KRRadioPlayerViewController",
            .arguments = "full | footer (full by default)",
            .make = [](const std::string& argument, std::string* error) -> core::Ref<ui::ViewController> {
                KRRadioPlayerMode mode;
                if (argument.empty() || argument == "full" || argument == "0")
                    mode = KRRadioPlayerModeFull;
                else if (argument == "footer" || argument == "1")
                    mode = KRRadioPlayerModeFooter;
                else {
                    *error = "the player's mode is full or footer, not \"" + argument + "\"";
                    return nullptr;
                }
                auto player = KRRadioPlayerViewController::initWithMode(mode);
                shownPlayer = player;
                return inRadioNavigation(std::make_shared<PlayerHost>(player));
            },
            .ready =
                [] {
                    auto player = shownPlayer.lock();
                    if (!player) return false;
                    const auto& controller = player->radioPlayerController();
                    bool settled = controller->state() == KRRadioPlayerStatePlaying ||
                                   controller->state() == KRRadioPlayerStateFailed;
                    auto track = controller->radio() ? controller->radio()->currentTrack() : nullptr;
                    auto cover = player->currentTrackImageView();
                    bool coverShown = cover && ui::nameOfImage(cover->image()) != "current_track_placeholder";
                    return settled && track && coverShown;
                },
        },
    };
    return entries;
}

const Entry* find(const std::string& name) {
    for (const Entry& entry : catalog())
        if (entry.name == name) return &entry;
    return nullptr;
}

}  // namespace screens
