// Declarations of the kinds whose frames come from outside the graph: video
// input, file, effect input and text pass their source frame on; a drawing
// also reveals itself along its path.
#include "engine/graph/kinds/media.hpp"

#include <array>

#include "engine/graph/eval/node_eval.hpp"
#include "engine/graph/kinds/kind_info.hpp"
#include "engine/graph/kinds/port_builders.hpp"
#include "engine/graph/node_kind.hpp"
#include "engine/graph/ops/trim.hpp"

namespace quorvexia::engine::graph::kinds {
namespace {

using namespace ports;

// The frame the player supplied for this node; null when there is none.
const Frame* source_frame(NodeEval& e) {
  const auto& frames = e.sources().source_frames;
  const auto it = frames.find(e.position());
  return it == frames.end() || !it->second ? nullptr : &it->second;
}

std::expected<Frame, EvalError> pass_source_frame(NodeEval& e) {
  const Frame* f = source_frame(e);
  return f ? *f : empty_frame();
}

template <class K>
constexpr KindInfo source_kind(std::string_view title, std::string_view description) {
  return KindInfo{.name = K::kName,
                  .title = title,
                  .description = description,
                  .schema = tables({}, kOutFrame, {}),
                  .make = &starting_default<K>,
                  .evaluation = {.frame = &pass_source_frame}};
}

// ---- Text ----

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
constexpr std::array kTextExtra{ConfigField::TextString,     ConfigField::TextAnchor,
                                ConfigField::TextResolution, ConfigField::TextScaleX,
                                ConfigField::TextScaleY,     ConfigField::TextLetterSpacing,
                                ConfigField::TextTrim};

// ---- Draw ----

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
constexpr std::array kDrawExtra{ConfigField::DrawDocument, ConfigField::DrawWidth};
constexpr std::array<std::string_view, 6> kDrawWords = {"drawing", "sketch", "pencil", "pen", "path", "ink"};

struct DrawIn {
  static constexpr std::size_t progress = input_index(kDrawIn, "progress");
  static constexpr std::size_t trail = input_index(kDrawIn, "trail");
  static constexpr std::size_t tail_fade = input_index(kDrawIn, "tail_fade");
};

float unit_clamp(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The drawing (the player's frame for this node) revealed up to Progress,
// over Trail behind it; whole when nothing is hidden.
std::expected<Frame, EvalError> eval_draw(NodeEval& e) {
  const Frame* f = source_frame(e);
  if (f == nullptr) return empty_frame();
  const float p = unit_clamp(e.once(DrawIn::progress)), t = unit_clamp(e.once(DrawIn::trail)),
              fade = unit_clamp(e.once(DrawIn::tail_fade));
  const float start = p - t > 0.0f ? p - t : 0.0f;
  if (p >= 1.0f && start <= 0.0f && fade <= 0.0f) return *f;
  return e.write([&](FrameGraph& out) { apply_animated_trim_path_into(**f, start, p, fade, out); });
}

}  // namespace

constinit const KindInfo Ndi::kInfo = source_kind<Ndi>("Video Input", "Video input from NDI.");
constinit const KindInfo File::kInfo = source_kind<File>("File", "ILDA, SVG, or OBJ file input.");
// The effect input is placed by the effect chain, never offered to add.
constinit const KindInfo FxInput::kInfo = source_kind<FxInput>("Input", "");

constinit const KindInfo Text::kInfo{
    .name = kName,
    .title = "Text",
    .description = "Text string rendered to paths.",
    .schema = tables(kTextIn, kOutFrame, kTextRows),
    .extra_settings = kTextExtra,
    .make =
        [] {
          Text k;
          k.settings = clip::TextSettings{.font_path = std::nullopt,
                                          .text = std::string(),
                                          .scale_x = 1.0f,
                                          .scale_y = 1.0f,
                                          .letter_spacing = 1.0f,
                                          .trim = 0.0f,
                                          .anchor_x = clip::AnchorX::Center,
                                          .resolution = clip::ResolutionSetting::High};
          return NodeKind(std::move(k));
        },
    .evaluation = {.frame = &pass_source_frame},
};

constinit const KindInfo Draw::kInfo{
    .name = kName,
    .title = "Draw",
    .description = "Hand-drawn paths, edited on the preview.",
    .search_words = kDrawWords,
    .schema = tables(kDrawIn, kOutFrame, kDrawRows),
    .extra_settings = kDrawExtra,
    .make =
        [] {
          Draw k;
          k.document = clip::DrawDocument::make(clip::DrawObjectList{});
          k.width = kDefaultDrawNodeWidth;
          return NodeKind(std::move(k));
        },
    .evaluation = {.frame = &eval_draw},
};

}  // namespace quorvexia::engine::graph::kinds
