#pragma once
// KRMenuItemObject: a plain titled entry of the side menu (not stored),
// beside the radios, shows and podcasts, which are menu items themselves.

#include <string>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "radio/core/model/KRMenuItemProtocol.h"

class KRMenuItemObject : public core::Object, public KRMenuItemProtocol {
    CORE_OBJECT(KRMenuItemObject)

public:
    KRMenuItemObject() = default;
    // initWithTitle:
    explicit KRMenuItemObject(std::string title) : title_(std::move(title)) {}

    std::string title() const override { return title_; }
    void setTitle(std::string title) { setProperty("title", title_, std::move(title)); }

private:
    std::string title_;
};
