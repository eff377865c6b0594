#include "engine/pipeline/output/conversion/color_transform.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/util/numeric.hpp"

namespace quorvexia::engine::pipeline {

using laser_profile::ProfileType;

namespace {

std::uint16_t to_level(float fraction) { return rounded_u16(fraction * 65535.0f); }

}  // namespace

GammaTable build_gamma_table(float gamma) {
  GammaTable table(kGammaTableSize);
  table.front() = 0.0f;
  table.back() = 1.0f;
  for (std::size_t i = 1; i + 1 < kGammaTableSize; ++i) {
    const float x = static_cast<float>(i) / 65535.0f;
    table[i] = gamma == 1.0f ? x : std::pow(x, gamma);
  }
  return table;
}

SharedGammaTable GammaLutCache::resolve(float gamma) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(gamma);
  for (const Entry& e : entries_) {
    if (e.key_bits == bits) return e.table;
  }
  auto table = std::make_shared<const GammaTable>(build_gamma_table(gamma));
  if (entries_.size() >= kGammaCacheEntries) entries_.erase(entries_.begin());
  entries_.push_back(Entry{bits, table});
  return table;
}

GammaLutCache& GammaLutCache::this_thread() {
  thread_local GammaLutCache cache;
  return cache;
}

FrameColorTransform FrameColorTransform::from_profile(const laser_profile::LaserProfile& p) {
  GammaLutCache& cache = GammaLutCache::this_thread();
  FrameColorTransform t;
  t.channels_[0] = Channel{cache.resolve(p.red_gamma), p.red_voltage};
  t.channels_[1] = Channel{cache.resolve(p.green_gamma), p.green_voltage};
  t.channels_[2] = Channel{cache.resolve(p.blue_gamma), p.blue_voltage};
  t.type_ = p.profile_type;
  t.set_ranges();
  return t;
}

FrameColorTransform FrameColorTransform::identity() {
  SharedGammaTable linear = GammaLutCache::this_thread().resolve(1.0f);
  FrameColorTransform t;
  for (Channel& c : t.channels_) c = Channel{linear, laser_profile::VoltageRange{0.0f, 1.0f}};
  t.type_ = ProfileType::Analog;
  t.set_ranges();
  return t;
}

void FrameColorTransform::set_ranges() {
  for (std::size_t k = 0; k < 3; ++k) {
    range_min_[k] = channels_[k].range.min;
    range_width_[k] = channels_[k].range.max - channels_[k].range.min;
  }
}

void FrameColorTransform::prepare_channel(const Channel& c, std::uint8_t value, float brightness,
                                          Prepared& out, std::size_t k) const {
  const float scaled = static_cast<float>(value) * 257.0f * brightness;
  out.fixed[k] = -1;
  if (type_ == ProfileType::Ttl) {
    // On from half scale, judged before any rounding.
    out.level[k] = scaled / 65535.0f >= 0.5f ? to_level(c.range.max) : 0;
    return;
  }
  const std::uint16_t level = rounded_u16(scaled);
  // A dark channel stays dark: the range minimum does not lift it.
  if (level == 0) {
    out.level[k] = 0;
    return;
  }
  out.fixed[k] = 0;
  out.fraction[k] = (*c.table)[level];
}

FrameColorTransform::Prepared FrameColorTransform::prepare(std::uint32_t rgb, float brightness) const {
  Prepared p;
  for (std::size_t k = 0; k < 3; ++k)
    prepare_channel(channels_[k], static_cast<std::uint8_t>(rgb >> (8 * k)), brightness, p, k);
  return p;
}

DacColor FrameColorTransform::apply(const Prepared& prepared, float gain) const {
  // Per channel, what the scalar steps give: the fraction times the gain
  // held to 0..1 (NaN to 0), placed in the range and rounded to a level
  // exactly as rounded_u16 rounds (half away from zero, held to
  // 0..65535); a fixed channel keeps its level. The same IEEE operations in
  // the same order, four lanes at a time.
  using V4 = float __attribute__((vector_size(16)));
  using V4i = std::int32_t __attribute__((vector_size(16)));
  V4 fraction, low, width;
  V4i level, fixed;
  std::memcpy(&fraction, prepared.fraction.data(), sizeof fraction);
  std::memcpy(&level, prepared.level.data(), sizeof level);
  std::memcpy(&fixed, prepared.fixed.data(), sizeof fixed);
  std::memcpy(&low, range_min_.data(), sizeof low);
  std::memcpy(&width, range_width_.data(), sizeof width);
  const V4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
  const V4 one = {1.0f, 1.0f, 1.0f, 1.0f};
  const V4 half = {0.5f, 0.5f, 0.5f, 0.5f};
  V4 v = fraction * gain;
  v = v > zero ? (one < v ? one : v) : zero;
  const V4 x = (low + width * v) * 65535.0f;
  const V4i whole = __builtin_convertvector(x, V4i);
  const V4i up = (x - __builtin_convertvector(whole, V4)) >= half;  // -1 where the fraction rounds up
  V4i rounded = whole - up;
  const V4i top = {65535, 65535, 65535, 65535};
  const V4i none = {0, 0, 0, 0};
  rounded = x >= 65534.5f ? top : rounded;
  rounded = x >= half ? rounded : none;
  const V4i out_levels = fixed ? level : rounded;
  DacColor out;
  out.r = static_cast<std::uint16_t>(out_levels[0]);
  out.g = static_cast<std::uint16_t>(out_levels[1]);
  out.b = static_cast<std::uint16_t>(out_levels[2]);
  out.intensity = (out.r | out.g | out.b) != 0 ? 65535 : 0;
  return out;
}

DacColor FrameColorTransform::point(std::uint32_t rgb, float brightness, float gain) const {
  // One colour at a time is worked out channel by channel: the prepared
  // record was only just written, and reading it back four lanes wide
  // would wait on those writes.
  const Prepared prepared = prepare(rgb, brightness);
  std::uint16_t levels[3];
  for (std::size_t k = 0; k < 3; ++k) {
    if (prepared.fixed[k]) {
      levels[k] = static_cast<std::uint16_t>(prepared.level[k]);
      continue;
    }
    float v = prepared.fraction[k] * gain;
    v = v > 0.0f ? std::min(v, 1.0f) : 0.0f;
    levels[k] = to_level(range_min_[k] + range_width_[k] * v);
  }
  DacColor out;
  out.r = levels[0];
  out.g = levels[1];
  out.b = levels[2];
  out.intensity = (out.r | out.g | out.b) != 0 ? 65535 : 0;
  return out;
}

bool FrameColorTransform::is_dark(std::uint32_t rgb, float brightness) const {
  const DacColor c = point(rgb, brightness, 1.0f);
  return c.intensity == 0;
}

}  // namespace quorvexia::engine::pipeline
