// Colours as the toolkit keeps them: 8-bit RGBA with the colour channels
// already multiplied by alpha, so blending and fading a colour is one
// multiplication per channel. The renderer blends straight alpha, so a
// colour is unmultiplied once, when it is handed to a draw list.
#pragma once

#include <cstdint>

namespace quorvexia::app::ui::toolkit {

struct Color32 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;

  static constexpr Color32 transparent() { return {}; }
  static constexpr Color32 opaque(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b, 255}; }
  // A straight-alpha colour: each channel becomes c·a/255, rounded to nearest.
  static constexpr Color32 from_unmultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return {premultiply(r, a), premultiply(g, a), premultiply(b, a), a};
  }
  static constexpr Color32 gray(std::uint8_t v) { return opaque(v, v, v); }

  // The colour faded by `factor` (0 transparent, 1 unchanged).
  Color32 multiply_alpha(float factor) const;
  // The straight-alpha channels, rounded to nearest.
  void to_unmultiplied(std::uint8_t out[4]) const;
  // The packed straight-alpha colour the draw lists take (R in the low byte).
  std::uint32_t to_imu32() const;

  friend constexpr bool operator==(Color32, Color32) = default;

 private:
  static constexpr std::uint8_t premultiply(std::uint8_t c, std::uint8_t a) {
    return static_cast<std::uint8_t>((static_cast<unsigned>(c) * a + 127u) / 255u);
  }
};

}  // namespace quorvexia::app::ui::toolkit
