// The kit's air side menu container on its own: a page of rows in the
// centre and a menu of rows beside it (stand-ins for the home pager and
// the kit's menu, so that only the container's turn is on show): "centre"
// the page shown, "menu-open" the menu turned in. Ready once still. A test
// is handed the container before it shows (its own delegate).
#include <string>
#include <utility>

#include "libs/scenarios/ScreenScenario.h"
#include "news/screens/airmenu/HSAirSideMenuViewController.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/text/Label.h"

namespace {

// A screen of one colour with rows of text, like a list or a menu; each
// row's text is `text` and its number.
class AirMenuRowsScreen : public ui::ViewController {
public:
    AirMenuRowsScreen(gfx::Color background, gfx::Color text, int rows, std::string rowText)
        : background_(background), text_(text), rows_(rows), rowText_(std::move(rowText)) {}
    void loadView() override {
        auto root = std::make_shared<ui::View>(ui::Screen::mainScreen()->bounds());
        root->setBackgroundColor(background_);
        for (int i = 0; i < rows_; ++i) {
            auto label = std::make_shared<ui::Label>(gfx::Rect{15, 20.0 + i * 44, 345, 24});
            label->setText(rowText_ + " " + std::to_string(i + 1));
            label->setTextColor(text_);
            label->setFont(gfx::Font::systemFont(16));
            root->addSubview(label);
        }
        setView(root);
    }

private:
    gfx::Color background_, text_;
    int rows_;
    std::string rowText_;
};

const bool registered = scenarios::add({
    .name = "HSAirSideMenuViewController",
    .family = "news/airmenu",
    .states = {"centre", "menu-open"},
    .help = "rows in the centre and in the menu; menu-open: the menu turned in",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        auto center = std::make_shared<AirMenuRowsScreen>(gfx::Color::white(), gfx::Color::fromRGB255(51, 51, 51), 14,
                                                          "Le festival d'été ouvre ses portes");
        // The menu's rows fit its width, as the kit's menu's do.
        auto menu = std::make_shared<AirMenuRowsScreen>(gfx::Color::fromRGB255(43, 44, 44), gfx::Color::white(), 12,
                                                        "Rubrique");
        auto container = HSAirSideMenuViewController::initWithRootViewController(center);
        container->setLeftViewController(menu);
        bool open = request.state == "menu-open";
        auto asked = std::make_shared<bool>(false);
        std::weak_ptr<HSAirSideMenuViewController> shown = container;
        return {container, [shown, open, asked] {
                    auto screen = shown.lock();
                    if (!screen || !screen->isViewLoaded() || !screen->view()->window()) return false;
                    if (open && !*asked) {
                        *asked = true;
                        screen->showLeftViewFromViewController(screen->centerViewController().get(), nullptr);
                    }
                    return !screen->isTurning() && (!open || screen->turnProgress() == 1.0);
                }};
    },
    .playsRadio = false,
});

}  // namespace
