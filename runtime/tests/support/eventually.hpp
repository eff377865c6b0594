// eventually: polls a condition that another thread makes true, giving up
// after a generous bound so a broken test fails instead of hanging.
#pragma once

#include <chrono>
#include <thread>

namespace quorvexia::runtime::testing {

template <class Condition>
bool eventually(Condition condition) {
  for (int i = 0; i < 20000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

}  // namespace quorvexia::runtime::testing
