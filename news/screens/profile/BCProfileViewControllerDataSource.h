#pragma once
// What BCProfileViewController asks of its data source.

#include "platform/core/objects/Object.h"

namespace ui {
class ViewController;
}  // namespace ui

class BCProfileViewController;

class BCProfileViewControllerDataSource {
public:
    virtual ~BCProfileViewControllerDataSource() = default;
    virtual bool answersHeaderViewController() const { return false; }
    // Asked once, when the profile's view loads; null for no header.
    virtual core::Ref<ui::ViewController> headerViewControllerForProfileViewController(BCProfileViewController&) {
        return nullptr;
    }
};
