// The colour calibration of one laser: 8-bit frame colours become 16-bit DAC
// levels through per-channel gamma tables and voltage ranges, on/off for TTL
// lasers. Gamma tables are cached per thread, so building a transform per
// frame conversion costs a short look-up.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/laser_profile/laser_profile.hpp"

namespace quorvexia::engine::pipeline {

// Output fraction (0..1) for each 16-bit input level.
using GammaTable = std::vector<float>;
using SharedGammaTable = std::shared_ptr<const GammaTable>;

inline constexpr std::size_t kGammaTableSize = 65536;
inline constexpr std::size_t kGammaCacheEntries = 4;

// The gamma table of `gamma`: entry 0 is 0, entry 65535 is 1, the rest
// (i / 65535)^gamma (plain i / 65535 for a gamma of exactly 1).
GammaTable build_gamma_table(float gamma);

// The last four gamma tables built on this thread, oldest first; a fifth
// evicts the oldest (first in, first out). Keys compare by bit pattern.
class GammaLutCache {
 public:
  SharedGammaTable resolve(float gamma);
  std::size_t size() const { return entries_.size(); }

  // The calling thread's cache.
  static GammaLutCache& this_thread();

 private:
  struct Entry {
    std::uint32_t key_bits;
    SharedGammaTable table;
  };
  std::vector<Entry> entries_;
};

// One colour as a DAC takes it.
struct DacColor {
  std::uint16_t r = 0;
  std::uint16_t g = 0;
  std::uint16_t b = 0;
  std::uint16_t intensity = 0;
  bool operator==(const DacColor&) const = default;
};

// Packs an 8-bit colour: r in bits 0-7, g in 8-15, b in 16-23.
constexpr std::uint32_t pack_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return std::uint32_t{r} | (std::uint32_t{g} << 8) | (std::uint32_t{b} << 16);
}

class FrameColorTransform {
 public:
  static FrameColorTransform from_profile(const laser_profile::LaserProfile& profile);
  // Gamma 1 in every channel, full ranges, analog.
  static FrameColorTransform identity();

  // The DAC levels of a packed colour scaled by `brightness` (and, on analog
  // lasers, by `gain` after the gamma table); intensity is full when any
  // channel is lit.
  DacColor point(std::uint32_t rgb, float brightness, float gain) const;

  // The part of point() that the gain does not change, per channel: the
  // gamma table's fraction, or the final level where the gain cannot move
  // it (a dark channel, a TTL laser). Emission prepares a colour once for
  // the run of samples that share it and applies each sample's gain.
  // Laid out four wide (the fourth lane fixed at 0) so that apply() works
  // on all channels at once.
  struct Prepared {
    std::array<float, 4> fraction{};
    std::array<std::int32_t, 4> level{};
    std::array<std::int32_t, 4> fixed{-1, -1, -1, -1};  // all bits set where the level is final
  };
  Prepared prepare(std::uint32_t rgb, float brightness) const;
  // point(rgb, brightness, gain) for prepare(rgb, brightness).
  DacColor apply(const Prepared& prepared, float gain) const;
  // Whether point(rgb, brightness, 1) would leave every channel at 0.
  bool is_dark(std::uint32_t rgb, float brightness) const;

  laser_profile::ProfileType profile_type() const { return type_; }

 private:
  struct Channel {
    SharedGammaTable table;
    laser_profile::VoltageRange range;
  };
  void prepare_channel(const Channel& c, std::uint8_t value, float brightness, Prepared& out,
                       std::size_t k) const;

  void set_ranges();

  std::array<Channel, 3> channels_;
  // Per channel (fourth lane 0), the range's minimum and its width.
  std::array<float, 4> range_min_{};
  std::array<float, 4> range_width_{};
  laser_profile::ProfileType type_ = laser_profile::ProfileType::Analog;
};

}  // namespace quorvexia::engine::pipeline
