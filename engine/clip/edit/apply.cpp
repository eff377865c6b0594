// Applying clip edits: parameter and colour writes, layer changes, source
// changes over one or all layers, and the dispatch to the graph,
// modulation and macro halves.
#include <algorithm>
#include <cmath>

#include "engine/clip/edit/clip_edit.hpp"
#include "engine/clip/model/clip.hpp"
#include "engine/clip/param_metadata.hpp"
#include "engine/util/utf8.hpp"

namespace quorvexia::engine::clip {

ClipEdit::ClipEdit(const ClipEdit&) = default;
ClipEdit::ClipEdit(ClipEdit&&) noexcept = default;
ClipEdit& ClipEdit::operator=(const ClipEdit&) = default;
ClipEdit& ClipEdit::operator=(ClipEdit&&) noexcept = default;
ClipEdit::~ClipEdit() = default;
bool operator==(const ClipEdit& a, const ClipEdit& b) { return a.edit == b.edit; }

namespace {

using Result = std::expected<EditOutcome, ClipEditError>;

Result refused(ClipEditError e) { return std::unexpected(std::move(e)); }

bool opacity_ok(float v) { return std::isfinite(v) && v >= 0.0f && v <= 1.0f; }

Result write_param_edit(Clip& clip, const ClipEdit::WriteParam& e) {
  if (!std::isfinite(e.value)) return refused(ClipEditError::TargetRejected{});
  std::optional<ParameterType> param;
  if (const auto* m = std::get_if<WriteTarget::Modulator>(&e.target.target)) param = m->param;
  if (const auto* c = std::get_if<WriteTarget::Component>(&e.target.target)) param = c->param;
  if (param) {
    const ParameterMetadata m = metadata(*param);
    if (e.value < m.min || e.value > m.max) return refused(ClipEditError::TargetRejected{});
  }
  if (const auto* m = std::get_if<WriteTarget::Modulator>(&e.target.target);
      m && !find_modulator(clip, m->modulator))
    return refused(ClipEditError::ModulatorNotFound{});
  if (!write_param(clip, e.scope, e.target, e.value)) return refused(ClipEditError::TargetRejected{});
  return EditOutcome{};
}

Result layer_edit(Clip& clip, std::uint64_t layer_id, const LayerEdit& edit) {
  const auto& list = clip.layers.get();
  const auto found = std::ranges::find(list, layer_id, &Layer::id);
  if (found == list.end()) return refused(ClipEditError::LayerNotFound{});
  const auto position = static_cast<std::size_t>(found - list.begin());
  LayerEdit::Patch change;
  if (const auto* n = std::get_if<LayerEdit::SetName>(&edit.op)) change.name = n->name;
  if (const auto* v = std::get_if<LayerEdit::SetVisibility>(&edit.op)) change.visible = v->visible;
  if (const auto* o = std::get_if<LayerEdit::SetOpacity>(&edit.op)) change.opacity = o->opacity;
  if (const auto* p = std::get_if<LayerEdit::Patch>(&edit.op)) change = *p;
  if (change.opacity && !opacity_ok(*change.opacity)) return refused(ClipEditError::TargetRejected{});
  if (change.to_index && *change.to_index >= list.size()) return refused(ClipEditError::TargetRejected{});

  auto& layers = clip.layers.make_mut();
  Layer& layer = layers[position];
  if (change.name) layer.name = std::move(*change.name);
  if (change.visible) layer.visible = *change.visible;
  if (change.opacity) layer.opacity = *change.opacity;
  if (change.to_index && *change.to_index != position) {
    Layer moved = std::move(layer);
    layers.erase(layers.begin() + static_cast<std::ptrdiff_t>(position));
    layers.insert(layers.begin() + static_cast<std::ptrdiff_t>(*change.to_index), std::move(moved));
  }
  return EditOutcome{};
}

// ---- source edits ----

// The source kind an edit needs; none for the two that apply to any layer.
std::optional<InputMode> needed_mode(const ContentEdit& e) {
  switch (e.op.index()) {
    case 2:
    case 3:
      return InputMode::Text;
    case 4:
    case 7:
      return InputMode::File;
    case 5:
      return InputMode::Lissajous;
    case 6:
      return InputMode::Shape;
    case 8:
      return InputMode::Draw;
    default:
      return std::nullopt;
  }
}

SourceMatchMode match_mode(const ContentEdit& e) {
  return std::visit(
      [](const auto& op) {
        if constexpr (requires { op.mode; }) {
          if constexpr (std::is_same_v<std::decay_t<decltype(op.mode)>, SourceMatchMode>) return op.mode;
        }
        return SourceMatchMode::RequireMatching;
      },
      e.op);
}

enum class SourceStep : std::uint8_t { Changed, Skipped };

// Applies the edit to one copy of a layer's settings.
std::expected<SourceStep, ClipEditError> apply_source(SimpleLayerCommon& common, const ContentEdit& edit,
                                                      bool all_layers) {
  if (const auto needed = needed_mode(edit); needed && common.input_mode() != *needed) {
    if (match_mode(edit) == SourceMatchMode::Coerce)
      common.set_input_mode(*needed);
    else if (all_layers)
      return SourceStep::Skipped;
    else
      return std::unexpected(ClipEditError::TargetRejected{});
  }
  using C = ContentEdit;
  auto& source = common.source;
  if (const auto* m = std::get_if<C::SetInputMode>(&edit.op)) {
    common.set_input_mode(m->mode);
  } else if (const auto* n = std::get_if<C::SetNdiSource>(&edit.op)) {
    common.set_input_mode(InputMode::Ndi);
    source.get_if<NdiSettings>()->ndi_source = n->source;
  } else if (const auto* t = std::get_if<C::SetText>(&edit.op)) {
    source.get_if<TextSettings>()->text = t->text;
  } else if (const auto* f = std::get_if<C::SetFontPath>(&edit.op)) {
    source.get_if<TextSettings>()->font_path = f->path;
  } else if (const auto* p = std::get_if<C::SetFilePath>(&edit.op)) {
    const auto& current = source.get_if<FileSettings>()->image_path;
    if (p->path != current.value_or(std::string())) {
      if (p->path.empty()) return std::unexpected(ClipEditError::EmptyFilePath{});
      common.set_file_source(p->path);
    }
  } else if (const auto* w = std::get_if<C::SetWaveform>(&edit.op)) {
    auto* lissajous = source.get_if<LissajousSettings>();
    Oscillator& o = w->axis == OscillatorAxis::X   ? lissajous->x
                    : w->axis == OscillatorAxis::Y ? lissajous->y
                                                   : lissajous->z;
    o.waveform = w->waveform;
  } else if (const auto* k = std::get_if<C::SetShapeKind>(&edit.op)) {
    source.get_if<ShapeSettings>()->kind = k->kind;
  } else if (const auto* i = std::get_if<C::SetIldaPlaybackMode>(&edit.op)) {
    source.get_if<FileSettings>()->ilda_playback_mode = i->playback_mode;
  } else if (const auto* d = std::get_if<C::SetDrawObjects>(&edit.op)) {
    source.get_if<DrawSettings>()->objects = d->objects;
  }
  return SourceStep::Changed;
}

// Paths go into project files as JSON text, which holds only UTF-8.
bool paths_storable(const ContentEdit& edit) {
  if (const auto* f = std::get_if<ContentEdit::SetFilePath>(&edit.op)) return is_valid_utf8(f->path);
  if (const auto* f = std::get_if<ContentEdit::SetFontPath>(&edit.op))
    return !f->path || is_valid_utf8(*f->path);
  return true;
}

Result content_edit(Clip& clip, const LayerScope& scope, const ContentEdit& edit) {
  const auto& list = clip.layers.get();
  std::vector<std::size_t> targets;
  if (const auto* specific = std::get_if<LayerScope::Specific>(&scope.scope)) {
    const auto found = std::ranges::find(list, specific->layer_id, &Layer::id);
    if (found == list.end()) return refused(ClipEditError::LayerNotFound{});
    targets.push_back(static_cast<std::size_t>(found - list.begin()));
  } else {
    if (list.empty()) return refused(ClipEditError::LayerNotFound{});
    for (std::size_t i = 0; i < list.size(); ++i) targets.push_back(i);
  }
  if (!paths_storable(edit)) return refused(ClipEditError::TargetRejected{});
  std::vector<std::pair<std::size_t, LayerContent>> kept;
  for (std::size_t i : targets) {
    LayerContent copy = list[i].content;
    auto step = apply_source(copy.common_mut(), edit, scope.is_all());
    if (!step) return refused(step.error());
    if (*step == SourceStep::Changed) kept.emplace_back(i, std::move(copy));
  }
  if (kept.empty()) return refused(ClipEditError::TargetRejected{});
  auto& layers = clip.layers.make_mut();
  for (auto& [i, content] : kept) layers[i].content = std::move(content);
  return EditOutcome{};
}

}  // namespace

std::expected<EditOutcome, ClipEditError> apply_clip_edit(Clip& clip, const ClipEdit& edit) {
  return std::visit(
      [&clip](const auto& e) -> Result {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, ClipEdit::WriteParam>) {
          return write_param_edit(clip, e);
        } else if constexpr (std::is_same_v<T, ClipEdit::WriteColorRgb>) {
          if (!write_color_rgb(clip, e.scope, e.owner, e.rgb[0], e.rgb[1], e.rgb[2]))
            return refused(ClipEditError::TargetRejected{});
          return EditOutcome{};
        } else if constexpr (std::is_same_v<T, ClipEdit::Layer>) {
          return layer_edit(clip, e.layer_id, e.op);
        } else if constexpr (std::is_same_v<T, ClipEdit::Graph>) {
          return apply_graph_edit(clip, e.layer_id, e.op);
        } else if constexpr (std::is_same_v<T, ClipEdit::Content>) {
          return content_edit(clip, e.scope, e.op);
        } else if constexpr (std::is_same_v<T, ClipEdit::Modulation>) {
          return apply_modulation(clip, e.edit);
        } else {
          return apply_macro_edit(clip, e.link_index, e.op);
        }
      },
      edit.edit);
}

}  // namespace quorvexia::engine::clip
