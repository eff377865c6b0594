#include "engine/graph/schema/port_schema.hpp"

#include <array>

namespace quorvexia::engine::graph {

namespace {

using Help = std::optional<std::string_view>;
constexpr Help kNoHelp = std::nullopt;

// ---------------------------------------------------------------------------
// Row builders

// A scalar input with the open range.
constexpr InputSpec num(std::string_view key, std::string_view label, float def, Help help = kNoHelp) {
  InputSpec s;
  s.key = key;
  s.label = label;
  s.description = help;
  s.default_value = ScalarDefault{def};
  return s;
}

// A scalar input with an editing range and step.
constexpr InputSpec num(std::string_view key, std::string_view label, float def, float min, float max,
                        float step, Help help = kNoHelp) {
  InputSpec s = num(key, label, def, help);
  s.min = min;
  s.max = max;
  s.step = step;
  return s;
}

// A frame input: open range, step 0.01 and a scalar 0 default, none of them used.
constexpr InputSpec frame_in(std::string_view key, std::string_view label) {
  InputSpec s = num(key, label, 0.0f);
  s.port_type = PortType::Frame;
  return s;
}

// A colour input with a colour default.
constexpr InputSpec colour(std::string_view key, std::string_view label, float r, float g, float b,
                           Help help = kNoHelp) {
  InputSpec s = num(key, label, 0.0f, 0.0f, 1.0f, 0.001f, help);
  s.default_value = ColorDefault{r, g, b};
  s.port_type = PortType::Color;
  return s;
}

// A colour input whose default is the scalar 0.
constexpr InputSpec colour_no_default(std::string_view key, std::string_view label, Help help = kNoHelp) {
  InputSpec s = num(key, label, 0.0f, 0.0f, 1.0f, 0.001f, help);
  s.port_type = PortType::Color;
  return s;
}

// An on/off switch input.
constexpr InputSpec toggle(std::string_view key, std::string_view label, bool on, Help help = kNoHelp) {
  InputSpec s = num(key, label, 0.0f, 0.0f, 1.0f, 0.001f, help);
  s.default_value = BoolDefault{on};
  s.is_switch = true;
  return s;
}

// Display hints that differ from the normal ones.
struct Hints {
  float scale = 1.0f;
  std::uint8_t decimals = 2;
  std::optional<std::string_view> suffix = std::nullopt;
  float unit_factor = 1.0f;
};

constexpr InputSpec with(InputSpec s, Hints h) {
  s.scale = h.scale;
  s.decimals = h.decimals;
  s.suffix = h.suffix;
  s.unit_factor = h.unit_factor;
  return s;
}

constexpr OutputSpec out(std::string_view key, std::string_view label) {
  return {key, label, PortType::Scalar};
}
constexpr OutputSpec out_frame(std::string_view key, std::string_view label) {
  return {key, label, PortType::Frame};
}
constexpr OutputSpec out_colour(std::string_view key, std::string_view label) {
  return {key, label, PortType::Color};
}

constexpr SchemaRow in_row(std::string_view key) { return SchemaRow{SchemaRow::Input{key}}; }
constexpr SchemaRow cfg(ConfigField f) { return SchemaRow{SchemaRow::Config{f}}; }

// The editor rows of a kind whose rows are its inputs alone, optionally
// preceded by one configuration field.
template <std::size_t N>
constexpr std::array<SchemaRow, N> input_rows(const std::array<InputSpec, N>& inputs) {
  std::array<SchemaRow, N> rows{};
  for (std::size_t i = 0; i < N; ++i) rows[i] = in_row(inputs[i].key);
  return rows;
}

template <std::size_t N>
constexpr std::array<SchemaRow, N + 1> config_then_inputs(ConfigField f,
                                                          const std::array<InputSpec, N>& inputs) {
  std::array<SchemaRow, N + 1> rows{};
  rows[0] = cfg(f);
  for (std::size_t i = 0; i < N; ++i) rows[i + 1] = in_row(inputs[i].key);
  return rows;
}

using CF = ConfigField;
constexpr Hints kPercent0{.scale = 100.0f, .decimals = 0, .suffix = "%"};
constexpr Hints kPercent1{.scale = 100.0f, .decimals = 1, .suffix = "%"};
constexpr Hints kWhole{.decimals = 0};
constexpr Hints kTurns{.unit_factor = 360.0f};
constexpr Hints kHalfTurns{.unit_factor = 180.0f};
constexpr Hints kCameraUnits{.unit_factor = 2.5f};

// ---------------------------------------------------------------------------
// Tables, in catalogue order

// Outputs shared by many kinds.
constexpr std::array kOutScalar{out("out", "Out")};
constexpr std::array kOutFrame{out_frame("frame", "Frame")};
constexpr std::array kOutValue{out("value", "Value")};

// Oscillator
constexpr std::array kOscillatorIn{
    num("cycles", "Cycles", 1.0f, 0.0f, 32.0f, 0.1f, "Number of full waveform cycles across the frame."),
    num("phase", "Phase", 0.0f, 0.0f, 1.0f, 0.005f, "Shifts the waveform's start position."),
    with(
        num("phase_offset", "Phase Offset", 0.0f, 0.0f, 1.0f, 0.005f,
            "Shifts only this oscillator, by a fraction of a cycle added to Phase. Stays editable when Phase "
            "is wired, so oscillators sharing one Phasor keep their own offsets."),
        kTurns),
    num("level", "Level", 1.0f, 0.0f, 1.0f, 0.001f, "Output amplitude multiplier."),
    num("exponent", "Slope", 0.0f, -1.0f, 1.0f, 0.01f,
        "Reshapes the waveform curve: positive values sharpen peaks, negative values flatten them."),
    num("pulse_width", "Pulse Width", 0.5f, 0.0f, 1.0f, 0.001f,
        "Duty cycle of the square wave: how much of each cycle is high."),
};
constexpr std::array kOscillatorOut{out("out", "Out"), out("quadrature", "90°"), out("phase", "Phase")};
constexpr auto kOscillatorRows = config_then_inputs(CF::OscillatorWaveform, kOscillatorIn);

// Envelope
constexpr std::array kEnvelopeIn{
    num("hit", "Hit", 0.0f, 0.0f, 1.0f, 0.001f,
        "Trigger input. A rising signal above the threshold starts playback."),
    num("duration", "Duration", 1.0f, 0.01f, 10.0f, 0.01f,
        "Overrides the envelope's base duration, in seconds."),
};
constexpr auto kEnvelopeRows = input_rows(kEnvelopeIn);
constexpr std::array kEnvelopeExtra{CF::EnvelopeDuration, CF::CurveKeyframes, CF::CurveWidth};

// Sequencer
constexpr std::array kSequencerRows{cfg(CF::SequencerBipolar), cfg(CF::SequencerBeats),
                                    cfg(CF::SequencerRate)};
constexpr std::array kSequencerExtra{CF::CurveKeyframes, CF::SequencerSnap, CF::SequencerSeed,
                                     CF::CurveWidth};

// Random
constexpr std::array kRandomIn{
    num("position", "Position", 0.0f,
        "Picks the value: each whole number is a new step, and the sequence repeats every Steps positions. "
        "Connect BPM's Beat Position for one new value per beat."),
    num("min", "Min", 0.0f, -1.0f, 1.0f, 0.001f,
        "Low end of the output range. Values spread evenly between Min and Max."),
    num("max", "Max", 1.0f, -1.0f, 1.0f, 0.001f,
        "High end of the output range. Setting it below Min inverts the range."),
    num("smooth", "Smooth", 0.0f, 0.0f, 1.0f, 0.001f,
        "How the output moves to the next value: 0 jumps at each step, 1 glides across the whole step, and "
        "values between finish the glide early and hold."),
    num("seed", "Seed", 0.0f, 0.0f, 99999.0f, 1.0f, "Different seeds produce different random sequences."),
    num("trigger", "Trigger", 0.0f, 0.0f, 1.0f, 0.001f,
        "Each rise through 0.5 steps to the next value, on top of Position. Unconnected, Position alone "
        "picks "
        "the value."),
};
constexpr std::array kRandomRows{in_row("position"), in_row("min"),        in_row("max"),
                                 in_row("smooth"),   cfg(CF::RandomSteps), cfg(CF::RandomSyncAcrossLasers),
                                 in_row("seed"),     in_row("trigger")};

// Counter
constexpr std::array kCounterIn{
    num("trigger", "Trigger", 0.0f, 0.0f, 1.0f, 0.001f,
        "With Count On set to Trigger, each rise through 0.5 counts one Step."),
    num("reset", "Reset", 0.0f, 0.0f, 1.0f, 0.001f,
        "While at or above 0.5, holds the count at Min, or at Max when Step is negative. Counting resumes "
        "once "
        "it falls."),
    num("step", "Step", 1.0f, "Added on each count. Make it negative to count down."),
    num("min", "Min", 0.0f, "Lowest count. The count starts here, or at Max when Step is negative."),
    num("max", "Max", 7.0f, "Highest count."),
};
constexpr std::array kCounterOut{out("count", "Count")};
constexpr std::array kCounterRows{cfg(CF::CounterCountOn), in_row("trigger"), in_row("reset"),
                                  in_row("step"),          in_row("min"),     in_row("max"),
                                  cfg(CF::CounterLimit)};

// AudioInput
constexpr std::array kAudioIn{
    num("gain", "Gain", 1.0f, 0.0f, 16.0f, 0.01f, "Amplifies the audio signal before output."),
    num("freq_low", "Freq Low", 20.0f, 20.0f, 20000.0f, 10.0f, "Low frequency bound for Spectrum mode."),
    num("freq_high", "Freq High", 20000.0f, 20.0f, 20000.0f, 10.0f,
        "High frequency bound for Spectrum mode."),
};
constexpr std::array kAudioRows{cfg(CF::AudioMode), cfg(CF::AudioChannel), in_row("gain"),
                                in_row("freq_low"), in_row("freq_high"),   cfg(CF::AudioFall)};
constexpr std::array kAudioExtra{CF::AudioGain, CF::AudioFreqLow, CF::AudioFreqHigh, CF::AudioWaveformWindow};

// Controller inputs
constexpr std::array kDmxExtra{CF::DmxUniverse, CF::DmxChannel};
constexpr std::array kOscExtra{CF::OscAddress, CF::OscArgIndex};
constexpr std::array kMidiExtra{CF::MidiChannel, CF::MidiSource, CF::MidiNumber};

// Add, Subtract, Multiply, Divide, Min, Max, Mod
constexpr std::array kBinaryIn{num("a", "A", 0.0f), num("b", "B", 0.0f)};
constexpr auto kBinaryRows = input_rows(kBinaryIn);

// MultiplyAdd
constexpr std::array kMultiplyAddIn{
    num("value", "Value", 0.0f),
    num("multiply", "Multiply", 1.0f, "Scale factor."),
    num("add", "Add", 0.0f, "Offset added after scaling."),
};
constexpr auto kMultiplyAddRows = input_rows(kMultiplyAddIn);

// ParametricCurve
constexpr std::array kParametricCurveIn{
    num("x", "X", 0.0f, -1.0f, 1.0f, 0.001f, "Horizontal position per point, -1 (left) to 1 (right)."),
    num("y", "Y", 0.0f, -1.0f, 1.0f, 0.001f,
        "Vertical position per point, -1 (top) to 1 (bottom) in the preview."),
    num("z", "Z", 0.0f, -1.0f, 1.0f, 0.001f, "Depth position per point (used with Camera Projection)."),
    num("scale", "Scale", 1.0f, 0.0f, 2.0f, 0.02f, "Uniform scale applied to the whole frame."),
    num("rotation", "Rotation", 0.0f, -1.0f, 1.0f, 0.001f,
        "Frame rotation in full turns. Positive turns clockwise in the preview, the opposite of the Output's "
        "Rotation."),
    colour("color", "Color", 1.0f, 1.0f, 1.0f, "Per-point color, evaluated at each sample."),
};
constexpr auto kParametricCurveRows = config_then_inputs(CF::ShapeResolution, kParametricCurveIn);
constexpr std::array kDefaultColorExtra{CF::DefaultColor};

// Circle
constexpr std::array kCircleIn{
    num("scale_x", "Scale X", 0.5f, 0.0f, 1.0f, 0.001f),
    num("scale_y", "Scale Y", 0.5f, 0.0f, 1.0f, 0.001f),
};
constexpr auto kCircleRows = config_then_inputs(CF::ShapeResolution, kCircleIn);

// Square
constexpr std::array kSquareIn{
    num("scale_x", "Scale X", 0.5f, 0.0f, 1.0f, 0.001f),
    num("scale_y", "Scale Y", 0.5f, 0.0f, 1.0f, 0.001f),
    with(num("corner_radius", "Corner Radius", 0.0f, 0.0f, 0.5f, 0.01f), kPercent0),
};
constexpr auto kSquareRows = config_then_inputs(CF::ShapeResolution, kSquareIn);

// Polygon
constexpr std::array kPolygonIn{
    num("size", "Size", 0.5f, 0.0f, 1.0f, 0.001f),
    with(num("sides", "Sides", 6.0f, 3.0f, 12.0f, 0.1f), kWhole),
};
constexpr auto kPolygonRows = config_then_inputs(CF::ShapeResolution, kPolygonIn);

// Star
constexpr std::array kStarIn{
    num("size", "Size", 0.5f, 0.0f, 1.0f, 0.001f),
    with(num("points", "Points", 5.0f, 3.0f, 12.0f, 0.1f), kWhole),
    num("depth", "Depth", 0.5f, 0.0f, 1.0f, 0.001f),
};
constexpr auto kStarRows = config_then_inputs(CF::ShapeResolution, kStarIn);

// Wave
constexpr std::array kWaveIn{
    num("scale_x", "Scale X", 0.5f, 0.0f, 1.0f, 0.001f),
    num("scale_y", "Scale Y", 0.5f, 0.0f, 1.0f, 0.001f),
    num("phase", "Phase", 0.0f, 0.0f, 1.0f, 0.005f),
    num("wave_shape", "Wave Shape", 0.0f, 0.0f, 1.0f, 0.001f),
    num("cycles", "Cycles", 2.0f, 0.0f, 10.0f, 0.01f),
};
constexpr auto kWaveRows = config_then_inputs(CF::ShapeResolution, kWaveIn);

// Rose and Rosette share their inputs; Spirograph's N starts at 2.
constexpr std::array kRoseIn{
    num("size", "Size", 0.5f, 0.0f, 1.0f, 0.001f),
    with(num("rose_n", "N", 5.0f, 1.0f, 12.0f, 0.1f), kWhole),
    with(num("rose_d", "D", 1.0f, 1.0f, 8.0f, 0.1f), kWhole),
};
constexpr auto kRoseRows = config_then_inputs(CF::ShapeResolution, kRoseIn);
constexpr auto kRosetteRows = input_rows(kRoseIn);
constexpr std::array kSpirographIn{
    num("size", "Size", 0.5f, 0.0f, 1.0f, 0.001f),
    with(num("rose_n", "N", 5.0f, 2.0f, 12.0f, 0.1f), kWhole),
    with(num("rose_d", "D", 1.0f, 1.0f, 8.0f, 0.1f), kWhole),
};
constexpr auto kSpirographRows = input_rows(kSpirographIn);
constexpr std::array kRoseLikeExtra{CF::ShapeResolution, CF::RoseN, CF::RoseD};

// Spiral
constexpr std::array kSpiralIn{
    num("size", "Size", 0.5f, 0.0f, 1.0f, 0.001f),
    num("turns", "Turns", 3.0f, 0.0f, 64.0f, 0.1f),
    num("exponent", "Exponent", 1.0f, 0.25f, 2.0f, 0.01f),
};
constexpr auto kSpiralRows = config_then_inputs(CF::ShapeResolution, kSpiralIn);

// WaveformTunnel
constexpr std::array kWaveformTunnelIn{
    num("size", "Size", 0.5f, 0.0f, 1.0f, 0.001f),
    num("turns", "Turns", 4.0f, 0.0f, 64.0f, 0.1f),
    num("exponent", "Exponent", 1.0f, 0.25f, 2.0f, 0.01f),
};
constexpr auto kWaveformTunnelRows = input_rows(kWaveformTunnelIn);
constexpr std::array kResolutionExtra{CF::ShapeResolution};

// Line
constexpr std::array kLineIn{
    num("size", "Length", 0.5f, 0.0f, 1.0f, 0.001f),
    with(num("angle", "Angle", 0.0f, 0.0f, 1.0f, 0.001f,
             "Rotation around the pivot, in turns (displayed in degrees)."),
         Hints{.scale = 360.0f, .decimals = 0, .suffix = "°", .unit_factor = 360.0f}),
};
constexpr std::array kLineRows{cfg(CF::ShapeResolution), cfg(CF::LinePivot), in_row("size"), in_row("angle")};

// SpectrumBars
constexpr std::array kSpectrumBarsIn{
    num("level", "Level", 0.5f, 0.0f, 1.0f, 0.001f),
    with(num("bars", "Bars", 12.0f, 3.0f, 64.0f, 1.0f), kWhole),
    num("scale_x", "Scale X", 0.5f, 0.0f, 1.0f, 0.001f),
    num("scale_y", "Scale Y", 0.5f, 0.0f, 1.0f, 0.001f),
    with(num("notch", "Notch Depth", 0.03f, 0.0f, 0.5f, 0.01f), kPercent0),
    with(num("notch_width", "Notch Width", 0.3f, 0.0f, 0.9f, 0.01f), kPercent0),
    toggle("mirror", "Mirror", false),
    toggle("circular", "Circular", false),
    num("inner_radius", "Inner Radius", 0.35f, 0.2f, 0.95f, 0.01f),
};
constexpr auto kSpectrumBarsRows = config_then_inputs(CF::ShapeResolution, kSpectrumBarsIn);

// Cube, Pyramid, Octahedron
constexpr std::array kSolidIn{
    num("size", "Size", 0.5f, 0.0f, 1.0f, 0.001f),
    num("depth", "Depth", 0.5f, 0.0f, 1.0f, 0.001f),
};
constexpr auto kSolidRows = config_then_inputs(CF::ShapeResolution, kSolidIn);

// Sphere, Cylinder
constexpr std::array kRoundSolidIn{
    num("size", "Size", 0.5f, 0.0f, 1.0f, 0.001f),
    num("depth", "Depth", 0.5f, 0.0f, 1.0f, 0.001f),
    with(num("segments", "Segments", 8.0f, 4.0f, 24.0f, 1.0f), kWhole),
};
constexpr auto kRoundSolidRows = config_then_inputs(CF::ShapeResolution, kRoundSolidIn);

// Text
constexpr std::array kTextIn{
    num("font", "Font", 0.0f, 0.0f, 100.0f, 0.5f),
    num("text", "Text", 0.0f, 0.0f, 100.0f, 0.5f),
    num("anchor", "Anchor", 0.0f, 0.0f, 100.0f, 0.5f),
    num("scale_x", "Scale X", 1.0f, -2.0f, 2.0f, 0.01f,
        "Horizontal scale. At 1.0 text fits the frame at its natural aspect ratio; negative mirrors."),
    num("scale_y", "Scale Y", 1.0f, -2.0f, 2.0f, 0.01f,
        "Vertical scale. At 1.0 text fits the frame at its natural aspect ratio; negative mirrors."),
    num("trim", "Trim", 0.0f, -1.0f, 1.0f, 0.001f,
        "Reveals the text along its path. Animate from −1 to 1 for a typewriter effect."),
    num("spacing", "Spacing", 1.0f, -0.5f, 2.0f, 0.001f,
        "Letter spacing multiplier. 1 is the font's default, lower tightens, higher widens."),
};
constexpr auto kTextRows = input_rows(kTextIn);
constexpr std::array kTextExtra{CF::TextString, CF::TextAnchor,        CF::TextResolution, CF::TextScaleX,
                                CF::TextScaleY, CF::TextLetterSpacing, CF::TextTrim};

// Draw
constexpr std::array kDrawIn{
    with(num("progress", "Progress", 1.0f, 0.0f, 1.0f, 0.001f,
             "How far along the drawing's path the reveal has reached. Animate from 0% to 100% to draw it "
             "on."),
         kPercent1),
    with(num("trail", "Trail", 1.0f, 0.0f, 1.0f, 0.001f,
             "Length of the visible stretch behind Progress. At 100%, everything up to Progress stays "
             "visible."),
         kPercent1),
    with(num("tail_fade", "Tail Fade", 0.0f, 0.0f, 1.0f, 0.001f, "Fades the visible path tail."), kPercent1),
    with(num("explode", "Explode", 0.0f, 0.0f, 0.5f, 0.001f,
             "Pushes each object away from the center of the drawing."),
         kPercent1),
};
constexpr auto kDrawRows = input_rows(kDrawIn);
constexpr std::array kDrawExtra{CF::DrawDocument, CF::DrawWidth};

// TrimPath
constexpr std::array kTrimPathIn{
    frame_in("frame", "Frame"),
    num("end", "End", 1.0f, 0.0f, 1.0f, 0.001f,
        "Where the visible stretch ends, as a fraction 0–1 of the frame's total path length. Animate it from "
        "0 "
        "to 1 to draw the frame on."),
    num("start", "Start", 0.0f, 0.0f, 1.0f, 0.001f,
        "Where the visible stretch begins, 0–1 along the total path length. Nothing shows while Start is at "
        "or "
        "past End."),
    num("tail_fade", "Tail Fade", 0.0f, 0.0f, 1.0f, 0.001f,
        "Dims the visible stretch toward Start, ramping up to full brightness at End. 1 gives the strongest "
        "fade."),
};
constexpr auto kTrimPathRows = input_rows(kTrimPathIn);

// CameraProjection
constexpr std::array kCameraIn{
    frame_in("frame", "Frame"),
    with(num("translate_x", "Translate X", 0.0f, -1.0f, 1.0f, 0.001f, "Camera X offset (scaled ×2.5)."),
         kCameraUnits),
    with(num("translate_y", "Translate Y", 0.0f, -1.0f, 1.0f, 0.001f,
             "Camera Y offset (scaled ×2.5). Positive moves the picture up in the preview."),
         kCameraUnits),
    with(num("translate_z", "Translate Z", 0.0f, -1.0f, 1.0f, 0.001f,
             "Camera Z offset / depth (scaled ×2.5)."),
         kCameraUnits),
    with(num("pan", "Pan", 0.0f, -1.0f, 1.0f, 0.005f, "Horizontal rotation (scaled to ±180°)."), kHalfTurns),
    with(num("tilt", "Tilt", 0.0f, -1.0f, 1.0f, 0.005f, "Vertical rotation (scaled to ±180°)."), kHalfTurns),
    with(num("roll", "Roll", 0.0f, -1.0f, 1.0f, 0.005f, "Rotation around the view axis (scaled to ±180°)."),
         kHalfTurns),
};
constexpr auto kCameraRows = input_rows(kCameraIn);

// Color, one input table per colour space; keys are the same in all three.
constexpr std::array kColorHslIn{
    with(num("channel_0", "Hue", 1.0f, 0.0f, 1.0f, 0.005f), kTurns),
    num("channel_1", "Sat", 1.0f, 0.0f, 1.0f, 0.001f),
    num("channel_2", "Light", 0.5f, 0.0f, 1.0f, 0.001f),
};
constexpr std::array kColorHsvIn{
    with(num("channel_0", "Hue", 1.0f, 0.0f, 1.0f, 0.005f), kTurns),
    num("channel_1", "Sat", 1.0f, 0.0f, 1.0f, 0.001f),
    num("channel_2", "Value", 1.0f, 0.0f, 1.0f, 0.001f),
};
constexpr std::array kColorRgbIn{
    num("channel_0", "R", 1.0f, 0.0f, 1.0f, 0.005f),
    num("channel_1", "G", 1.0f, 0.0f, 1.0f, 0.001f),
    num("channel_2", "B", 1.0f, 0.0f, 1.0f, 0.001f),
};
constexpr auto kColorRows = input_rows(kColorHslIn);
constexpr std::array kColorOut{out_colour("color", "Color")};
constexpr std::array kColorExtra{CF::ColorSpace};

// Dotter
constexpr std::array kDotterIn{
    frame_in("frame", "Frame"),
    num("count", "Count", 20.0f, 1.0f, 200.0f, 1.0f, "Total number of dots."),
    num("phase", "Phase", 0.0f, 0.0f, 1.0f, 0.005f, "Shifts the dots along the path."),
    num("path_mix", "Path Mix", 0.0f, 0.0f, 1.0f, 0.01f,
        "Blends the original path back in, dimmed, underneath the dots."),
    num("corner_threshold", "Corner Threshold", 30.0f, 5.0f, 170.0f, 1.0f,
        "Minimum change in direction for a corner dot. Lower values detect gentler bends."),
    colour("color", "Color", 1.0f, 1.0f, 1.0f,
           "Per-dot color. When connected, it overrides the source frame's color."),
};
constexpr std::array kDotterRows{in_row("frame"),    in_row("count"),           in_row("phase"),
                                 in_row("path_mix"), cfg(CF::DotterCornerMode), in_row("corner_threshold"),
                                 in_row("color")};

// Duplicator
constexpr std::array kDuplicatorIn{
    frame_in("frame", "Frame"),
    num("amount", "Amount", 1.0f, 1.0f, 20.0f, 0.1f, "Number of copies, including the original."),
    with(num("rotation", "Rotation", 0.5f, -1.0f, 1.0f, 0.005f,
             "Total rotation spread across all copies (scaled to ±720°): copy k turns k × Rotation × 720° ÷ "
             "Amount, so 0.5 spaces the copies evenly around a full turn."),
         Hints{.unit_factor = 720.0f}),
    num("scale", "Scale", 1.0f, 0.0f, 2.0f, 0.001f,
        "Each copy is scaled by this amount relative to the previous one."),
    num("shift_x", "Shift X", 0.0f, -1.0f, 1.0f, 0.001f, "Horizontal offset added per copy."),
    num("shift_y", "Shift Y", 0.0f, -1.0f, 1.0f, 0.001f, "Vertical offset added per copy."),
};
constexpr auto kDuplicatorRows = config_then_inputs(CF::DuplicatorMirrorMode, kDuplicatorIn);

// Colorize
constexpr std::array kColorizeIn{
    frame_in("frame", "Frame"),
    colour("color", "Color", 1.0f, 1.0f, 1.0f,
           "The target color, evaluated per point. Unconnected, the node uses its own swatch color."),
    toggle(
        "preserve_brightness", "Preserve Brightness", true,
        "Preserve source brightness — when on, each pixel keeps its original brightness and only its hue is "
        "replaced (tint). When off, every pixel is painted at the colorize color's full brightness."),
    toggle("preserve_saturation", "Preserve Saturation", true,
           "Preserve source saturation — when on, whites, grays, and blacks pass through unchanged; only "
           "already-saturated pixels get tinted. When off, the colorize is applied to every pixel."),
    num("fade_ends", "Fade Ends", 0.0f, 0.0f, 1.0f, 0.01f,
        "Fades brightness at path endpoints. Useful for open paths."),
    num("mix", "Mix", 1.0f, 0.0f, 1.0f, 0.01f,
        "Blends between the source color (0) and the colorized result (1)."),
};
constexpr auto kColorizeRows = input_rows(kColorizeIn);

// ToChannelsRgb
constexpr std::array kToChannelsIn{colour_no_default("color", "Color")};
constexpr auto kToChannelsRows = input_rows(kToChannelsIn);
constexpr std::array kToChannelsOut{out("r", "R"), out("g", "G"), out("b", "B")};

// Phasor
constexpr std::array kPhasorIn{
    num("offset", "Offset", 0.0f, 0.0f, 1.0f, 0.005f,
        "Shifts the shared phase: everything wired to this Phasor moves together and keeps its relative "
        "offsets. Added to the ramp per point; with Wrap on the sum wraps back into 0–1."),
    with(num("speed_hz", "Speed", 0.0f, -20.0f, 20.0f, 0.01f,
             "Ramp speed in cycles per second, read once per frame and scaled by the global speed. Ignored "
             "while "
             "BPM Sync is on."),
         Hints{.suffix = "Hz"}),
    num("spread", "Spread", 0.0f, 0.0f, 1.0f, 0.005f,
        "Offsets the phase per laser, creating chase patterns across multiple outputs"),
};
constexpr std::array kPhasorRows{in_row("offset"), in_row("speed_hz"), in_row("spread"), cfg(CF::PhasorWrap)};
constexpr std::array kPhasorExtra{CF::PhasorBpmSync, CF::PhasorSyncRate};

// Bpm, LaserIndex, Timecode
constexpr std::array kBpmOut{out("bpm", "BPM"), out("beat_phase", "Beat Phase"),
                             out("bar_phase", "Bar Phase"), out("beat_position", "Beat Position")};
constexpr std::array kLaserIndexOut{out("normalized", "Normalized"), out("index", "Index"),
                                    out("count", "Count")};
constexpr std::array kTimecodeOut{out("time", "Time"), out("progress", "Progress")};

// LaserChase
constexpr std::array kLaserChaseIn{
    frame_in("frame", "Frame"),
    num("phase", "Phase", 0.0f, 0.0f, 1.0f, 0.005f, "Position of the brightness window in the sequence."),
    num("width", "Width", 1.0f, 0.0f, 16.0f, 0.1f, "How many lasers are lit at once."),
    num("fade", "Fade", 0.0f, 0.0f, 1.0f, 0.001f, "Softness of the brightness falloff at the window edges."),
};
constexpr auto kLaserChaseRows = input_rows(kLaserChaseIn);
constexpr std::array kLaserChaseOut{out_frame("frame", "Frame"), out("brightness", "Brightness")};
constexpr std::array kLaserChaseExtra{CF::ChaseDirection, CF::ChaseBpmSync, CF::ChaseSyncRate};

// Noise
constexpr std::array kNoiseIn{
    num("detail", "Detail", 0.5f, 0.0f, 1.0f, 0.001f,
        "Spatial frequency: higher values give finer, more detailed variation across the frame."),
    num("speed", "Speed", 0.5f, -1.0f, 1.0f, 0.001f, "How fast the noise changes over time."),
    num("level", "Level", 1.0f, 0.0f, 1.0f, 0.001f, "Output amplitude multiplier."),
    num("seed", "Seed", 0.0f, 0.0f, 99999.0f, 1.0f, "Different seeds produce different noise patterns."),
};
constexpr std::array kNoiseRows{in_row("detail"), in_row("speed"), in_row("level"),
                                cfg(CF::NoiseSyncAcrossLasers), in_row("seed")};

// Sin, Cos, Abs
constexpr std::array kUnaryIn{num("value", "Value", 0.0f)};
constexpr auto kUnaryRows = input_rows(kUnaryIn);

// Power
constexpr std::array kPowerIn{num("base", "Base", 0.0f), num("exponent", "Exponent", 2.0f)};
constexpr auto kPowerRows = input_rows(kPowerIn);

// Clamp
constexpr std::array kClampIn{num("value", "Value", 0.0f), num("min", "Min", 0.0f), num("max", "Max", 1.0f)};
constexpr auto kClampRows = input_rows(kClampIn);

// Mix
constexpr std::array kMixIn{
    num("a", "A", 0.0f),
    num("b", "B", 0.0f),
    num("t", "T", 0.0f, 0.0f, 1.0f, 0.001f, "Blend factor, clamped to 0–1: 0 returns A, 1 returns B."),
};
constexpr auto kMixRows = input_rows(kMixIn);

// MapRange
constexpr std::array kMapRangeIn{
    num("value", "Value", 0.0f, "The signal to remap from the From range to the To range."),
    num("from_low", "From Low", 0.0f,
        "Input that maps to To Low. Set it above From High to invert the mapping."),
    num("from_high", "From High", 1.0f, "Input that maps to To High."),
    num("to_low", "To Low", 0.0f,
        "Output when Value equals From Low, and whenever From Low and From High are equal."),
    num("to_high", "To High", 1.0f,
        "Output when Value equals From High. Set it below To Low to invert the output."),
};
constexpr std::array kMapRangeRows{in_row("value"),  in_row("from_low"), in_row("from_high"),
                                   in_row("to_low"), in_row("to_high"),  cfg(CF::MapRangeLimit)};

// Remap
constexpr std::array kRemapIn{
    num("value", "Value", 0.0f,
        "The signal to read through the curve: 0–1, or −1–1 when Bipolar is on. Values past either end hold "
        "the "
        "curve's end value."),
};
constexpr std::array kRemapRows{cfg(CF::RemapBipolar), in_row("value")};
constexpr std::array kRemapExtra{CF::RemapCurve, CF::CurveWidth};

// FromPolar
constexpr std::array kFromPolarIn{
    num("r", "R", 1.0f, -1.0f, 1.0f, 0.001f, "Radius (distance from center)."),
    num("phase", "Phase (θ)", 0.0f, 0.0f, 1.0f, 0.001f, "Azimuthal angle as a 0–1 turn (horizontal sweep)."),
    num("elevation", "Elevation (φ)", 0.25f, 0.0f, 1.0f, 0.001f,
        "Polar angle as a 0–1 turn (vertical tilt). 0 = north pole (+Z), 0.25 = equator (XY plane), 0.5 = "
        "south "
        "pole (−Z)."),
};
constexpr auto kFromPolarRows = input_rows(kFromPolarIn);
constexpr std::array kFromPolarOut{out("x", "X"), out("y", "Y"), out("z", "Z")};

// ToPolar
constexpr std::array kToPolarIn{
    num("x", "X", 0.0f, -1.0f, 1.0f, 0.001f),
    num("y", "Y", 0.0f, -1.0f, 1.0f, 0.001f),
    num("z", "Z", 0.0f, -1.0f, 1.0f, 0.001f),
};
constexpr auto kToPolarRows = input_rows(kToPolarIn);
constexpr std::array kToPolarOut{out("r", "R"), out("phase", "Phase (θ)"), out("elevation", "Elevation (φ)")};

// Merge
constexpr std::array kMergeIn{frame_in("a", "A"), frame_in("b", "B")};
constexpr auto kMergeRows = input_rows(kMergeIn);

// ScalarSwitch
constexpr std::array kScalarSwitchIn{
    num("selector", "Selector", 0.0f, 0.0f, 1.0f, 0.001f, "Below 0.5 outputs A, 0.5 and above outputs B."),
    num("a", "A", 0.0f),
    num("b", "B", 0.0f),
};
constexpr auto kScalarSwitchRows = input_rows(kScalarSwitchIn);

// FrameSwitch: with Cut the selector picks A or B; with the other blend
// modes it is the transition's mix.
constexpr InputSpec kFrameSwitchSeam =
    num("seam", "Seam", 0.0f, 0.0f, 1.0f, 0.001f,
        "Moves where a closed shape starts, changing how it unrolls or twists.");
constexpr InputSpec kFrameSwitchReverse = toggle(
    "reverse", "Reverse", false,
    "Runs B's paths in the opposite direction. Closed paths are already turned the same way as A's, so this "
    "flips them against A.");
constexpr std::array kFrameSwitchCutIn{
    num("selector", "Selector", 0.0f, 0.0f, 1.0f, 0.001f, "Below 0.5 shows A, 0.5 and above shows B."),
    frame_in("a", "A"),
    frame_in("b", "B"),
    kFrameSwitchSeam,
    kFrameSwitchReverse,
};
constexpr std::array kFrameSwitchMixIn{
    num("selector", "Mix", 0.0f, 0.0f, 1.0f, 0.001f, "0 shows A, 1 shows B, values between transition."),
    frame_in("a", "A"),
    frame_in("b", "B"),
    kFrameSwitchSeam,
    kFrameSwitchReverse,
};
constexpr auto kFrameSwitchRows = config_then_inputs(CF::BlendMode, kFrameSwitchCutIn);

// Brightness
constexpr std::array kBrightnessIn{
    frame_in("frame", "Frame"),
    num("brightness", "Brightness", 1.0f, 0.0f, 1.0f, 0.001f,
        "Brightness multiplier. 1.0 is unchanged, 0 is fully dark."),
};
constexpr auto kBrightnessRows = input_rows(kBrightnessIn);

// Output
constexpr std::array kOutputIn{
    frame_in("frame", "Frame"),
    num("scale_x", "Scale X", 1.0f, 0.0f, 2.0f, 0.001f,
        "Horizontal scale, applied after Rotation, so it stretches the turned frame."),
    num("scale_y", "Scale Y", 1.0f, 0.0f, 2.0f, 0.001f,
        "Vertical scale, applied after Rotation, so it stretches the turned frame."),
    num("shift_x", "Shift X", 0.0f, -1.0f, 1.0f, 0.001f,
        "Horizontal offset, applied last, after Rotation and Scale. Positive moves right."),
    num("shift_y", "Shift Y", 0.0f, -1.0f, 1.0f, 0.001f,
        "Vertical offset, applied last, after Rotation and Scale. Positive moves down in the preview."),
    with(num("rotation", "Rotation", 0.0f, -1.0f, 1.0f, 0.005f,
             "Output rotation (scaled to ±180°) around the centre, applied first, before Scale and Shift. "
             "Positive "
             "turns counter-clockwise in the preview."),
         kHalfTurns),
};
constexpr auto kOutputRows = input_rows(kOutputIn);

constexpr std::array kNoteExtra{CF::NoteText, CF::NoteWidth};

// ---------------------------------------------------------------------------
// Selection by ordinal

struct KindTables {
  NodeSchema schema;
  std::span<const ConfigField> extra;
};

template <class In, class Out, class Rows>
constexpr KindTables kind(const In& in, const Out& out, const Rows& rows,
                          std::span<const ConfigField> extra = {}) {
  return {NodeSchema{std::span<const InputSpec>(in), std::span<const OutputSpec>(out),
                     std::span<const SchemaRow>(rows)},
          extra};
}
// A kind without inputs but with configuration rows.
template <class Out, class Rows>
constexpr KindTables config_only(const Out& out, const Rows& rows, std::span<const ConfigField> extra) {
  return {NodeSchema{{}, std::span<const OutputSpec>(out), std::span<const SchemaRow>(rows)}, extra};
}
// A kind without inputs or rows.
template <class Out>
constexpr KindTables no_inputs(const Out& out, std::span<const ConfigField> extra = {}) {
  return {NodeSchema{{}, std::span<const OutputSpec>(out), {}}, extra};
}

constexpr std::uint8_t kColorOrdinal = 39;
constexpr std::uint8_t kFrameSwitchOrdinal = 65;

// Indexed by catalogue ordinal. Color lists its HSL table and FrameSwitch its
// Cut table; `schema_for_ordinal` swaps in the others.
constexpr std::array<KindTables, kNodeKindCount> kKinds{
    /* 0 Oscillator */ kind(kOscillatorIn, kOscillatorOut, kOscillatorRows),
    /* 1 Envelope */ kind(kEnvelopeIn, kOutScalar, kEnvelopeRows, kEnvelopeExtra),
    /* 2 Sequencer */ config_only(kOutScalar, kSequencerRows, kSequencerExtra),
    /* 3 Random */ kind(kRandomIn, kOutScalar, kRandomRows),
    /* 4 Counter */ kind(kCounterIn, kCounterOut, kCounterRows),
    /* 5 AudioInput */ kind(kAudioIn, kOutScalar, kAudioRows, kAudioExtra),
    /* 6 DmxInput */ no_inputs(kOutValue, kDmxExtra),
    /* 7 OscInput */ no_inputs(kOutValue, kOscExtra),
    /* 8 MidiInput */ no_inputs(kOutValue, kMidiExtra),
    /* 9 Add */ kind(kBinaryIn, kOutScalar, kBinaryRows),
    /* 10 Subtract */ kind(kBinaryIn, kOutScalar, kBinaryRows),
    /* 11 Multiply */ kind(kBinaryIn, kOutScalar, kBinaryRows),
    /* 12 Divide */ kind(kBinaryIn, kOutScalar, kBinaryRows),
    /* 13 MultiplyAdd */ kind(kMultiplyAddIn, kOutScalar, kMultiplyAddRows),
    /* 14 ParametricCurve */ kind(kParametricCurveIn, kOutFrame, kParametricCurveRows, kDefaultColorExtra),
    /* 15 Circle */ kind(kCircleIn, kOutFrame, kCircleRows),
    /* 16 Square */ kind(kSquareIn, kOutFrame, kSquareRows),
    /* 17 Polygon */ kind(kPolygonIn, kOutFrame, kPolygonRows),
    /* 18 Star */ kind(kStarIn, kOutFrame, kStarRows),
    /* 19 Wave */ kind(kWaveIn, kOutFrame, kWaveRows),
    /* 20 Rose */ kind(kRoseIn, kOutFrame, kRoseRows),
    /* 21 Spiral */ kind(kSpiralIn, kOutFrame, kSpiralRows),
    /* 22 Spirograph */ kind(kSpirographIn, kOutFrame, kSpirographRows, kRoseLikeExtra),
    /* 23 Rosette */ kind(kRoseIn, kOutFrame, kRosetteRows, kRoseLikeExtra),
    /* 24 WaveformTunnel */ kind(kWaveformTunnelIn, kOutFrame, kWaveformTunnelRows, kResolutionExtra),
    /* 25 Line */ kind(kLineIn, kOutFrame, kLineRows),
    /* 26 SpectrumBars */ kind(kSpectrumBarsIn, kOutFrame, kSpectrumBarsRows),
    /* 27 Cube */ kind(kSolidIn, kOutFrame, kSolidRows),
    /* 28 Pyramid */ kind(kSolidIn, kOutFrame, kSolidRows),
    /* 29 Octahedron */ kind(kSolidIn, kOutFrame, kSolidRows),
    /* 30 Sphere */ kind(kRoundSolidIn, kOutFrame, kRoundSolidRows),
    /* 31 Cylinder */ kind(kRoundSolidIn, kOutFrame, kRoundSolidRows),
    /* 32 Ndi */ no_inputs(kOutFrame),
    /* 33 File */ no_inputs(kOutFrame),
    /* 34 FxInput */ no_inputs(kOutFrame),
    /* 35 Text */ kind(kTextIn, kOutFrame, kTextRows, kTextExtra),
    /* 36 Draw */ kind(kDrawIn, kOutFrame, kDrawRows, kDrawExtra),
    /* 37 TrimPath */ kind(kTrimPathIn, kOutFrame, kTrimPathRows),
    /* 38 CameraProjection */ kind(kCameraIn, kOutFrame, kCameraRows),
    /* 39 Color */ kind(kColorHslIn, kColorOut, kColorRows, kColorExtra),
    /* 40 Dotter */ kind(kDotterIn, kOutFrame, kDotterRows, kDefaultColorExtra),
    /* 41 Duplicator */ kind(kDuplicatorIn, kOutFrame, kDuplicatorRows),
    /* 42 Colorize */ kind(kColorizeIn, kOutFrame, kColorizeRows, kDefaultColorExtra),
    /* 43 ToChannelsRgb */ kind(kToChannelsIn, kToChannelsOut, kToChannelsRows),
    /* 44 Phasor */ kind(kPhasorIn, kOutScalar, kPhasorRows, kPhasorExtra),
    /* 45 Bpm */ no_inputs(kBpmOut),
    /* 46 LaserIndex */ no_inputs(kLaserIndexOut),
    /* 47 Timecode */ no_inputs(kTimecodeOut),
    /* 48 LaserChase */ kind(kLaserChaseIn, kLaserChaseOut, kLaserChaseRows, kLaserChaseExtra),
    /* 49 Noise */ kind(kNoiseIn, kOutScalar, kNoiseRows),
    /* 50 Sin */ kind(kUnaryIn, kOutScalar, kUnaryRows),
    /* 51 Cos */ kind(kUnaryIn, kOutScalar, kUnaryRows),
    /* 52 Abs */ kind(kUnaryIn, kOutScalar, kUnaryRows),
    /* 53 Power */ kind(kPowerIn, kOutScalar, kPowerRows),
    /* 54 Min */ kind(kBinaryIn, kOutScalar, kBinaryRows),
    /* 55 Max */ kind(kBinaryIn, kOutScalar, kBinaryRows),
    /* 56 Mod */ kind(kBinaryIn, kOutScalar, kBinaryRows),
    /* 57 Clamp */ kind(kClampIn, kOutScalar, kClampRows),
    /* 58 Mix */ kind(kMixIn, kOutScalar, kMixRows),
    /* 59 MapRange */ kind(kMapRangeIn, kOutScalar, kMapRangeRows),
    /* 60 Remap */ kind(kRemapIn, kOutScalar, kRemapRows, kRemapExtra),
    /* 61 FromPolar */ kind(kFromPolarIn, kFromPolarOut, kFromPolarRows),
    /* 62 ToPolar */ kind(kToPolarIn, kToPolarOut, kToPolarRows),
    /* 63 Merge */ kind(kMergeIn, kOutFrame, kMergeRows),
    /* 64 ScalarSwitch */ kind(kScalarSwitchIn, kOutScalar, kScalarSwitchRows),
    /* 65 FrameSwitch */ kind(kFrameSwitchCutIn, kOutFrame, kFrameSwitchRows),
    /* 66 Brightness */ kind(kBrightnessIn, kOutFrame, kBrightnessRows),
    /* 67 Output */
    {NodeSchema{std::span<const InputSpec>(kOutputIn), {}, std::span<const SchemaRow>(kOutputRows)}, {}},
    /* 68 Note */ {NodeSchema{}, std::span<const ConfigField>(kNoteExtra)},
};

}  // namespace

std::optional<std::size_t> NodeSchema::input_index(std::string_view key) const {
  for (std::size_t i = 0; i < inputs.size(); ++i)
    if (inputs[i].key == key) return i;
  return std::nullopt;
}

std::optional<std::size_t> NodeSchema::output_index(std::string_view key) const {
  for (std::size_t i = 0; i < outputs.size(); ++i)
    if (outputs[i].key == key) return i;
  return std::nullopt;
}

NodeSchema schema_for_ordinal(std::uint8_t ordinal, ColorSpace space, BlendMode frame_switch_mode) {
  if (ordinal >= kNodeKindCount) return NodeSchema{};
  NodeSchema schema = kKinds[ordinal].schema;
  if (ordinal == kColorOrdinal) {
    if (space == ColorSpace::Hsv)
      schema.inputs = kColorHsvIn;
    else if (space == ColorSpace::Rgb)
      schema.inputs = kColorRgbIn;
  } else if (ordinal == kFrameSwitchOrdinal && frame_switch_mode != BlendMode::Cut) {
    schema.inputs = kFrameSwitchMixIn;
  }
  return schema;
}

NodeSchema schema_for_ordinal(std::uint8_t ordinal, ColorSpace space, std::uint8_t frame_switch_mode) {
  return schema_for_ordinal(ordinal, space, frame_switch_mode == 0 ? BlendMode::Cut : BlendMode::Fade);
}

std::span<const ConfigField> extra_settings_for_ordinal(std::uint8_t ordinal) {
  if (ordinal >= kNodeKindCount) return {};
  return kKinds[ordinal].extra;
}

std::vector<ConfigField> kind_settings_for_ordinal(std::uint8_t ordinal) {
  std::vector<ConfigField> fields;
  if (ordinal >= kNodeKindCount) return fields;
  for (const SchemaRow& row : kKinds[ordinal].schema.rows)
    if (const auto* c = row.config()) fields.push_back(c->field);
  const auto extra = kKinds[ordinal].extra;
  fields.insert(fields.end(), extra.begin(), extra.end());
  return fields;
}

}  // namespace quorvexia::engine::graph
