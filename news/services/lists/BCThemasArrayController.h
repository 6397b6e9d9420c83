#pragma once
// BCThemasArrayController: the stored themas of an instance, by order and
// then name, without any request. Its fetch loads every stored thema; the
// filter keeps those of the instance.

#include "libs/controllers/HSArrayController.h"
#include "news/services/model/BCInstance.h"

class BCThemasArrayController : public HSArrayController {
    CORE_OBJECT(BCThemasArrayController)

public:
    // initWithInstance:
    static core::Ref<BCThemasArrayController> create(core::Ref<BCInstance> instance);
    BCThemasArrayController() = default;

    const core::Ref<BCInstance>& instance() const { return instance_; }
    void setInstance(core::Ref<BCInstance> instance) {
        CORE_CHECK_THREAD(threadChecker_);
        instance_ = std::move(instance);
    }

protected:
    void setUp(core::Ref<BCInstance> instance);

private:
    core::Ref<BCInstance> instance_;
};
