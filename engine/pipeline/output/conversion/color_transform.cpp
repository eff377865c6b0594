#include "engine/pipeline/output/conversion/color_transform.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/util/numeric.hpp"

namespace quorvexia::engine::pipeline {

using laser_profile::ProfileType;

namespace {

std::uint16_t to_level(float fraction) {
  return saturating_cast<std::uint16_t>(round_half_away(fraction * 65535.0f));
}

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
  return t;
}

FrameColorTransform FrameColorTransform::identity() {
  SharedGammaTable linear = GammaLutCache::this_thread().resolve(1.0f);
  FrameColorTransform t;
  for (Channel& c : t.channels_) c = Channel{linear, laser_profile::VoltageRange{0.0f, 1.0f}};
  t.type_ = ProfileType::Analog;
  return t;
}

std::uint16_t FrameColorTransform::channel(const Channel& c, std::uint8_t value, float brightness,
                                           float gain) const {
  const float scaled = static_cast<float>(value) * 257.0f * brightness;
  if (type_ == ProfileType::Ttl) {
    // On from half scale, judged before any rounding.
    return scaled / 65535.0f >= 0.5f ? to_level(c.range.max) : 0;
  }
  const std::uint16_t level = saturating_cast<std::uint16_t>(round_half_away(scaled));
  // A dark channel stays dark: the range minimum does not lift it.
  if (level == 0) return 0;
  float v = (*c.table)[level] * gain;
  v = v > 0.0f ? std::min(v, 1.0f) : 0.0f;
  return to_level(c.range.min + (c.range.max - c.range.min) * v);
}

DacColor FrameColorTransform::point(std::uint32_t rgb, float brightness, float gain) const {
  DacColor out;
  out.r = channel(channels_[0], static_cast<std::uint8_t>(rgb), brightness, gain);
  out.g = channel(channels_[1], static_cast<std::uint8_t>(rgb >> 8), brightness, gain);
  out.b = channel(channels_[2], static_cast<std::uint8_t>(rgb >> 16), brightness, gain);
  out.intensity = (out.r | out.g | out.b) != 0 ? 65535 : 0;
  return out;
}

bool FrameColorTransform::is_dark(std::uint32_t rgb, float brightness) const {
  return channel(channels_[0], static_cast<std::uint8_t>(rgb), brightness, 1.0f) == 0 &&
         channel(channels_[1], static_cast<std::uint8_t>(rgb >> 8), brightness, 1.0f) == 0 &&
         channel(channels_[2], static_cast<std::uint8_t>(rgb >> 16), brightness, 1.0f) == 0;
}

}  // namespace quorvexia::engine::pipeline
