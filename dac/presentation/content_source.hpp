// Where an output-model adapter gets the points it writes: FifoContentSource
// hands out chunks of a continuous stream, FrameContentSource whole frames.
// Both keep what they produced cached until the adapter reports it written,
// so a refused write is repeated unchanged. Also the OutputFilter interface
// run on every produced chunk or frame. Scheduler thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <variant>

#include "dac/device/capabilities.hpp"
#include "dac/device/error.hpp"
#include "dac/time/clock.hpp"
#include "engine/laser/laser_point.hpp"

namespace quorvexia::dac {

using engine::LaserPoint;
using engine::SharedLaserPoints;

enum class FilterResetReason : std::uint8_t { SessionStart, Reconnect, Arm, Disarm };

struct OutputFilterContext {
  std::uint32_t pps = 0;
  bool is_frame = false;  // a whole frame for a frame-swap device
  bool loops = false;     // the device repeats the points until the next frame
};

// The per-session point filter (the runtime's safety filter).
class OutputFilter {
 public:
  virtual ~OutputFilter() = default;
  // Forget all state.
  virtual void reset(FilterResetReason reason) = 0;
  // Rewrites the points in place, keeping their number.
  virtual void filter(std::span<LaserPoint> points, const OutputFilterContext& context) = 0;
};

// What both kinds of content source do.
class ContentSource {
 public:
  virtual ~ContentSource() = default;
  // The produced points while they wait to be written, else none.
  virtual std::optional<std::span<const LaserPoint>> cached_slice() const = 0;
  virtual void commit_written(std::uint64_t count, bool armed) = 0;
  virtual void discard_cached() = 0;
  // The driver was replaced.
  virtual void on_reconnect(const DacInfo& info) = 0;
  virtual void submit_frame(SharedLaserPoints frame) = 0;
  // Blank the output for the startup time at this rate from now on.
  virtual void arm_startup_blank(std::uint32_t pps) = 0;
  virtual void on_disarm() = 0;
  virtual void reset_output_filter(FilterResetReason reason) = 0;
  virtual void set_color_delay(Duration delay) = 0;
};

class FifoContentSource : public virtual ContentSource {
 public:
  // The next n points, finished and cached.
  virtual std::span<const LaserPoint> produce_chunk(std::uint64_t n, std::uint32_t pps, bool armed) = 0;
  virtual void reserve_buf(std::uint64_t n) = 0;
  // Whether the stream has ended (sources of a finite stream).
  virtual bool is_ended() const = 0;
  // The error that ended the stream, if any.
  virtual std::optional<Error> take_stop_error() { return std::nullopt; }
};

class FrameContentSource : public virtual ContentSource {
 public:
  // The finished frame to write now, cached.
  virtual std::span<const LaserPoint> produce_frame(std::uint32_t pps, bool armed) = 0;
  virtual void set_frame_capacity(std::optional<std::uint64_t> capacity) = 0;
};

// The content source as the scheduler holds it: Fifo for every model but
// UsbFrameSwap, Frame for UsbFrameSwap.
class SourceOwned {
 public:
  static SourceOwned fifo(std::unique_ptr<FifoContentSource> source) {
    return SourceOwned(std::move(source));
  }
  static SourceOwned frame(std::unique_ptr<FrameContentSource> source) {
    return SourceOwned(std::move(source));
  }

  bool is_fifo() const { return source_.index() == 0; }
  // "FIFO" or "frame".
  const char* label() const { return is_fifo() ? "FIFO" : "frame"; }
  FifoContentSource* as_fifo() { return is_fifo() ? std::get<0>(source_).get() : nullptr; }
  FrameContentSource* as_frame() { return is_fifo() ? nullptr : std::get<1>(source_).get(); }
  ContentSource& common() {
    return is_fifo() ? static_cast<ContentSource&>(*std::get<0>(source_)) : *std::get<1>(source_);
  }

 private:
  using Variant = std::variant<std::unique_ptr<FifoContentSource>, std::unique_ptr<FrameContentSource>>;
  explicit SourceOwned(Variant source) : source_(std::move(source)) {}
  Variant source_;
};

}  // namespace quorvexia::dac
