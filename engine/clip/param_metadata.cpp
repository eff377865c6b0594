#include "engine/clip/param_metadata.hpp"

#include <array>
#include <cmath>

namespace quorvexia::engine::clip {

namespace {

// The mask rotation is stored in radians: its range is ±π as a 32-bit float,
// and its display multiplier is 180 over that π computed in 32 bits, so the
// end of the range shows as exactly 180°.
constexpr float kPi32 = 3.14159265358979323846f;
constexpr float kMaskRotationMultiplier = 180.0f / kPi32;

constexpr ParameterMetadata row(float default_value, float min, float max, float step, float multiplier,
                                float graph_scale, std::uint8_t decimals, bool wraps,
                                std::optional<std::string_view> suffix,
                                std::optional<std::string_view> help) {
  return ParameterMetadata{default_value, min,      max,   step,   multiplier,
                           graph_scale,   decimals, wraps, suffix, help};
}

// clang-format off
constexpr std::array<ParameterMetadata, kParameterTypeCount> kTable = {
    /* 0 OscCycles */ row(1.0f, 0.0f, 32.0f, 0.1f, 1.0f, 1.0f, 2, false, std::nullopt, "Number of full waveform cycles across the frame."),
    /* 1 OscLevel */ row(1.0f, 0.0f, 1.0f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, "Output amplitude multiplier."),
    /* 2 OscPhase */ row(0.0f, 0.0f, 360.0f, 1.0f, 1.0f, 360.0f, 0, true, "°", "Shifts the waveform's start position."),
    /* 3 OscExponent */ row(0.0f, -1.0f, 1.0f, 0.01f, 100.0f, 1.0f, 0, false, std::nullopt, "Reshapes the waveform curve: positive values sharpen peaks, negative values flatten them."),
    /* 4 OscPulseWidth */ row(0.5f, 0.0f, 1.0f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, "Duty cycle of the square wave: how much of each cycle is high."),
    /* 5 PhasorOffset */ row(0.0f, 0.0f, 1.0f, 0.005f, 1.0f, 1.0f, 3, true, std::nullopt, "Shifts the starting point of the phase."),
    /* 6 PhasorSpeedHz */ row(0.0f, -20.0f, 20.0f, 0.01f, 1.0f, 1.0f, 2, false, " Hz", "How fast the phase advances, in cycles per second."),
    /* 7 PhasorSpread */ row(0.0f, 0.0f, 1.0f, 0.005f, 100.0f, 1.0f, 2, false, std::nullopt, "Offsets the phase per laser, creating chase patterns across multiple outputs"),
    /* 8 PhasorBpmSync */ row(0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0, false, std::nullopt, std::nullopt),
    /* 9 ColorHue */ row(0.0f, 0.0f, 360.0f, 1.0f, 1.0f, 360.0f, 0, true, "°", std::nullopt),
    /* 10 ColorSaturation */ row(1.0f, 0.0f, 1.0f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, std::nullopt),
    /* 11 ColorLightness */ row(0.5f, 0.0f, 1.0f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, std::nullopt),
    /* 12 ColorLevel */ row(1.0f, 0.0f, 1.0f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, std::nullopt),
    /* 13 ColorOverride */ row(0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0, false, std::nullopt, std::nullopt),
    /* 14 ScaleX */ row(1.0f, 0.0f, 2.0f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, std::nullopt),
    /* 15 ScaleY */ row(1.0f, 0.0f, 2.0f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, std::nullopt),
    /* 16 ShiftX */ row(0.0f, -1.0f, 1.0f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, std::nullopt),
    /* 17 ShiftY */ row(0.0f, -1.0f, 1.0f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, std::nullopt),
    /* 18 Rotation */ row(0.0f, -180.0f, 180.0f, 1.0f, 1.0f, 180.0f, 0, true, "°", std::nullopt),
    /* 19 EnvelopeHit */ row(0.0f, 0.0f, 1.0f, 0.01f, 1.0f, 1.0f, 2, false, std::nullopt, std::nullopt),
    /* 20 EnvelopeDuration */ row(1.0f, 0.01f, 10.0f, 0.01f, 1.0f, 1.0f, 2, false, " s", "How long the envelope takes to play once triggered, in seconds."),
    /* 21 DotterCount */ row(20.0f, 1.0f, 200.0f, 1.0f, 1.0f, 1.0f, 0, false, std::nullopt, "Total number of dots."),
    /* 22 DotterPhase */ row(0.0f, 0.0f, 360.0f, 1.0f, 1.0f, 360.0f, 0, true, "°", "Shifts the dots along the path."),
    /* 23 DotterPathMix */ row(0.0f, 0.0f, 1.0f, 0.01f, 1.0f, 1.0f, 2, false, std::nullopt, "Blends the original path back in, dimmed, underneath the dots."),
    /* 24 DotterRepeat */ row(1.0f, 1.0f, 50.0f, 0.5f, 1.0f, 1.0f, 0, false, std::nullopt, std::nullopt),
    /* 25 DotterCornerThreshold */ row(30.0f, 5.0f, 170.0f, 1.0f, 1.0f, 1.0f, 0, false, "°", "Minimum change in direction for a corner dot. Lower values detect gentler bends."),
    /* 26 DotterOffsetSpeed */ row(0.0f, -10.0f, 10.0f, 0.01f, 1.0f, 1.0f, 2, false, std::nullopt, std::nullopt),
    /* 27 DotterEnabled */ row(0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0, false, std::nullopt, std::nullopt),
    /* 28 DotterCornerMode */ row(0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0, false, std::nullopt, "Places a dot on every detected corner and spreads the remaining dots between them."),
    /* 29 DotterDotColorInherit */ row(1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0, false, std::nullopt, "When on, dots keep the path's color. When off, they use the Color setting."),
    /* 30 DuplicatorAmount */ row(1.0f, 1.0f, 20.0f, 0.1f, 1.0f, 1.0f, 0, false, std::nullopt, "Number of copies, including the original."),
    /* 31 DuplicatorRotation */ row(360.0f, -720.0f, 720.0f, 1.0f, 1.0f, 720.0f, 0, false, "°", "Total rotation spread across all copies."),
    /* 32 DuplicatorScale */ row(1.0f, 0.0f, 2.0f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, "Each copy is scaled by this amount relative to the previous one."),
    /* 33 DuplicatorShiftX */ row(0.0f, -1.0f, 1.0f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, "Horizontal offset added per copy."),
    /* 34 DuplicatorShiftY */ row(0.0f, -1.0f, 1.0f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, "Vertical offset added per copy."),
    /* 35 CameraTranslateX */ row(0.0f, -2.5f, 2.5f, 0.001f, 1.0f, 2.5f, 2, false, std::nullopt, "Camera horizontal offset."),
    /* 36 CameraTranslateY */ row(0.0f, -2.5f, 2.5f, 0.001f, 1.0f, 2.5f, 2, false, std::nullopt, "Camera vertical offset."),
    /* 37 CameraTranslateZ */ row(0.0f, -2.5f, 2.5f, 0.001f, 1.0f, 2.5f, 2, false, std::nullopt, "Camera depth offset."),
    /* 38 CameraPan */ row(0.0f, -180.0f, 180.0f, 1.0f, 1.0f, 180.0f, 0, true, "°", "Horizontal camera rotation."),
    /* 39 CameraTilt */ row(0.0f, -180.0f, 180.0f, 1.0f, 1.0f, 180.0f, 0, true, "°", "Vertical camera rotation."),
    /* 40 CameraRoll */ row(0.0f, -180.0f, 180.0f, 1.0f, 1.0f, 180.0f, 0, true, "°", "Camera rotation around the view axis."),
    /* 41 IldaSpeed */ row(1.0f, -5.0f, 5.0f, 0.01f, 1.0f, 1.0f, 2, false, std::nullopt, "Playback speed multiplier. Negative values play backwards; 0 holds the current frame."),
    /* 42 ShapeSize */ row(1.0f, 0.0f, 1.0f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, std::nullopt),
    /* 43 ShapeScaleX */ row(0.5f, 0.0f, 1.0f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, std::nullopt),
    /* 44 ShapeScaleY */ row(0.5f, 0.0f, 1.0f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, std::nullopt),
    /* 45 ShapeCycles */ row(2.0f, 0.0f, 10.0f, 0.01f, 1.0f, 1.0f, 2, false, std::nullopt, std::nullopt),
    /* 46 ShapeWaveShape */ row(0.0f, 0.0f, 1.0f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, std::nullopt),
    /* 47 ShapePhase */ row(0.0f, 0.0f, 360.0f, 1.0f, 1.0f, 360.0f, 0, true, "°", std::nullopt),
    /* 48 ShapeSpeed */ row(0.0f, -200.0f, 200.0f, 0.01f, 1.0f, 1.0f, 2, false, " Hz", "How fast the shape's phase advances, in cycles per second."),
    /* 49 ShapeSides */ row(6.0f, 3.0f, 12.0f, 0.1f, 1.0f, 1.0f, 0, false, std::nullopt, std::nullopt),
    /* 50 ShapePoints */ row(5.0f, 3.0f, 12.0f, 0.1f, 1.0f, 1.0f, 0, false, std::nullopt, std::nullopt),
    /* 51 ShapeDepth */ row(0.5f, 0.0f, 1.0f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, std::nullopt),
    /* 52 Shape3DDepth */ row(0.5f, 0.0f, 1.0f, 0.01f, 100.0f, 1.0f, 1, false, std::nullopt, std::nullopt),
    /* 53 ShapeSegments */ row(8.0f, 4.0f, 24.0f, 1.0f, 1.0f, 1.0f, 0, false, std::nullopt, std::nullopt),
    /* 54 ShapeRoseN */ row(5.0f, 1.0f, 12.0f, 0.1f, 1.0f, 1.0f, 0, false, std::nullopt, std::nullopt),
    /* 55 ShapeRoseD */ row(1.0f, 1.0f, 8.0f, 0.1f, 1.0f, 1.0f, 0, false, std::nullopt, std::nullopt),
    /* 56 ShapeSpiralTurns */ row(3.0f, 0.0f, 64.0f, 0.1f, 1.0f, 1.0f, 1, false, std::nullopt, std::nullopt),
    /* 57 ShapeSpiralExponent */ row(1.0f, 0.25f, 2.0f, 0.01f, 1.0f, 1.0f, 2, false, std::nullopt, std::nullopt),
    /* 58 ShapeSquareCornerRadius */ row(0.0f, 0.0f, 0.5f, 0.01f, 100.0f, 1.0f, 0, false, std::nullopt, std::nullopt),
    /* 59 ShapeAngle */ row(0.0f, 0.0f, 360.0f, 1.0f, 1.0f, 360.0f, 0, true, "°", "Rotation of the line around its pivot."),
    /* 60 ShapeBarLevel */ row(0.0f, 0.0f, 1.0f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, std::nullopt),
    /* 61 ShapeBarCount */ row(12.0f, 3.0f, 64.0f, 1.0f, 1.0f, 1.0f, 0, false, std::nullopt, std::nullopt),
    /* 62 ShapeNotchDepth */ row(0.03f, 0.0f, 0.5f, 0.01f, 100.0f, 1.0f, 0, false, std::nullopt, std::nullopt),
    /* 63 ShapeInnerRadius */ row(0.35f, 0.2f, 0.95f, 0.01f, 100.0f, 1.0f, 0, false, std::nullopt, std::nullopt),
    /* 64 ShapeMirror */ row(0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0, false, std::nullopt, std::nullopt),
    /* 65 ShapeCircular */ row(0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0, false, std::nullopt, std::nullopt),
    /* 66 TextScaleX */ row(0.5f, 0.0f, 1.0f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, std::nullopt),
    /* 67 TextScaleY */ row(0.5f, 0.0f, 1.0f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, std::nullopt),
    /* 68 TextLetterSpacing */ row(1.0f, -0.5f, 2.0f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, "Letter spacing. 100% is the font's default; lower tightens, higher widens."),
    /* 69 TextTrim */ row(0.0f, -1.0f, 1.0f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, "Reveals the text along its path. Animate from -100% to 100% for a typewriter effect."),
    /* 70 NoiseDetail */ row(0.5f, 0.0f, 1.0f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, "Spatial frequency: higher values give finer, more detailed variation across the frame."),
    /* 71 NoiseSpeed */ row(0.5f, 0.0f, 1.0f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, "How fast the noise changes over time."),
    /* 72 NoiseLevel */ row(1.0f, 0.0f, 1.0f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, "Output amplitude multiplier."),
    /* 73 NoiseSyncAcrossLasers */ row(0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0, false, std::nullopt, "When enabled, all lasers show identical noise. When disabled, each laser gets a unique pattern."),
    /* 74 SequencerBipolar */ row(0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0, false, std::nullopt, "When enabled, keyframes range from -1 to 1. When disabled, they range from 0 to 1."),
    /* 75 MaskCenterX */ row(0.0f, -1.0f, 1.0f, 0.001f, 1.0f, 1.0f, 2, false, std::nullopt, std::nullopt),
    /* 76 MaskCenterY */ row(0.0f, -1.0f, 1.0f, 0.001f, 1.0f, 1.0f, 2, false, std::nullopt, std::nullopt),
    /* 77 MaskRadius */ row(0.5f, 0.0f, 1.5f, 0.001f, 1.0f, 1.0f, 2, false, std::nullopt, std::nullopt),
    /* 78 MaskRadiusX */ row(0.5f, 0.0f, 1.5f, 0.001f, 1.0f, 1.0f, 2, false, std::nullopt, std::nullopt),
    /* 79 MaskRadiusY */ row(0.5f, 0.0f, 1.5f, 0.001f, 1.0f, 1.0f, 2, false, std::nullopt, std::nullopt),
    /* 80 MaskHalfWidth */ row(0.5f, 0.0f, 1.5f, 0.001f, 1.0f, 1.0f, 2, false, std::nullopt, std::nullopt),
    /* 81 MaskHalfHeight */ row(0.5f, 0.0f, 1.5f, 0.001f, 1.0f, 1.0f, 2, false, std::nullopt, std::nullopt),
    /* 82 MaskRotation */ row(0.0f, -kPi32, kPi32, 0.01f, kMaskRotationMultiplier, 1.0f, 0, true, "°", std::nullopt),
    /* 83 MaskCornerRadius */ row(0.0f, 0.0f, 0.5f, 0.001f, 1.0f, 1.0f, 2, false, std::nullopt, std::nullopt),
    /* 84 MaskFeather */ row(0.0f, 0.0f, 0.5f, 0.001f, 1.0f, 1.0f, 2, false, std::nullopt, "Softens the mask edge: content fades out over this distance instead of being cut off sharply."),
    /* 85 DrawProgress */ row(1.0f, 0.0f, 1.0f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, "How far along the drawing's path the reveal has reached. Animate from 0% to 100% to draw it on."),
    /* 86 DrawTrail */ row(1.0f, 0.0f, 1.0f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, "Length of the visible stretch behind Progress. At 100%, everything up to Progress stays visible."),
    /* 87 DrawTailFade */ row(0.0f, 0.0f, 1.0f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, "Fades the visible path tail."),
    /* 88 DrawExplode */ row(0.0f, 0.0f, 0.5f, 0.001f, 100.0f, 1.0f, 1, false, std::nullopt, "Pushes each object away from the center of the drawing."),
};
// clang-format on

}  // namespace

ParameterMetadata metadata(ParameterType t) { return kTable[index_of(t) < kTable.size() ? index_of(t) : 0]; }

float ParameterMetadata::normalize(float value) const {
  const float range = max - min;
  if (range <= 0.0f) return 0.0f;
  const float t = (value - min) / range;
  if (std::isnan(t)) return t;
  return std::fmin(std::fmax(t, 0.0f), 1.0f);
}

float ParameterMetadata::apply_bounds(float value) const {
  if (!std::isfinite(value)) return default_value;
  if (min <= value && value <= max) return value;
  if (wraps) {
    const float range = max - min;
    if (range <= 0.0f) return min;
    const float t = (value - min) / range;
    return (t - std::floor(t)) * range + min;
  }
  return value < min ? min : max;
}

}  // namespace quorvexia::engine::clip
