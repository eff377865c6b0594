// Live raster keys and the NDI senders' one-slot image mailboxes.
#include "runtime/pipeline/output/live_raster.hpp"

#include <bit>
#include <functional>

namespace quorvexia::runtime::output {

bool operator==(const LiveRasterKey& a, const LiveRasterKey& b) {
  return a.laser_id == b.laser_id && a.width == b.width && a.height == b.height &&
         a.style.normalized() == b.style.normalized();
}

std::size_t LiveRasterKeyHash::operator()(const LiveRasterKey& key) const noexcept {
  // The style takes no part: keys that differ only in style are rare and
  // equal keys must hash alike whatever their unnormalised numbers.
  std::uint64_t h = key.laser_id;
  h = h * 0x9E3779B97F4A7C15ULL ^ key.width;
  h = h * 0x9E3779B97F4A7C15ULL ^ key.height;
  return std::hash<std::uint64_t>{}(h);
}

PixelMailbox::PixelMailbox() : PixelMailbox(engine::make_channel<bool>(1)) {}

PixelMailbox::PixelMailbox(std::pair<engine::Sender<bool>, engine::Receiver<bool>> wake)
    : state_(std::make_shared<const PixelMailboxState>()),
      wake_tx_(std::move(wake.first)),
      wake_rx_(std::move(wake.second)) {}

bool PixelMailbox::offer(LivePixels image) {
  std::shared_ptr<const PixelMailboxState> current = state_.load(std::memory_order_acquire);
  for (;;) {
    if (current->closed) return false;
    // A stale image never replaces a newer one; an equal sequence is taken.
    if (image.sequence < current->sequence) return true;
    auto next = std::make_shared<const PixelMailboxState>(PixelMailboxState{image.sequence, image, false});
    if (state_.compare_exchange_weak(current, std::move(next), std::memory_order_acq_rel,
                                     std::memory_order_acquire)) {
      break;
    }
  }
  (void)wake_tx_.try_send(true);  // a full or closed wake-up channel is fine
  return true;
}

void PixelMailbox::close() {
  std::shared_ptr<const PixelMailboxState> current = state_.load(std::memory_order_acquire);
  for (;;) {
    if (current->closed) return;
    auto next =
        std::make_shared<const PixelMailboxState>(PixelMailboxState{current->sequence, current->image, true});
    if (state_.compare_exchange_weak(current, std::move(next), std::memory_order_acq_rel,
                                     std::memory_order_acquire)) {
      return;
    }
  }
}

}  // namespace quorvexia::runtime::output
