// A borrowed callable: a pointer to the caller's closure and one to a
// function that calls it. Widgets take their bodies this way, so a frame
// hands closures down without copying or allocating them.
#pragma once

#include <type_traits>
#include <utility>

namespace quorvexia::app::ui {

template <class Signature>
class FnRef;

template <class R, class... Args>
class FnRef<R(Args...)> {
 public:
  FnRef() = default;
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, FnRef> && std::is_invocable_r_v<R, F&, Args...>)
      FnRef(F&& f)  // NOLINT: a closure converts implicitly
      : object_(const_cast<void*>(static_cast<const void*>(&f))), call_([](void* o, Args... args) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<Args>(args)...);
        }) {}

  explicit operator bool() const { return call_ != nullptr; }
  R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

 private:
  void* object_ = nullptr;
  R (*call_)(void*, Args...) = nullptr;
};

}  // namespace quorvexia::app::ui
