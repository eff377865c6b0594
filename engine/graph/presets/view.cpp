// The simple-layer view, the building of a layer's preset, the drawing and
// text hand-over and the macro owner of a parameter owner.
#include "engine/graph/presets/view.hpp"

#include "engine/clip/modulation/modulation_state.hpp"
#include "engine/graph/presets/frame.hpp"

namespace quorvexia::engine::graph {

SimpleLayerView SimpleLayerView::of(const clip::SimpleLayerCommon& common,
                                    const clip::ClipModulationState& modulation,
                                    const MacroValueMap& macro_values) {
  SimpleLayerView view{.common = common,
                       .dotter = common.dotter,
                       .duplicator = common.duplicator,
                       .output = common.output,
                       .camera = common.camera,
                       .modulation = modulation,
                       .macro_values = macro_values,
                       .color_fade_ends = common.color_fade_ends,
                       .input_mode = common.input_mode(),
                       .color_override = common.color_override};
  view.lissajous = common.source.get_if<clip::LissajousSettings>();
  view.shape = common.source.get_if<clip::ShapeSettings>();
  view.text = common.source.get_if<clip::TextSettings>();
  view.draw = common.source.get_if<clip::DrawSettings>();
  return view;
}

bool SimpleLayerView::apply_color() const {
  return input_mode == clip::InputMode::Shape || input_mode == clip::InputMode::Text || color_override;
}

PresetGraph SimpleLayerView::build_preset(std::uint64_t layer_id) const {
  // A layer without lissajous settings hands over the default axes, which
  // is what a new lissajous source holds.
  static const clip::LissajousSettings kDefaultAxes{};
  std::optional<clip::ShapeSettings> shape_settings;
  if (shape != nullptr) shape_settings = *shape;
  return build_frame_mode_preset_with_shape(input_mode, common.color, lissajous ? *lissajous : kDefaultAxes,
                                            camera, dotter, color_fade_ends, duplicator, output, modulation,
                                            layer_id, apply_color(), shape_settings);
}

namespace {

// The preset's source node when it is of kind K.
template <class K>
K* source_kind(PresetGraph& preset) {
  if (!preset.source_node || *preset.source_node >= preset.graph.nodes().size()) return nullptr;
  if (!preset.graph.nodes()[*preset.source_node].kind.is<K>()) return nullptr;
  return preset.graph.nodes_mut()[*preset.source_node].kind.get_if<K>();
}

}  // namespace

void move_draw_document_into_preset(PresetGraph& preset, const clip::DrawSettings& draw) {
  if (auto* node = source_kind<kinds::Draw>(preset)) node->document = clip::DrawDocument::make(draw.objects);
}

void move_text_settings_into_preset(PresetGraph& preset, const clip::TextSettings& text) {
  if (auto* node = source_kind<kinds::Text>(preset)) node->settings = text;
}

std::optional<clip::MacroOwner> macro_owner_from(const clip::ParameterOwner& owner,
                                                 const clip::ClipModulationState& modulation) {
  using K = clip::OwnerKind;
  using M = clip::MacroOwnerKind;
  auto of = [](M kind) { return std::optional(clip::MacroOwner::of(kind)); };
  switch (owner.kind) {
    case K::XOscillator:
    case K::XPhasor:
      return of(M::XOscillator);
    case K::YOscillator:
    case K::YPhasor:
      return of(M::YOscillator);
    case K::ZOscillator:
    case K::ZPhasor:
      return of(M::ZOscillator);
    case K::DotterPhasor:
    case K::Dotter:
      return of(M::Dotter);
    case K::ShapePhasor:
    case K::Shape:
      return of(M::Shape);
    case K::Color:
      return of(M::Color);
    case K::Transform:
      return of(M::Transform);
    case K::Duplicator:
      return of(M::Duplicator);
    case K::Camera:
      return of(M::Camera);
    case K::File:
      return of(M::File);
    case K::Text:
      return of(M::Text);
    case K::Mask:
      return of(M::Mask);
    case K::Draw:
      return of(M::Draw);
    case K::DotColor:
      return std::nullopt;
    case K::Modulator: {
      const clip::Modulator* m = modulation.find_modulator(owner.modulator_type, owner.modulator_position);
      if (m == nullptr) return std::nullopt;
      return clip::MacroOwner::modulator(m->id);
    }
  }
  return std::nullopt;
}

}  // namespace quorvexia::engine::graph
