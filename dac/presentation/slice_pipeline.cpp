#include "dac/presentation/slice_pipeline.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvexia::dac {

namespace {

float drawable(float v) {
  if (!std::isfinite(v)) return 0.0f;
  return std::clamp(v, -1.0f, 1.0f);
}

std::uint64_t blank_points(Duration blank, std::uint32_t pps) { return delay_points(blank.count(), pps); }

}  // namespace

LaserPoint idle_point_for(const IdlePosition& position) {
  if (const auto* park = std::get_if<IdlePark>(&position)) {
    if (std::isfinite(park->x) && std::isfinite(park->y))
      return LaserPoint::blank_at(drawable(park->x), drawable(park->y));
  }
  return LaserPoint::blank_at(0.0f, 0.0f);
}

void clamp_to_field(std::span<LaserPoint> points, const LaserPoint& idle) {
  for (LaserPoint& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      p = idle;
      continue;
    }
    p.x = std::clamp(p.x, -1.0f, 1.0f);
    p.y = std::clamp(p.y, -1.0f, 1.0f);
  }
}

SlicePipeline::SlicePipeline(SlicePipelineSettings settings)
    : engine_(settings.frame_capacity, std::move(settings.transition_fn),
              idle_point_for(settings.idle_position)),
      buffer_(static_cast<std::size_t>(settings.initial_buffer), LaserPoint{}),
      color_delay_(settings.color_delay),
      startup_blank_(settings.startup_blank),
      output_filter_(std::move(settings.output_filter)),
      idle_point_(idle_point_for(settings.idle_position)) {}

void SlicePipeline::reserve_buf(std::uint64_t n) {
  if (buffer_.size() < n) buffer_.resize(static_cast<std::size_t>(n), LaserPoint{});
}

std::span<const LaserPoint> SlicePipeline::produce_chunk(std::uint64_t n, std::uint32_t pps, bool armed) {
  reserve_buf(n);
  const auto d = static_cast<std::size_t>(n);
  if (d == 0) {
    discard_cached();
    return {};
  }
  engine_.fill_stream(std::span(buffer_).first(d), pps);
  return finish(d, pps, armed, false);
}

std::span<const LaserPoint> SlicePipeline::produce_frame(std::uint32_t pps, bool armed) {
  const std::span<const LaserPoint> frame = engine_.compose_frame(pps);
  if (frame.empty()) {
    discard_cached();
    return {};
  }
  reserve_buf(frame.size());
  std::copy(frame.begin(), frame.end(), buffer_.begin());
  return finish(frame.size(), pps, armed, true);
}

std::span<const LaserPoint> SlicePipeline::finish(std::size_t d, std::uint32_t pps, bool armed,
                                                  bool is_frame) {
  const std::span<LaserPoint> out = std::span(buffer_).first(d);
  if (armed && startup_blank_remaining_ > 0) {
    const auto blank = static_cast<std::size_t>(std::min<std::uint64_t>(startup_blank_remaining_, d));
    for (std::size_t i = 0; i < blank; ++i) out[i] = LaserPoint::blank_at(out[i].x, out[i].y);
    startup_blank_remaining_ -= blank;
  } else if (!armed) {
    std::fill(out.begin(), out.end(), idle_point_);
  }
  color_delay_line_.resize(static_cast<std::size_t>(delay_points(color_delay_.count(), pps)));
  color_delay_line_.apply(out);
  // Before the first frame arrives the stream is idle points only and the
  // filter is left alone; a frame-swap device gets no frame then at all.
  if (output_filter_ && (is_frame || engine_.has_current())) {
    output_filter_->filter(out, OutputFilterContext{pps, is_frame, is_frame});
  }
  // Last, whatever the filter did or whether one is installed: nothing a
  // frame, a transition or a filter computed may steer the scanners off the
  // field or with a not-a-number.
  clamp_to_field(out, idle_point_);
  cached_len_ = d;
  has_cached_ = true;
  return out;
}

std::optional<std::span<const LaserPoint>> SlicePipeline::cached_slice() const {
  if (!has_cached_) return std::nullopt;
  return std::span<const LaserPoint>(buffer_).first(cached_len_);
}

void SlicePipeline::commit_written(std::uint64_t, bool) { discard_cached(); }

void SlicePipeline::discard_cached() {
  has_cached_ = false;
  cached_len_ = 0;
}

void SlicePipeline::submit_frame(SharedLaserPoints frame) {
  last_frame_ = frame;
  engine_.submit(std::move(frame));
}

void SlicePipeline::arm_startup_blank(std::uint32_t pps) {
  startup_blank_remaining_ = blank_points(startup_blank_, pps);
}

void SlicePipeline::on_disarm() { color_delay_line_.blacken(); }

void SlicePipeline::reset_output_filter(FilterResetReason reason) {
  if (output_filter_) output_filter_->reset(reason);
}

void SlicePipeline::set_frame_capacity(std::optional<std::uint64_t> capacity) {
  engine_.set_frame_capacity(capacity);
}

void SlicePipeline::on_reconnect(const DacInfo&) {
  // The replacement device continues with the last submitted frame, from
  // its first point, without waiting for the show to send another.
  engine_.restart(last_frame_);
  discard_cached();
  color_delay_line_.blacken();
  reset_output_filter(FilterResetReason::Reconnect);
}

}  // namespace quorvexia::dac
