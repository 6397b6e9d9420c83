#pragma once
// core::Notification: what a NotificationCenter delivers: a name, the object
// that posted it (the sender, may be null) and a user-info dictionary.
//
// `object` is a plain pointer that is valid during delivery: the poster is
// alive while it posts. An observer that keeps the sender beyond its handler
// takes a reference (object->ref()) or a weak one (object->weakRef()).

#include <memory>
#include <string>

#include "platform/core/objects/Object.h"
#include "platform/core/objects/Value.h"

namespace core {

struct Notification {
    std::string name;
    Object* object = nullptr;
    Dictionary userInfo;

    // The sender as `T`, or null when there is none or it is of another class.
    template <class T>
    T* objectAs() const {
        return dynamic_cast<T*>(object);
    }
};

}  // namespace core
