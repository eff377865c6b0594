// The rules every libusb transfer of the drivers follows, apart from
// libusb itself so that tests can check them: the direction check, which
// partial transfers count as success, and the set of claimed interfaces
// that closing a handle releases.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

#include "dac/usb/error.hpp"

namespace quorvexia::dac {

enum class UsbTransferType : std::uint8_t { Bulk, Interrupt };

// One raw transfer as libusb reports it: its result code (0 or a negative
// error) and the bytes it moved.
struct RawTransfer {
  int code = 0;
  std::size_t transferred = 0;
};

// Runs `raw` for a transfer on `endpoint` and sorts its outcome. A write
// to an IN endpoint or a read from an OUT endpoint is InvalidParam without
// calling `raw`. Bulk: Timeout or Interrupted after some bytes is success
// with that count. Interrupt: only Interrupted is.
UsbResult<std::size_t> run_transfer(UsbTransferType type, bool is_write, std::uint8_t endpoint,
                                    const std::function<RawTransfer()>& raw);

// The interfaces claimed through one handle, guarded by its own mutex.
class ClaimedInterfaces {
 public:
  void add(int interface_number);
  void remove(int interface_number);
  // Empties the set and returns what it held, in ascending order.
  std::vector<int> take_all();

 private:
  std::mutex mutex_;
  std::set<int> claimed_;
};

}  // namespace quorvexia::dac
