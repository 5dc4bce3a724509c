// The generic single-instance base of components that exist once for the whole run.
#pragma once

#include "platform/ads.h"
#include "platform/object.h"
#include "platform/reflect.h"

namespace Corvane {

template <class T>
class Singleton : public ph::Behaviour<T> {
 public:
  // The stored instance; when it is missing (never set, or destroyed), the first T found in the
  // loaded scenes, which is then stored. Null when there is none.
  static T* Instance() {
    if (!instance) instance = static_cast<T*>(ph::ads::find_first_of_class(ph::class_info_of<T>()));
    return instance.get();
  }

 protected:
  // The creation step: survive scene loads; of all T in the scenes, keep only the first.
  void Awake() override {
    ph::DontDestroyOnLoad(&this->game_object());
    T* first = static_cast<T*>(ph::ads::find_first_of_class(ph::class_info_of<T>()));
    if (first && first != this) ph::Destroy(&this->game_object());
  }

  static inline ph::Ref<T> instance;
};

}  // namespace Corvane
