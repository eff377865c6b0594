// Declarations of the kinds that route frames: Laser Chase (a frame dimmed
// by where a laser is in a chase), Merge, Frame Switch (cut or blend from A
// to B) and Output (the placement of the final frame).
#include "engine/graph/kinds/routing.hpp"

#include <array>
#include <cmath>

#include "engine/graph/eval/node_eval.hpp"
#include "engine/graph/kinds/kind_info.hpp"
#include "engine/graph/kinds/port_builders.hpp"
#include "engine/graph/node_kind.hpp"
#include "engine/graph/ops/blend.hpp"
#include "engine/graph/ops/chase.hpp"
#include "engine/graph/ops/frame_helpers.hpp"

namespace quorvexia::engine::graph::kinds {
namespace {

using namespace ports;

// ---- Laser Chase ----

constexpr std::array kLaserChaseIn{
    frame_in("frame", "Frame"),
    num("phase", "Phase", 0.0f, 0.0f, 1.0f, 0.005f, "Position of the brightness window in the sequence."),
    num("width", "Width", 1.0f, 0.0f, 16.0f, 0.1f, "How many lasers are lit at once."),
    num("fade", "Fade", 0.0f, 0.0f, 1.0f, 0.001f, "Softness of the brightness falloff at the window edges."),
};
constexpr auto kLaserChaseRows = input_rows(kLaserChaseIn);
constexpr std::array kLaserChaseOut{out_frame("frame", "Frame"), out("brightness", "Brightness")};
constexpr std::array kLaserChaseExtra{ConfigField::ChaseDirection, ConfigField::ChaseBpmSync,
                                      ConfigField::ChaseSyncRate};
constexpr std::array<std::string_view, 1> kLaserChaseOlderNames{"Chase"};

struct LaserChaseIn {
  static constexpr std::size_t frame = input_index(kLaserChaseIn, "frame");
  static constexpr std::size_t phase = input_index(kLaserChaseIn, "phase");
  static constexpr std::size_t width = input_index(kLaserChaseIn, "width");
  static constexpr std::size_t fade = input_index(kLaserChaseIn, "fade");
};
constexpr std::size_t kChaseBrightnessOutput = 1;
static_assert(kLaserChaseOut[kChaseBrightnessOutput].key == "brightness");

// This laser's brightness in the chase; 1 with fewer than two lasers.
Scalar eval_chase_brightness(NodeEval& e, std::size_t, std::size_t n) {
  using In = LaserChaseIn;
  const EvalSources& s = e.sources();
  const LaserChase& params = e.params<LaserChase>();
  const float phase = e.once(In::phase);
  const float width = e.once(In::width);
  const float fade = e.once(In::fade);
  if (s.laser_count < 2) return Scalar::uniform(1.0f, n);
  auto [at, made] = e.states().chases.try_emplace(e.stable_id());
  ChaseRandomState& state = at->second;
  if (made) state.rng = Rng(e.seed());
  return Scalar::uniform(
      laser_chase_brightness(params.direction, s.laser_index, s.laser_count, state, phase, width, fade), n);
}

// The input frame dimmed by the node's own brightness output.
std::expected<Frame, EvalError> eval_chase_frame(NodeEval& e) {
  auto f = e.frame(LaserChaseIn::frame);
  if (!f) return f;
  return e.dimmed(*f, e.own_scalar(kChaseBrightnessOutput, 1).first());
}

// ---- Merge ----

constexpr std::array kMergeIn{frame_in("a", "A"), frame_in("b", "B")};
constexpr auto kMergeRows = input_rows(kMergeIn);

// Every wired input's paths, in input order.
std::expected<Frame, EvalError> eval_merge(NodeEval& e) {
  std::shared_ptr<FrameGraph> out = e.frame_target();
  std::size_t at = 0;
  for (std::size_t input = 0; input < kMergeIn.size(); ++input) {
    if (!e.connected(input)) continue;
    auto f = e.frame(input);
    if (!f) return f;
    for (const FrameSegment& seg : **f) assign_segment(*out, at++, seg);
  }
  truncate_frame(*out, at);
  return out;
}

// ---- Frame Switch: with Cut the selector picks A or B; with the other
// blend modes it is the transition's mix ----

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
constexpr auto kFrameSwitchRows = config_then_inputs(ConfigField::BlendMode, kFrameSwitchCutIn);
constexpr std::array<std::string_view, 7> kFrameSwitchWords = {"blend", "cut",        "fade",     "wipe",
                                                               "morph", "transition", "crossfade"};

struct FrameSwitchIn {
  static constexpr std::size_t selector = input_index(kFrameSwitchCutIn, "selector");
  static constexpr std::size_t a = input_index(kFrameSwitchCutIn, "a");
  static constexpr std::size_t b = input_index(kFrameSwitchCutIn, "b");
  static constexpr std::size_t seam = input_index(kFrameSwitchCutIn, "seam");
  static constexpr std::size_t reverse = input_index(kFrameSwitchCutIn, "reverse");
};
static_assert(input_index(kFrameSwitchMixIn, "selector") == FrameSwitchIn::selector &&
              input_index(kFrameSwitchMixIn, "reverse") == FrameSwitchIn::reverse);

std::span<const InputSpec> frame_switch_inputs(ColorSpace, BlendMode mode) {
  if (mode != BlendMode::Cut) return kFrameSwitchMixIn;
  return kFrameSwitchCutIn;
}

// A non-finite selector shows nothing; the ends of a blend show A or B
// without blending.
std::expected<Frame, EvalError> eval_frame_switch(NodeEval& e) {
  using In = FrameSwitchIn;
  const float sel = e.once(In::selector);
  if (!std::isfinite(sel)) return empty_frame();
  const BlendMode mode = e.params<FrameSwitch>().mode;
  if (mode == BlendMode::Cut) return e.frame(sel < 0.5f ? In::a : In::b);
  if (sel <= 0.0f || sel >= 1.0f) return e.frame(sel <= 0.0f ? In::a : In::b);
  auto a = e.frame(In::a);
  if (!a) return a;
  auto b = e.frame(In::b);
  if (!b) return b;
  BlendParams params;
  params.amount = sel;
  params.seam = e.once(In::seam);
  params.mode = mode;
  params.reverse = e.once(In::reverse) >= 0.5f;
  MorphTrack& track = e.states().morph_tracks[MorphTrackKey{e.stable_id(), e.sources().laser_index}];
  return e.write([&](FrameGraph& out) { apply_blend_tracked_into(**a, **b, params, track, out); });
}

// ---- Output ----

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

struct OutputIn {
  static constexpr std::size_t frame = input_index(kOutputIn, "frame");
  static constexpr std::size_t scale_x = input_index(kOutputIn, "scale_x");
  static constexpr std::size_t scale_y = input_index(kOutputIn, "scale_y");
  static constexpr std::size_t shift_x = input_index(kOutputIn, "shift_x");
  static constexpr std::size_t shift_y = input_index(kOutputIn, "shift_y");
  static constexpr std::size_t rotation = input_index(kOutputIn, "rotation");
};

std::expected<Frame, EvalError> eval_output(NodeEval& e) {
  using In = OutputIn;
  auto f = e.frame(In::frame);
  if (!f) return f;
  OutputTransform t;
  t.scale_x = e.once(In::scale_x);
  t.scale_y = e.once(In::scale_y);
  t.shift_x = e.once(In::shift_x);
  t.shift_y = e.once(In::shift_y);
  t.rotation = e.once_natural(In::rotation);  // degrees
  return e.write([&](FrameGraph& out) { apply_output_transform_into(**f, t, out); });
}

}  // namespace

constinit const KindInfo LaserChase::kInfo{
    .name = kName,
    .title = "Laser Chase",
    .older_names = kLaserChaseOlderNames,
    .description = "Sequential laser brightness chase.",
    .schema = tables(kLaserChaseIn, kLaserChaseOut, kLaserChaseRows),
    .extra_settings = kLaserChaseExtra,
    .output_rate = OutputRate::Frame,
    .make =
        [] {
          return NodeKind(LaserChase{
              .direction = ChaseDirection::Forward, .bpm_sync = false, .bpm_sync_rate = clip::SyncRate::Bpm});
        },
    .evaluation = {.scalar = &eval_chase_brightness, .frame = &eval_chase_frame},
};

constinit const KindInfo Merge::kInfo{
    .name = kName,
    .title = "Merge",
    .description = "Combine multiple frames.",
    .schema = tables(kMergeIn, kOutFrame, kMergeRows),
    .make = &starting_default<Merge>,
    .evaluation = {.frame = &eval_merge},
};

constinit const KindInfo FrameSwitch::kInfo{
    .name = kName,
    .title = "Frame Switch",
    .description = "Cut, fade, wipe or morph from frame A to frame B.",
    .search_words = kFrameSwitchWords,
    .schema = tables(kFrameSwitchCutIn, kOutFrame, kFrameSwitchRows),
    .inputs_for = &frame_switch_inputs,
    .make = [] { return NodeKind(FrameSwitch{.mode = BlendMode::Cut}); },
    .evaluation = {.frame = &eval_frame_switch},
};

constinit const KindInfo Output::kInfo{
    .name = kName,
    .title = "Output",
    .description = "Final laser output: rotates, then scales, then shifts the frame.",
    .schema = tables(kOutputIn, {}, kOutputRows),
    .make = &starting_default<Output>,
    .evaluation = {.frame = &eval_output},
};

}  // namespace quorvexia::engine::graph::kinds
