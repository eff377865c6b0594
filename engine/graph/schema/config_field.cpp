#include <array>

#include "engine/graph/schema/config_field.hpp"

#include "engine/clip/param_metadata.hpp"

namespace quorvexia::engine::graph {

namespace {

constexpr std::array<std::string_view, kConfigFieldCount> kLabels = {
    "Waveform",     // OscillatorWaveform
    "Resolution",   // ShapeResolution
    "Mode",         // AudioMode
    "Channel",      // AudioChannel
    "Fall",         // AudioFall
    "Corner Mode",  // DotterCornerMode
    "Mirror",       // DuplicatorMirrorMode
    "Sync lasers",  // NoiseSyncAcrossLasers
    "Bipolar",      // SequencerBipolar
    "Beats",        // SequencerBeats
    "Rate",         // SequencerRate
    "Steps",        // RandomSteps
    "Sync lasers",  // RandomSyncAcrossLasers
    "Count On",     // CounterCountOn
    "Limit",        // CounterLimit
    "Wrap",         // PhasorWrap
    "Limit",        // MapRangeLimit
    "Bipolar",      // RemapBipolar
    "Mode",         // BlendMode
    "Pivot",        // LinePivot
    "BPM Sync",     // PhasorBpmSync
    "Rate",         // PhasorSyncRate
    "Direction",    // ChaseDirection
    "BPM Sync",     // ChaseBpmSync
    "Rate",         // ChaseSyncRate
    "N",            // RoseN
    "D",            // RoseD
    "Space",        // ColorSpace
    "Duration",     // EnvelopeDuration
    "Keyframes",    // CurveKeyframes
    "Curve",        // RemapCurve
    "Snap",         // SequencerSnap
    "Seed",         // SequencerSeed
    "Gain",         // AudioGain
    "Freq Low",     // AudioFreqLow
    "Freq High",    // AudioFreqHigh
    "Window",       // AudioWaveformWindow
    "Universe",     // DmxUniverse
    "Channel",      // DmxChannel
    "Address",      // OscAddress
    "Argument",     // OscArgIndex
    "Channel",      // MidiChannel
    "Source",       // MidiSource
    "Number",       // MidiNumber
    "Color",        // DefaultColor
    "Text",         // TextString
    "Anchor",       // TextAnchor
    "Resolution",   // TextResolution
    "Scale X",      // TextScaleX
    "Scale Y",      // TextScaleY
    "Spacing",      // TextLetterSpacing
    "Trim",         // TextTrim
    "Drawing",      // DrawDocument
    "Text",         // NoteText
    "Width",        // NoteWidth
    "Width",        // CurveWidth
    "Width",        // DrawWidth
};

struct FieldPath {
  std::array<std::string_view, 2> keys;
  std::uint8_t length;
};

constexpr std::array<FieldPath, kConfigFieldCount> kPaths = {{
    FieldPath{{"waveform"}, 1},                      // OscillatorWaveform
    FieldPath{{"resolution"}, 1},                    // ShapeResolution
    FieldPath{{"params", "mode"}, 2},                // AudioMode
    FieldPath{{"params", "channel"}, 2},             // AudioChannel
    FieldPath{{"params", "fall"}, 2},                // AudioFall
    FieldPath{{"corner_mode"}, 1},                   // DotterCornerMode
    FieldPath{{"mirror_mode"}, 1},                   // DuplicatorMirrorMode
    FieldPath{{"sync_across_lasers"}, 1},            // NoiseSyncAcrossLasers
    FieldPath{{"params", "bipolar"}, 2},             // SequencerBipolar
    FieldPath{{"params", "beats"}, 2},               // SequencerBeats
    FieldPath{{"params", "rate_sync_rate"}, 2},      // SequencerRate
    FieldPath{{"params", "steps"}, 2},               // RandomSteps
    FieldPath{{"params", "sync_across_lasers"}, 2},  // RandomSyncAcrossLasers
    FieldPath{{"count_on"}, 1},                      // CounterCountOn
    FieldPath{{"limit"}, 1},                         // CounterLimit
    FieldPath{{"unbounded"}, 1},                     // PhasorWrap
    FieldPath{{"limit"}, 1},                         // MapRangeLimit
    FieldPath{{"bipolar"}, 1},                       // RemapBipolar
    FieldPath{{"mode"}, 1},                          // BlendMode
    FieldPath{{"pivot"}, 1},                         // LinePivot
    FieldPath{{"bpm_sync"}, 1},                      // PhasorBpmSync
    FieldPath{{"bpm_sync_rate"}, 1},                 // PhasorSyncRate
    FieldPath{{"direction"}, 1},                     // ChaseDirection
    FieldPath{{"bpm_sync"}, 1},                      // ChaseBpmSync
    FieldPath{{"bpm_sync_rate"}, 1},                 // ChaseSyncRate
    FieldPath{{"rose_n"}, 1},                        // RoseN
    FieldPath{{"rose_d"}, 1},                        // RoseD
    FieldPath{{"space"}, 1},                         // ColorSpace
    FieldPath{{"params", "duration"}, 2},            // EnvelopeDuration
    FieldPath{{"params", "keyframes"}, 2},           // CurveKeyframes
    FieldPath{{"curve"}, 1},                         // RemapCurve
    FieldPath{{"params", "snap"}, 2},                // SequencerSnap
    FieldPath{{"params", "seed"}, 2},                // SequencerSeed
    FieldPath{{"params", "gain"}, 2},                // AudioGain
    FieldPath{{"params", "freq_low"}, 2},            // AudioFreqLow
    FieldPath{{"params", "freq_high"}, 2},           // AudioFreqHigh
    FieldPath{{"params", "waveform_window_ms"}, 2},  // AudioWaveformWindow
    FieldPath{{"params", "universe"}, 2},            // DmxUniverse
    FieldPath{{"params", "channel"}, 2},             // DmxChannel
    FieldPath{{"params", "address"}, 2},             // OscAddress
    FieldPath{{"params", "arg_index"}, 2},           // OscArgIndex
    FieldPath{{"params", "channel"}, 2},             // MidiChannel
    FieldPath{{"params", "source"}, 2},              // MidiSource
    FieldPath{{"params", "number"}, 2},              // MidiNumber
    FieldPath{{"default_color"}, 1},                 // DefaultColor
    FieldPath{{"settings", "text"}, 2},              // TextString
    FieldPath{{"settings", "anchor_x"}, 2},          // TextAnchor
    FieldPath{{"settings", "resolution"}, 2},        // TextResolution
    FieldPath{{"settings", "scale_x"}, 2},           // TextScaleX
    FieldPath{{"settings", "scale_y"}, 2},           // TextScaleY
    FieldPath{{"settings", "letter_spacing"}, 2},    // TextLetterSpacing
    FieldPath{{"settings", "trim"}, 2},              // TextTrim
    FieldPath{{"document"}, 1},                      // DrawDocument
    FieldPath{{"text"}, 1},                          // NoteText
    FieldPath{{"width"}, 1},                         // NoteWidth
    FieldPath{{"width"}, 1},                         // CurveWidth
    FieldPath{{"width"}, 1},                         // DrawWidth
}};

// The corner-mode, noise-sync and sequencer-bipolar texts are left empty
// here: they are the help texts of the modulatable parameters of the same
// names (see description()), so a simple layer's control and the node's row
// explain the setting in the same words.
constexpr std::array<std::string_view, kConfigFieldCount> kDescriptions = {
    /* OscillatorWaveform */
    "Sine, Triangle, Square, or Saw. Pulse Width appears only for Square, and Slope only for the other "
    "shapes.",
    /* ShapeResolution */ "Sets how many points are sampled along the path.",
    /* AudioMode */
    "Loudness (single level value), Spectrum (the frequency spectrum, swept across the frame from Freq Low "
    "to Freq High), or Waveform (the amplitude shape of the audio, always 0 or above).",
    /* AudioChannel */
    "Which audio input channel Waveform mode reads. Loudness follows the loudest channel, and Spectrum "
    "analyzes a mix of all channels.",
    /* AudioFall */
    "Envelope decay time in seconds for Loudness and Spectrum modes. Short values snap to transients; longer "
    "values smooth them out.",
    /* DotterCornerMode */ {},
    /* DuplicatorMirrorMode */ "Flips every other copy along the chosen axis for symmetrical patterns.",
    /* NoiseSyncAcrossLasers */ {},
    /* SequencerBipolar */ {},
    /* SequencerBeats */ "Length of the cycle in beats at the default rate, from 1 to 16.",
    /* SequencerRate */
    "Speed of the cycle as a multiple of the tempo, from bpm/32 up to 8×bpm. At bpm one cycle lasts Beats "
    "beats; 2×bpm halves that and bpm/2 doubles it.",
    /* RandomSteps */
    "Length of the sequence, 1 to 64 values, before it repeats. A bounded sequence keeps the output "
    "loopable.",
    /* RandomSyncAcrossLasers */
    "When enabled, all lasers roll the same value. When disabled, each laser rolls its own.",
    /* CounterCountOn */
    "Beat counts once on every beat. Trigger counts each time Trigger rises through 0.5, whether it is wired "
    "or set by MIDI, OSC or a macro.",
    /* CounterLimit */
    "What happens at Min and Max. Off keeps counting past them, Clamp holds at them, Loop jumps back to the "
    "other end, Zigzag turns around.",
    /* PhasorWrap */
    "When off, the output keeps counting up (1, 2, 3, …) instead of jumping back to 0 after each cycle.",
    /* MapRangeLimit */
    "What happens outside the From range. Off keeps scaling past the To range, Clamp holds at its ends, Loop "
    "wraps back to the start, Zigzag bounces back and forth.",
    /* RemapBipolar */
    "Reads Value as −1 to 1 and outputs −1 to 1, for bipolar signals such as an Oscillator or Noise. Off, "
    "both are 0 to 1.",
    /* BlendMode */
    "Cut jumps from A to B when Selector reaches 0.5. The other modes transition as Mix goes from 0 to 1: "
    "Fade dims A out while B dims in, Wipe draws less of A and more of B along the path, and Morph moves A's "
    "paths into the shape of B's, pairing them in order.",
    /* LinePivot */
    "Where the line's origin sits: at its Base, its Center, or its Tip. Angle and the camera's Roll rotate "
    "around it.",
    /* PhasorBpmSync */
    "When on, the ramp follows the tempo at Rate and Speed (Hz) is ignored. It counts the global beat "
    "position, so every synced Phasor stays in step.",
    /* PhasorSyncRate */
    "Cycle speed as a multiple of the tempo, from bpm/32 up to 8×bpm. At bpm the ramp cycles every 2 beats, "
    "at 2×bpm every beat, and at bpm/2 every 4 beats (one bar).",
    /* ChaseDirection */
    "How Phase moves the lit window across the lasers: Forward from the first laser to the last, Reverse the "
    "other way, Bounce there and back within one 0–1 of Phase, Random through a shuffled order that "
    "reshuffles each time Phase starts over.",
    /* ChaseBpmSync */
    "Unused: kept so older projects load. To drive the chase from the tempo, wire a BPM-synced Phasor into "
    "Phase.",
    /* ChaseSyncRate */
    "Unused: kept so older projects load. To drive the chase from the tempo, wire a BPM-synced Phasor into "
    "Phase.",
    /* RoseN */
    "Only the starting value of the input of the same name, used when the node is added or a graph leaves "
    "that input out. After that the input draws: set or wire the input, not this.",
    /* RoseD */
    "Only the starting value of the input of the same name, used when the node is added or a graph leaves "
    "that input out. After that the input draws: set or wire the input, not this.",
    /* ColorSpace */
    "What channel_0, channel_1 and channel_2 are, each 0–1: Hsl (hue, saturation, lightness), Hsv (hue, "
    "saturation, value) or Rgb (red, green, blue). The inputs keep their keys; their labels change.",
    /* EnvelopeDuration */
    "Only the starting value of the Duration input, in seconds. After that the input sets the duration.",
    /* CurveKeyframes */
    "The curve, edited in the node's curve editor: a list of {phase, value, curve} keyframes, phase 0–1 "
    "along one cycle.",
    /* RemapCurve */
    "The transfer curve, edited in the node's curve editor: {keyframes: [{phase, value, curve}]} sorted by "
    "phase, phase the input and value the output, both 0–1.",
    /* SequencerSnap */ "The note length keyframe phases snap to while editing. Playback is unaffected.",
    /* SequencerSeed */ "Picks which values random keyframes roll; changing it rerolls them all.",
    /* AudioGain */ "Only the starting value of the input of the same name. After that the input sets it.",
    /* AudioFreqLow */ "Only the starting value of the input of the same name. After that the input sets it.",
    /* AudioFreqHigh */
    "Only the starting value of the input of the same name. After that the input sets it.",
    /* AudioWaveformWindow */
    "How much recent audio, from 5 to 3000 ms, is spread across the frame. Waveform mode only.",
    /* DmxUniverse */ "The DMX universe to read, from 0.",
    /* DmxChannel */ "The channel to read, 1 to 512. The output is its merged value as 0–1.",
    /* OscAddress */
    "The OSC address to read, starting with /. A pattern with wildcards matches several addresses; the "
    "latest matching message wins.",
    /* OscArgIndex */ "Which argument of the message to read, from 0.",
    /* MidiChannel */ "The MIDI channel, from 0 (channel 1) to 15.",
    /* MidiSource */
    "Cc reads a controller's value as 0–1. Note reads a note's velocity as 0–1 on note-on and 0 on note-off.",
    /* MidiNumber */ "The CC or note number, 0 to 127.",
    /* DefaultColor */
    "The colour the color input has while nothing is wired to it, as [r, g, b], each 0–1. Dotter ignores it: "
    "unwired, its dots keep the frame's colours.",
    /* TextString */ "The text to draw.",
    /* TextAnchor */ "Horizontal alignment of the text: Left, Center or Right.",
    /* TextResolution */ "Sets how many points are sampled along the path.",
    /* TextScaleX */
    "Ignored: the node's input of the same name (spacing for Letter Spacing) always sets it.",
    /* TextScaleY */
    "Ignored: the node's input of the same name (spacing for Letter Spacing) always sets it.",
    /* TextLetterSpacing */
    "Ignored: the node's input of the same name (spacing for Letter Spacing) always sets it.",
    /* TextTrim */ "Ignored: the node's input of the same name (spacing for Letter Spacing) always sets it.",
    /* DrawDocument */
    "The drawing, {\"objects\": [...]}, edited on the node's canvas. Left out, the node draws the layer's "
    "own Draw document.",
    /* NoteText */ "The note's text.",
    /* NoteWidth */ "The node's width in the node editor. Layout only.",
    /* CurveWidth */ "The node's width in the node editor. Layout only.",
    /* DrawWidth */ "The node's width in the node editor. Layout only.",
};

std::size_t index_of(ConfigField f) {
  const auto i = static_cast<std::size_t>(f);
  return i < kConfigFieldCount ? i : 0;
}

}  // namespace

std::string_view label(ConfigField f) { return kLabels[index_of(f)]; }

std::span<const std::string_view> path(ConfigField f) {
  const FieldPath& p = kPaths[index_of(f)];
  return std::span<const std::string_view>(p.keys.data(), p.length);
}

std::string_view description(ConfigField f) {
  switch (f) {
    case ConfigField::DotterCornerMode:
      return clip::metadata(clip::ParameterType::DotterCornerMode).help.value_or("");
    case ConfigField::NoiseSyncAcrossLasers:
      return clip::metadata(clip::ParameterType::NoiseSyncAcrossLasers).help.value_or("");
    case ConfigField::SequencerBipolar:
      return clip::metadata(clip::ParameterType::SequencerBipolar).help.value_or("");
    default:
      return kDescriptions[index_of(f)];
  }
}

}  // namespace quorvexia::engine::graph
