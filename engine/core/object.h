// Base of everything that lives in a World and can be destroyed: game objects and components.
// Each object shares a small life link with every Ref to it; destroying the object clears the
// link, so a Ref answers "is it still there?" without owning anything.
#pragma once

#include <memory>

namespace engine {

struct LifeLink {
    bool alive = true;
};

class Object {
  public:
    Object() : _link(std::make_shared<LifeLink>()) {}
    virtual ~Object() { _link->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// False from the moment the object's destruction has run.
    bool IsAlive() const { return _link->alive; }
    const std::shared_ptr<LifeLink>& Link() const { return _link; }

  protected:
    void MarkDestroyed() { _link->alive = false; }

  private:
    std::shared_ptr<LifeLink> _link;
};

}  // namespace engine
