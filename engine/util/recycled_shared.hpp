#pragma once

// Storage a producer fills anew on every tick and hands out shared. Readers
// keep what they were handed for as long as they like; the producer's next
// object is one of its earlier ones that nobody holds any more (contents
// left for the writer to overwrite, storage kept), so a steady producer
// stops allocating once its readers let go of old objects in time. Owner
// thread only; readers on any thread.

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/util/sole_owner.hpp"

namespace quorvexia::engine {

template <class T, std::size_t Kept = 4>
class RecycledShared {
 public:
  // An object only the caller will hold once it drops this reference: an
  // earlier one nobody else holds, else a new one kept among the earlier
  // ones (with every kept one held, in place of the newest, which stays
  // with its holders).
  std::shared_ptr<T> next() {
    for (const std::shared_ptr<T>& item : items_)
      if (sole_owner(item)) return item;
    auto fresh = std::make_shared<T>();
    if (items_.size() < Kept)
      items_.push_back(fresh);
    else
      items_.back() = fresh;
    return fresh;
  }

 private:
  std::vector<std::shared_ptr<T>> items_;
};

}  // namespace quorvexia::engine
