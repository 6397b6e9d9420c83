/*
 * kr_withNewsUser runs `then` at once when BCUser::currentUser() answers a reader. Otherwise it
 * calls kr_presentLogin, which only logs a line and returns false, and `then` is never run.
 */
#include "radio/screens/news/KRNewsLogin.h"

#include "news/services/model/BCUser.h"
#include "platform/core/diagnostics/Log.h"

bool kr_presentLogin(ui::ViewController&, const core::Ref<BCInstance>&, std::weak_ptr<KRLoginViewControllerDelegate>) {
    CORE_LOG("the login screen is not part of this build");
    return false;
}

void kr_withNewsUser(ui::ViewController& presenter, const core::Ref<BCInstance>& instance,
                     std::weak_ptr<KRLoginViewControllerDelegate> delegate, const std::function<void()>& then) {
    if (BCUser::currentUser()) {
        if (then) then();
        return;
    }
    kr_presentLogin(presenter, instance, std::move(delegate));
}
