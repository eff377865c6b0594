// VectorPool: spare point vectors handed back and forth between a driver's
// caller thread (which takes them) and its worker thread (which gives them
// back emptied), so steady output allocates nothing. Bounded: a vector given
// back to a full pool is freed; taking from an empty pool gives a new one.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/util/channel.hpp"

namespace quorvexia::dac {

template <class T>
class VectorPool {
 public:
  explicit VectorPool(std::size_t capacity) {
    auto [tx, rx] = engine::make_channel<std::vector<T>>(capacity);
    tx_ = std::move(tx);
    rx_ = std::move(rx);
  }

  std::vector<T> take() {
    auto spare = rx_->try_receive();
    return spare ? std::move(*spare) : std::vector<T>{};
  }

  void give_back(std::vector<T> spare) {
    spare.clear();
    (void)tx_->try_send(std::move(spare));
  }

  std::size_t size() const { return rx_->size(); }

 private:
  std::optional<engine::Sender<std::vector<T>>> tx_;
  std::optional<engine::Receiver<std::vector<T>>> rx_;
};

}  // namespace quorvexia::dac
