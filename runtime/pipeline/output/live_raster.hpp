// The live raster (NDI video) side of the output stage: the key of one live
// raster session, the images handed to the NDI senders through their one-slot
// mailboxes, and the narrow views of the raster broker, the NDI sender pool
// and the PONK sender pool that the show thread drives. The real broker and
// senders live with the video and laser-stream I/O; tests hand in fakes.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame/frame.hpp"
#include "engine/laser/raster/raster_output_style.hpp"
#include "engine/util/channel.hpp"
#include "engine/vectorizer/simplify.hpp"

namespace quorvexia::runtime::output {

// One live raster session: laser, NDI size and raster style; two keys are
// equal when their styles are equal after normalisation.
struct LiveRasterKey {
  std::uint32_t laser_id = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  engine::laser::RasterOutputStyle style;

  friend bool operator==(const LiveRasterKey& a, const LiveRasterKey& b);
};

struct LiveRasterKeyHash {
  std::size_t operator()(const LiveRasterKey& key) const noexcept;
};

// Where a live image came from: the rasterizer, or the cached black image.
enum class LiveImageSource : std::uint8_t { Rasterized = 0, Black = 1 };

// One RGBA image (4 bytes per pixel, rows top to bottom). The sequence orders
// images of one laser: session id × 2^32 + the low 32 bits of its epoch.
struct LivePixels {
  std::shared_ptr<const std::vector<std::uint8_t>> pixels;
  std::uint64_t sequence = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

inline std::uint64_t live_sequence(std::uint64_t session_id, std::uint64_t epoch) {
  return (session_id << 32) | (epoch & 0xffff'ffffULL);
}

// What an NDI sender worker's mailbox holds; replaced whole, never edited.
struct PixelMailboxState {
  std::uint64_t sequence = 0;
  LivePixels image;
  bool closed = false;
};

// The one-slot mailbox of an NDI sender worker: the show thread installs the
// newest image with a compare-and-swap and wakes the worker; the worker reads
// it whenever it likes and marks it closed when it stops.
class PixelMailbox {
 public:
  PixelMailbox();

  std::shared_ptr<const PixelMailboxState> load() const { return state_.load(std::memory_order_acquire); }
  // Installs `image` unless the held one is newer or the mailbox is closed;
  // false when closed.
  bool offer(LivePixels image);
  void close();
  // The worker's end of the wake-up signal.
  engine::Receiver<bool>& wakeups() { return wake_rx_; }

 private:
  explicit PixelMailbox(std::pair<engine::Sender<bool>, engine::Receiver<bool>> wake);

  std::atomic<std::shared_ptr<const PixelMailboxState>> state_;
  engine::Sender<bool> wake_tx_;
  engine::Receiver<bool> wake_rx_;
};

// The NDI senders, one per laser whose NDI output is on.
class NdiSenders {
 public:
  virtual ~NdiSenders() = default;
  // Creates, recreates or removes the laser's sender.
  virtual void update_laser(std::uint32_t laser_id, std::string_view name, bool enabled, std::uint32_t width,
                            std::uint32_t height, std::uint32_t fps) = 0;
  // Stops the senders of lasers not in the list.
  virtual void cleanup(std::span<const std::uint32_t> laser_ids) = 0;
  // The laser's mailbox, or null when it has no sender.
  virtual PixelMailbox* mailbox(std::uint32_t laser_id) = 0;
  // Removes and stops the laser's sender (its worker closed the mailbox).
  virtual void remove(std::uint32_t laser_id) = 0;
};

// The raster broker as the live output uses it: sessions per key shared by
// users, the newest point frame of each, and the finished images.
class LiveRasterBroker {
 public:
  virtual ~LiveRasterBroker() = default;
  // Every live and recording session starts over; the generation moves.
  virtual void invalidate_all() = 0;
  virtual std::uint64_t generation() const = 0;
  // Takes the rasterizer's finished jobs.
  virtual void poll() = 0;
  // Creates the key's session when missing and adds one user.
  virtual void acquire(const LiveRasterKey& key) = 0;
  // One user less; the last one removes the session and its queued jobs.
  virtual void release(const LiveRasterKey& key) = 0;
  // Queued jobs removed, epoch advanced, frames and flags dropped.
  virtual void reset_session(const LiveRasterKey& key) = 0;
  // The session's image sequence, when the key has a session.
  virtual std::optional<std::uint64_t> session_sequence(const LiveRasterKey& key) const = 0;
  // Stores the frame as the session's latest (an unrendered one is replaced),
  // queues the session unless busy or queued, and schedules; the
  // rasterizer's error text when scheduling failed.
  virtual std::expected<void, std::string> submit(const LiveRasterKey& key,
                                                  engine::vectorizer::PointFrame frame) = 0;
  virtual void handle_disconnect() = 0;
  // True once when the session's last job failed.
  virtual bool take_needs_black(const LiveRasterKey& key) = 0;
  virtual std::optional<LivePixels> take_completed(const LiveRasterKey& key) = 0;
};

// The PONK laser-stream senders, one per laser whose PONK output is on.
class PonkSenders {
 public:
  virtual ~PonkSenders() = default;
  virtual void update_laser(std::uint32_t laser_id, std::string_view name, bool enabled) = 0;
  // Never blocks.
  virtual void send_frame(std::uint32_t laser_id, engine::PathFrame paths) = 0;
  virtual void cleanup(std::span<const std::uint32_t> laser_ids) = 0;
};

}  // namespace quorvexia::runtime::output
