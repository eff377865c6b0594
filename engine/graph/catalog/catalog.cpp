#include "engine/graph/catalog/catalog.hpp"

#include <array>
#include <optional>
#include <string>

#include "engine/clip/modulation/modulation_params.hpp"
#include "engine/clip/sequencer/sequencer_params.hpp"

namespace quorvexia::engine::graph::catalog {

namespace {
constexpr ColorTriple kRed = {1.0f, 0.0f, 0.0f};
}  // namespace

NodeKind osc() {
  kinds::Oscillator k;
  k.waveform = clip::WaveformType::Sine;
  return k;
}

NodeKind phasor() {
  kinds::Phasor k;
  k.bpm_sync = false;
  k.bpm_sync_rate = clip::SyncRate::Bpm;
  k.unbounded = false;  // wrap on
  return k;
}

NodeKind bpm() { return kinds::Bpm{}; }

NodeKind noise() {
  kinds::Noise k;
  k.sync_across_lasers = false;
  return k;
}

NodeKind random() {
  kinds::Random k;
  k.params = RandomParams{.steps = 8, .sync_across_lasers = true};
  return k;
}

NodeKind counter() {
  kinds::Counter k;
  k.count_on = CountOn::Beat;
  k.limit = MapRangeLimit::Loop;
  return k;
}

NodeKind envelope() {
  kinds::Envelope k;
  k.params.duration = 1.0f;
  k.params.keyframes = clip::default_envelope_keyframes();
  k.width = kDefaultNodeWidth;
  return k;
}

NodeKind sequencer() {
  kinds::Sequencer k;
  k.params.beats = 4;
  k.params.keyframes = clip::default_sequencer_keyframes();
  k.params.rate_sync_rate = clip::SyncRate::Bpm;
  k.params.bipolar = false;
  k.params.snap = clip::SequencerSnap::Sixteenth;
  k.params.seed = 0;
  k.width = kDefaultNodeWidth;
  return k;
}

NodeKind audio_input() {
  kinds::AudioInput k;
  k.params = clip::AudioParams{.mode = clip::AudioOutputMode::Loudness,
                               .channel = 0,
                               .gain = 1.0f,
                               .fall = 0.1f,
                               .freq_low = 20.0f,
                               .freq_high = 20000.0f,
                               .waveform_window_ms = 20.0f};
  return k;
}

NodeKind dmx_input() {
  kinds::DmxInput k;
  k.params = DmxInputParams{.universe = 0, .channel = 1};
  return k;
}

NodeKind osc_input() {
  kinds::OscInput k;
  k.params.address = default_osc_address();
  k.params.arg_index = 0;
  return k;
}

NodeKind midi_input() {
  kinds::MidiInput k;
  k.params = MidiInputParams{.channel = 0, .source = MidiInputSource::Cc, .number = 0};
  return k;
}

NodeKind laser_index() { return kinds::LaserIndex{}; }

NodeKind timecode() { return kinds::Timecode{}; }

NodeKind circle() {
  kinds::Circle k;
  k.resolution = clip::ResolutionSetting::High;
  return k;
}

NodeKind square() {
  kinds::Square k;
  k.resolution = clip::ResolutionSetting::High;
  return k;
}

NodeKind polygon() {
  kinds::Polygon k;
  k.resolution = clip::ResolutionSetting::High;
  return k;
}

NodeKind star() {
  kinds::Star k;
  k.resolution = clip::ResolutionSetting::High;
  return k;
}

NodeKind wave() {
  kinds::Wave k;
  k.resolution = clip::ResolutionSetting::High;
  return k;
}

NodeKind rose() {
  kinds::Rose k;
  k.resolution = clip::ResolutionSetting::High;
  return k;
}

NodeKind spiral() {
  kinds::Spiral k;
  k.resolution = clip::ResolutionSetting::High;
  return k;
}

NodeKind spirograph() {
  kinds::Spirograph k;
  k.rose_n = 5;
  k.rose_d = 1;
  k.resolution = clip::ResolutionSetting::High;
  return k;
}

NodeKind rosette() {
  kinds::Rosette k;
  k.rose_n = 5;
  k.rose_d = 1;
  k.resolution = clip::ResolutionSetting::High;
  return k;
}

NodeKind waveform_tunnel() {
  kinds::WaveformTunnel k;
  k.resolution = clip::ResolutionSetting::High;
  return k;
}

NodeKind line() {
  kinds::Line k;
  k.pivot = clip::LinePivot::Center;
  k.resolution = clip::ResolutionSetting::High;
  return k;
}

NodeKind spectrum_bars() {
  kinds::SpectrumBars k;
  k.resolution = clip::ResolutionSetting::High;
  return k;
}

NodeKind cube() {
  kinds::Cube k;
  k.resolution = clip::ResolutionSetting::High;
  return k;
}

NodeKind pyramid() {
  kinds::Pyramid k;
  k.resolution = clip::ResolutionSetting::High;
  return k;
}

NodeKind octahedron() {
  kinds::Octahedron k;
  k.resolution = clip::ResolutionSetting::High;
  return k;
}

NodeKind sphere() {
  kinds::Sphere k;
  k.resolution = clip::ResolutionSetting::High;
  return k;
}

NodeKind cylinder() {
  kinds::Cylinder k;
  k.resolution = clip::ResolutionSetting::High;
  return k;
}

NodeKind parametric_curve() {
  kinds::ParametricCurve k;
  k.resolution = clip::ResolutionSetting::High;
  k.default_color = kWhite;
  return k;
}

NodeKind file() { return kinds::File{}; }

NodeKind ndi() { return kinds::Ndi{}; }

NodeKind text() {
  kinds::Text k;
  k.settings = clip::TextSettings{.font_path = std::nullopt,
                                  .text = std::string(),
                                  .scale_x = 1.0f,
                                  .scale_y = 1.0f,
                                  .letter_spacing = 1.0f,
                                  .trim = 0.0f,
                                  .anchor_x = clip::AnchorX::Center,
                                  .resolution = clip::ResolutionSetting::High};
  return k;
}

NodeKind draw() {
  kinds::Draw k;
  k.document = clip::DrawDocument::make(clip::DrawObjectList{});
  k.width = kDefaultDrawNodeWidth;
  return k;
}

NodeKind trim_path() { return kinds::TrimPath{}; }

NodeKind camera_projection() { return kinds::CameraProjection{}; }

NodeKind duplicator() {
  kinds::Duplicator k;
  k.mirror_mode = clip::MirrorMode::Off;
  return k;
}

NodeKind dotter() {
  kinds::Dotter k;
  k.corner_mode = false;
  k.default_color = kWhite;
  return k;
}

NodeKind colorize() {
  kinds::Colorize k;
  k.default_color = kRed;
  return k;
}

NodeKind brightness() { return kinds::Brightness{}; }

NodeKind laser_chase() {
  kinds::LaserChase k;
  k.direction = ChaseDirection::Forward;
  k.bpm_sync = false;
  k.bpm_sync_rate = clip::SyncRate::Bpm;
  return k;
}

NodeKind merge() { return kinds::Merge{}; }

NodeKind frame_switch() {
  kinds::FrameSwitch k;
  k.mode = BlendMode::Cut;
  return k;
}

NodeKind add() { return kinds::Add{}; }

NodeKind subtract() { return kinds::Subtract{}; }

NodeKind multiply() { return kinds::Multiply{}; }

NodeKind divide() { return kinds::Divide{}; }

NodeKind sin() { return kinds::Sin{}; }

NodeKind cos() { return kinds::Cos{}; }

NodeKind abs() { return kinds::Abs{}; }

NodeKind power() { return kinds::Power{}; }

NodeKind min() { return kinds::Min{}; }

NodeKind max() { return kinds::Max{}; }

NodeKind modulo() { return kinds::Mod{}; }

NodeKind clamp() { return kinds::Clamp{}; }

NodeKind mix() { return kinds::Mix{}; }

NodeKind map_range() {
  kinds::MapRange k;
  k.limit = MapRangeLimit::Off;
  return k;
}

NodeKind remap() {
  kinds::Remap k;
  k.curve.keyframes = clip::identity_remap_keyframes();
  k.bipolar = false;
  k.width = kDefaultNodeWidth;
  return k;
}

NodeKind scalar_switch() { return kinds::ScalarSwitch{}; }

NodeKind multiply_add() { return kinds::MultiplyAdd{}; }

NodeKind from_polar() { return kinds::FromPolar{}; }

NodeKind to_polar() { return kinds::ToPolar{}; }

NodeKind color() {
  kinds::Color k;
  k.space = ColorSpace::Hsl;
  return k;
}

NodeKind to_channels_rgb() { return kinds::ToChannelsRgb{}; }

NodeKind output() { return kinds::Output{}; }

NodeKind note() {
  kinds::Note k;
  k.text = std::string();
  k.width = kDefaultNodeWidth;
  return k;
}

namespace {

constexpr std::array<CatalogEntry, kEntryCount> kEntries = {{
    {&osc, "Periodic waveform swept across the frame's points, not over time."},
    {&phasor, "Ramp from 0 to 1 over time, or counting up forever with Wrap off."},
    {&bpm, "Tempo, beat position, beat phase, and bar phase."},
    {&noise, "Looping 3D noise signal."},
    {&random, "Random value per position step or Trigger hit."},
    {&counter, "Counts up or down one Step on every beat or Trigger hit."},
    {&envelope, "Attack-release curve trigger."},
    {&sequencer, "Step-based value sequencer."},
    {&audio_input, "Live audio amplitude and spectrum."},
    {&dmx_input, "Merged DMX channel value."},
    {&osc_input, "Live OSC argument value."},
    {&midi_input, "Live MIDI CC or note value."},
    {&laser_index, "Current laser output index."},
    {&timecode, "Timeline position and elapsed time."},
    {&circle, "Circle shape."},
    {&square, "Square with optional corner rounding."},
    {&polygon, "Regular polygon with N sides."},
    {&star, "Star with configurable points and depth."},
    {&wave, "Sine/triangle wave shape."},
    {&rose, "Rose curve (rhodonea)."},
    {&spiral, "Spiral with adjustable turns and exponent."},
    {&spirograph, "Hypotrochoid-style procedural loop."},
    {&rosette, "Braided radial rosette."},
    {&waveform_tunnel, "Open spiral with waveform depth."},
    {&line, "Straight line with a length, angle and pivot."},
    {&spectrum_bars, "Audio bars drawn as one skyline line."},
    {&cube, "Wireframe cube with 3D depth."},
    {&pyramid, "Wireframe pyramid with 3D depth."},
    {&octahedron, "Wireframe octahedron with 3D depth."},
    {&sphere, "Wireframe sphere rings and arcs."},
    {&cylinder, "Wireframe cylinder rings and ribs."},
    {&parametric_curve, "X/Y/color inputs to laser frame."},
    {&file, "ILDA, SVG, or OBJ file input."},
    {&ndi, "Video input from NDI."},
    {&text, "Text string rendered to paths."},
    {&draw, "Hand-drawn paths, edited on the preview."},
    {&trim_path, "Reveal paths by length, like Draw's Progress."},
    {&camera_projection, "3D camera transform on frame."},
    {&duplicator, "Copies the frame, each copy turned, scaled and shifted further."},
    {&dotter, "Distribute points along paths."},
    {&colorize, "Apply color to frame points."},
    {&brightness, "Scale frame brightness by a scalar."},
    {&laser_chase, "Sequential laser brightness chase."},
    {&merge, "Combine multiple frames."},
    {&frame_switch, "Cut, fade, wipe or morph from frame A to frame B."},
    {&add, "Sum of two values."},
    {&subtract, "Difference of two values."},
    {&multiply, "Product of two values."},
    {&divide, "Division with zero guard."},
    {&sin, "Sine of input (in turns)."},
    {&cos, "Cosine of input (in turns)."},
    {&abs, "Absolute value."},
    {&power, "Raise base to exponent."},
    {&min, "Minimum of two values."},
    {&max, "Maximum of two values."},
    {&modulo, "Remainder after division."},
    {&clamp, "Constrain value between min and max."},
    {&mix, "Linear blend: a + t·(b − a)."},
    {&map_range, "Remap or rescale a value from one range to another."},
    {&remap, "Reshape a value through a drawn curve, for responses a modulator can't make on its own."},
    {&scalar_switch, "Select A below 0.5, otherwise B."},
    {&multiply_add, "Multiply and add a scalar value."},
    {&from_polar, "Polar to Cartesian (R, Phase, Elevation → X, Y, Z)."},
    {&to_polar, "Cartesian to Polar (X, Y, Z → R, Phase, Elevation)."},
    {&color, "Construct color from components."},
    {&to_channels_rgb, "Split color into R, G, B scalars."},
    {&output, "Final laser output: rotates, then scales, then shifts the frame."},
    {&note, "Comment. Shortcut: N."},
}};

// Position of each kind's entry by ordinal; none for the effect input.
constexpr std::uint8_t kNoEntry = 0xff;
const std::array<std::uint8_t, NodeKind::kCount>& entry_by_ordinal() {
  static const std::array<std::uint8_t, NodeKind::kCount> table = [] {
    std::array<std::uint8_t, NodeKind::kCount> t{};
    t.fill(kNoEntry);
    for (std::size_t i = 0; i < kEntries.size(); ++i)
      t[kEntries[i].constructor().ordinal()] = static_cast<std::uint8_t>(i);
    return t;
  }();
  return table;
}

}  // namespace

std::span<const CatalogEntry> entries() { return kEntries; }

std::string_view description_of(const NodeKind& kind) {
  const std::uint8_t i = entry_by_ordinal()[kind.ordinal()];
  return i == kNoEntry ? std::string_view{} : kEntries[i].description;
}

std::vector<NodeKind> port_variants(const NodeKind& kind) {
  std::vector<NodeKind> variants;
  if (const auto* color = kind.get_if<kinds::Color>()) {
    for (ColorSpace space : {ColorSpace::Hsl, ColorSpace::Hsv, ColorSpace::Rgb}) {
      if (space == color->space) continue;
      kinds::Color other = *color;
      other.space = space;
      variants.emplace_back(other);
    }
  } else if (const auto* frame_switch = kind.get_if<kinds::FrameSwitch>()) {
    for (BlendMode mode : {BlendMode::Cut, BlendMode::Fade, BlendMode::Wipe, BlendMode::Morph}) {
      if (mode == frame_switch->mode) continue;
      kinds::FrameSwitch other = *frame_switch;
      other.mode = mode;
      variants.emplace_back(other);
    }
  }
  return variants;
}

}  // namespace quorvexia::engine::graph::catalog
