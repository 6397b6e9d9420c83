/*
 * Runs the account settings screen. Each non-null button in allButtons_ gets a localized title,
 * the menu font, grey text and a one-point border layer below it. The three nib actions log out,
 * start a confirmed account deletion, or forward the change-password tap to the delegate. Logout
 * and deletion go through the shared BCClient with weak captures of the screen, so an answer
 * arriving after the screen is gone does nothing. deleting_ stops both a new sheet and a second
 * request until a deletion answer arrives.
 */
#include "news/screens/settings/BCSettingsViewController.h"

#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/services/resources/BCColors.h"
#include "news/services/service/BCClient.h"
#include "news/services/service/BCServiceRefusal.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/sheets/AlertView.h"

// Registers the allButtons property and the three action names, so the nib can set the button list
// and wire each tap by name.
CORE_DEFINE_CLASS(BCSettingsViewController, BCBaseViewController, [](core::ClassBuilder<BCSettingsViewController>& c) {
    using C = BCSettingsViewController;
    c.property("allButtons", &C::allButtons, &C::setAllButtons);
    ui::registerAction(c, "disconnect:", &C::disconnect);
    ui::registerAction(c, "deleteAccount:", &C::deleteAccount);
    ui::registerAction(c, "changePassword:", &C::changePassword);
})

core::Ref<BCSettingsViewController> BCSettingsViewController::initWithInstance(core::Ref<BCInstance> instance) {
    // The delegate stays unset here; a host sets it with setDelegate, and until then
    // changePassword does nothing.
    auto screen = std::make_shared<BCSettingsViewController>();
    screen->instance_ = std::move(instance);
    return screen;
}

void BCSettingsViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    disconnectButton_->setTitle(BCKitLocalizedString("Déconnexion"), ui::ControlStateNormal);
    deleteAccountButton_->setTitle(BCKitLocalizedString("Désinscription"), ui::ControlStateNormal);
    changePasswordButton_->setTitle(BCKitLocalizedString("Mot de passe"), ui::ControlStateNormal);
    std::vector<core::Ref<ui::Layer>> borders;
    // allButtons_ comes from the nib property; a null entry is skipped and gets no border.
    for (const auto& button : allButtons_) {
        if (!button) continue;
        // Keeps each button's own point size, or 17 when the button has no font.
        button->setFont(bc_menuCellFontWith(button->font() ? button->font()->pointSize() : 17));
        button->setTitleColor(gfx::Color::colorWithWhite(0.5), ui::ControlStateNormal);
        auto border = std::make_shared<ui::Layer>();
        // The border starts right under the button and spans the full width of the screen's view,
        // one point high.
        border->setFrame({0, button->bounds().size.height, view()->bounds().size.width, 1.0});
        border->setBackgroundColor(bc_brivoLightGrayColor());
        button->layer()->addSublayer(border);
        borders.push_back(border);
    }
    // The borders are kept so that viewDidLayoutSubviews can move and widen them.
    bottomBorders_ = std::move(borders);
}

// Every border sits at the disconnect button's height: the buttons are
// taken to be as high as it is.
void BCSettingsViewController::viewDidLayoutSubviews() {
    BCBaseViewController::viewDidLayoutSubviews();
    double y = disconnectButton_->bounds().size.height;
    // Redone on every layout pass, so the borders follow the view's current width.
    for (const auto& border : bottomBorders_) border->setFrame({0, y, view()->bounds().size.width, 1.0});
}

void BCSettingsViewController::showAlertAndPopToRoot(const std::string& title, const std::string& message) {
    auto alert = std::make_shared<ui::AlertView>(title, message, std::weak_ptr<ui::AlertViewDelegate>(), "Ok");
    alert->show();
    // The pop to root starts right after the alert is shown, without waiting for it to be
    // dismissed.
    if (auto* navigation = navigationController()) navigation->popToRootViewController(true);
}

void BCSettingsViewController::disconnect(core::Object*) {
    // A weak copy of the shared owner keeps the pending logout from holding the screen alive.
    std::weak_ptr<BCSettingsViewController> weak = std::static_pointer_cast<BCSettingsViewController>(ref());
    // The outcome is not checked: the alert and the pop follow whether or not the logout
    // succeeded.
    BCClient::sharedClient()->logoutCompletion([weak](bool, core::ErrorPtr) {
        if (auto self = weak.lock())
            self->showAlertAndPopToRoot("Vous avez été déconnecté", "Vous avez été déconnecté");
    });
}

void BCSettingsViewController::deleteAccount(core::Object*) {
    // While a deletion runs, a tap builds no new sheet.
    if (deleting_) return;
    // The sheet is kept in actionSheet_ so it lives while shown; a later tap replaces it.
    actionSheet_ =
        std::make_shared<ui::ActionSheet>(BCKitLocalizedString("Vous êtes sur le point de supprimer votre compte !"));
    std::weak_ptr<BCSettingsViewController> weak = std::static_pointer_cast<BCSettingsViewController>(ref());
    actionSheet_->addButtonWithTitle(BCKitLocalizedString("Confirmer la suppression"), [weak] {
        if (auto self = weak.lock()) self->deleteAccountConfirmed();
    });
    // The red button is the one that cancels.
    actionSheet_->setDestructiveButtonWithTitle(BCKitLocalizedString("Annuler"), nullptr);
    // The sheet is shown in the superview when there is one, otherwise in the screen's own view.
    ui::View* host = view()->superview() ? view()->superview() : view().get();
    actionSheet_->showInView(*host);
}

// Nothing here runs before the view loads: a deletion is confirmed on the
// loaded view and its answer comes to it, whose outlets are all there.
void BCSettingsViewController::deleteAccountConfirmed() {
    // One deletion at a time: the delete button stays inactive until the
    // answer, and a confirmation meanwhile sends nothing.
    if (deleting_) return;
    deleting_ = true;
    deleteAccountButton_->setEnabled(false);
    std::weak_ptr<BCSettingsViewController> weak = std::static_pointer_cast<BCSettingsViewController>(ref());
    // The button is turned off before the request, so it stays off until deletionDidComplete or
    // the logout after it.
    BCClient::sharedClient()->removeAccountCompletion([weak](bool success, core::ErrorPtr error) {
        if (auto self = weak.lock()) self->deletionDidComplete(success, error);
    });
}

void BCSettingsViewController::deletionDidComplete(bool success, const core::ErrorPtr& error) {
    // Success needs the flag set and no error; the client is then logged out, and only once that
    // logout answers are the guard and button restored and the alert shown.
    if (success && !error) {
        std::weak_ptr<BCSettingsViewController> weak = std::static_pointer_cast<BCSettingsViewController>(ref());
        BCClient::sharedClient()->logoutCompletion([weak](bool, core::ErrorPtr) {
            auto self = weak.lock();
            if (!self) return;
            self->deleting_ = false;
            self->deleteAccountButton_->setEnabled(true);
            self->showAlertAndPopToRoot("Suppression de compte", "Votre compte a été supprimé");
        });
        return;
    }
    // On failure the guard is released at once so the user can try again.
    deleting_ = false;
    deleteAccountButton_->setEnabled(true);
    std::string message = BCKitLocalizedString("Impossible de supprimer votre compte");
    // A refusal text from the service for the remove-account call replaces the generic message
    // when there is one.
    if (auto refusal = BCServiceRefusalText(error, BCClientAPIErrorRemoveAccount)) message = *refusal;
    auto alert = std::make_shared<ui::AlertView>("Erreur", message, std::weak_ptr<ui::AlertViewDelegate>(), "Ok");
    alert->show();
}

void BCSettingsViewController::changePassword(core::Object*) {
    auto delegate = delegate_.lock();
    // Nothing happens unless the delegate is still alive and answers the change-password call.
    if (delegate && delegate->answersDidSelectChangePassword()) delegate->didSelectChangePassword(*this);
}
