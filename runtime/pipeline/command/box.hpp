// Box: one owned value on the heap, moved with the command that carries it.
// The deleter is chosen where the box is made, so a header may hold a box of
// a type it only declares: moving or dropping the command never needs the
// full type.
#pragma once

#include <memory>
#include <utility>

namespace quorvexia::runtime {

template <class T>
class Box {
 public:
  Box() : ptr_(nullptr, nullptr) {}
  explicit Box(T* owned) : ptr_(owned, &drop) {}

  T& operator*() const { return *ptr_; }
  T* operator->() const { return ptr_.get(); }
  T* get() const { return ptr_.get(); }
  explicit operator bool() const { return ptr_ != nullptr; }

 private:
  static void drop(T* p);
  std::unique_ptr<T, void (*)(T*)> ptr_;
};

// Instantiated only where T is complete: where the box is made.
template <class T>
void Box<T>::drop(T* p) {
  delete p;
}

template <class T, class... Args>
Box<T> make_box(Args&&... args) {
  return Box<T>(new T(std::forward<Args>(args)...));
}

}  // namespace quorvexia::runtime
