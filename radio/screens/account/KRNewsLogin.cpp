/*
 * Gates actions on a signed-in news reader. kr_withNewsUser runs the action at once when BCUser
 * has a current user. Otherwise it falls back to kr_presentLogin, which builds the login screen,
 * hands it the delegate and presents it, returning true in every case.
 */
#include "radio/screens/account/KRNewsLogin.h"

#include "news/services/model/BCUser.h"
#include "radio/screens/account/KRLoginViewController.h"

bool kr_presentLogin(ui::ViewController& presenter, const core::Ref<BCInstance>& instance,
                     std::weak_ptr<KRLoginViewControllerDelegate> delegate) {
    auto login = KRLoginViewController::initFromInstance(instance);
    login->setDelegate(std::move(delegate));
    presenter.presentViewController(login, true);
    return true;
}

void kr_withNewsUser(ui::ViewController& presenter, const core::Ref<BCInstance>& instance,
                     std::weak_ptr<KRLoginViewControllerDelegate> delegate, const std::function<void()>& then) {
    if (BCUser::currentUser()) {
        if (then) then();
        return;
    }
    kr_presentLogin(presenter, instance, std::move(delegate));
}
