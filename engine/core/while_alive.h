// WhileAlive: a callback that runs a member function of a component only while the component
// lives, for handlers kept by something that can outlive it (a host bridge, an animation). It
// holds a Ref, so a call after the owner is destroyed does nothing.
#pragma once

#include <utility>

#include "engine/core/ref.h"

namespace engine {

template <class Owner, class R, class... Args>
auto WhileAlive(Owner& owner, R (Owner::*method)(Args...)) {
    return [self = Ref<Owner>(owner), method](Args... args) {
        if (Owner* target = self.Get()) {
            (target->*method)(std::forward<Args>(args)...);
        }
    };
}

}  // namespace engine
