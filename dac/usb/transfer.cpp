#include "dac/usb/transfer.hpp"

#include <algorithm>
#include <limits>

#include "dac/usb/endpoints.hpp"

namespace quorvexia::dac {

unsigned usb_timeout_ms(Duration timeout) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
  if (ms <= 0) return 0;
  return static_cast<unsigned>(std::min<long long>(ms, std::numeric_limits<unsigned>::max()));
}

UsbResult<std::size_t> run_transfer(UsbTransferType type, bool is_write, std::uint8_t endpoint,
                                    const std::function<RawTransfer()>& raw) {
  if (is_write == is_in_endpoint(endpoint)) return std::unexpected(UsbError::InvalidParam);
  const RawTransfer r = raw();
  if (r.code == 0) return r.transferred;
  const UsbError e = usb_error_from_code(r.code);
  if (r.transferred > 0) {
    if (e == UsbError::Interrupted) return r.transferred;
    if (e == UsbError::Timeout && type == UsbTransferType::Bulk) return r.transferred;
  }
  return std::unexpected(e);
}

void ClaimedInterfaces::add(int interface_number) {
  std::lock_guard lock(mutex_);
  claimed_.insert(interface_number);
}

void ClaimedInterfaces::remove(int interface_number) {
  std::lock_guard lock(mutex_);
  claimed_.erase(interface_number);
}

std::vector<int> ClaimedInterfaces::take_all() {
  std::lock_guard lock(mutex_);
  std::vector<int> all(claimed_.begin(), claimed_.end());
  claimed_.clear();
  return all;
}

UsbResult<std::unique_ptr<UsbDeviceHandle>> open_and_claim(UsbDevice& device, std::span<const int> interfaces,
                                                           int alt_interface, int alt_setting) {
  auto handle = device.open();
  if (!handle) return std::unexpected(handle.error());
  for (const int i : interfaces) {
    if (auto claimed = (*handle)->claim_interface(i); !claimed) return std::unexpected(claimed.error());
  }
  if (auto alt = (*handle)->set_alt_setting(alt_interface, alt_setting); !alt)
    return std::unexpected(alt.error());
  return std::move(*handle);
}

}  // namespace quorvexia::dac
