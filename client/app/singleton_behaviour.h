// Base of the game's single-instance services. The first instance of T to be created registers
// itself and is reached through T::Instance(), which never searches or creates: before the first
// instance exists, and after the registered one is destroyed, it reads empty. A second live
// instance is reported in the log (outside development runs) and lives on unregistered.
#pragma once

#include <exception>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/type_name.h"
#include "engine/core/world.h"

template <class T>
class MultiObjectsOfSingletonBehaviourCreated : public std::exception {
  public:
    /// Reports more than one loaded, active T. Never thrown; the class only hosts the check.
    static void Check(engine::World& world) {
        if (world.GetApplication().IsDevelopmentRun()) {
            return;
        }
        const auto found = world.FindObjectsOfType<T>();
        if (found.size() < 2) {
            return;
        }
        world.GetLog().Error("Multi objects of singleton behaviour type " + engine::TypeName<T>() +
                             " has been created.Count:" + std::to_string(found.size()));
    }
};

template <class T>
class SingletonBehaviour : public engine::Component {
  public:
    static const engine::Ref<T>& Instance() { return s_instance; }

  protected:
    void Awake() override {
        MultiObjectsOfSingletonBehaviourCreated<T>::Check(GetWorld());
        if (!s_instance) {
            s_instance = engine::Ref<T>(static_cast<T*>(this));
        }
    }

    // Clears the registration whichever instance goes, as services are torn down together.
    void OnDestroy() override { s_instance.Reset(); }

  private:
    static inline engine::Ref<T> s_instance;
};
