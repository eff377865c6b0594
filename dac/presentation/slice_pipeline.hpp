// SlicePipeline: the content source of every frame session. Frames arrive
// through submit_frame; the presentation engine picks the next points and
// the pipeline finishes them: startup blanking after arming, blanking while
// disarmed, the colour delay, the output filter, and last a clamp that lets
// no non-finite or out-of-range position reach a driver.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "dac/presentation/color_delay.hpp"
#include "dac/presentation/content_source.hpp"
#include "dac/presentation/engine.hpp"

namespace quorvexia::dac {

// Where blank points sit while disarmed or without content.
struct IdleCentre {
  friend bool operator==(const IdleCentre&, const IdleCentre&) = default;
};
struct IdlePark {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const IdlePark&, const IdlePark&) = default;
};
using IdlePosition = std::variant<IdleCentre, IdlePark>;

// The blank point a session idles at. A position that could not be drawn
// (not a number) counts as the centre; one outside the field is held at its edge.
LaserPoint idle_point_for(const IdlePosition& position);

// Makes every point drawable: a point with a non-finite coordinate becomes
// `idle` (blank); x and y are held within -1 .. 1.
void clamp_to_field(std::span<LaserPoint> points, const LaserPoint& idle);

struct SlicePipelineSettings {
  std::optional<std::uint64_t> frame_capacity;  // frame-swap devices only
  TransitionFn transition_fn;
  IdlePosition idle_position;
  std::uint64_t initial_buffer = 0;  // blank points the output buffer starts with
  Duration color_delay{};
  Duration startup_blank{};
  std::unique_ptr<OutputFilter> output_filter;
};

class SlicePipeline final : public FifoContentSource, public FrameContentSource {
 public:
  explicit SlicePipeline(SlicePipelineSettings settings);

  std::span<const LaserPoint> produce_chunk(std::uint64_t n, std::uint32_t pps, bool armed) override;
  std::span<const LaserPoint> produce_frame(std::uint32_t pps, bool armed) override;
  std::optional<std::span<const LaserPoint>> cached_slice() const override;
  void commit_written(std::uint64_t count, bool armed) override;
  void discard_cached() override;
  void reserve_buf(std::uint64_t n) override;
  void on_reconnect(const DacInfo& info) override;
  bool is_ended() const override { return false; }
  void submit_frame(SharedLaserPoints frame) override;
  void arm_startup_blank(std::uint32_t pps) override;
  void on_disarm() override;
  void reset_output_filter(FilterResetReason reason) override;
  void set_color_delay(Duration delay) override { color_delay_ = delay; }
  void set_frame_capacity(std::optional<std::uint64_t> capacity) override;

  std::uint64_t startup_blank_remaining() const { return startup_blank_remaining_; }

 private:
  // Blanking, colour delay, filter, clamp and caching of buffer_[0..d].
  std::span<const LaserPoint> finish(std::size_t d, std::uint32_t pps, bool armed, bool is_frame);

  PresentationEngine engine_;
  ColorDelayLine color_delay_line_;
  std::vector<LaserPoint> buffer_;
  Duration color_delay_;
  Duration startup_blank_;
  std::unique_ptr<OutputFilter> output_filter_;
  std::uint64_t startup_blank_remaining_ = 0;
  std::size_t cached_len_ = 0;
  SharedLaserPoints last_frame_;
  LaserPoint idle_point_;
  bool has_cached_ = false;
};

}  // namespace quorvexia::dac
