// Layer commands: adding, inserting, copying in, deleting, moving,
// selecting and converting the layers of one clip, and extracting a layer
// into the first free cell.
#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clip/draw_fit.hpp"
#include "engine/clip/model/clip.hpp"
#include "engine/clip/model/clip_ids.hpp"
#include "engine/clip/modulation/routings.hpp"
#include "engine/clip_handler/macro_convert.hpp"
#include "engine/graph/presets/preset_graph.hpp"
#include "engine/graph/presets/view.hpp"
#include "engine/show/beam_view.hpp"
#include "engine/util/log.hpp"
#include "runtime/pipeline/handlers/clip_commands.hpp"
#include "runtime/pipeline/handlers/clip_ops.hpp"
#include "runtime/pipeline/pipeline.hpp"

namespace quorvexia::runtime {

namespace {

namespace clip = engine::clip;

const engine::log::Logger& clip_log() {
  static const auto& logger = engine::log::get("quorvexia_runtime::pipeline::handlers::clip");
  return logger;
}

constexpr std::array<std::string_view, 7> kInputModeDisplayNames = {
    "Shape", "Lissajous", "File", "Video Input", "Laser Receiver", "Text", "Draw"};

std::string_view display_name(clip::InputMode mode) {
  const auto i = static_cast<std::size_t>(mode);
  return i < kInputModeDisplayNames.size() ? kInputModeDisplayNames[i] : kInputModeDisplayNames[0];
}

// A new layer is refused only when no layer id is left.
void refuse(const std::string& error, std::uint64_t clip_id) {
  clip_log().warn("Refusing a new layer in clip {}: {}", clip_id, error);
}

// Appends or inserts a layer; the selected clip selects it.
void put_layer(Pipeline& p, clip::Clip& c, clip::Layer layer, std::size_t index) {
  const bool selected = is_selected_clip(p, c);
  const std::uint64_t id = layer.id;
  auto& layers = c.layers.make_mut();
  layers.insert(layers.begin() + static_cast<std::ptrdiff_t>(index), std::move(layer));
  if (selected) p.selected_layer = id;
  p.marks.clips = true;
}

void layer_added(Pipeline& p, std::string_view mode) {
  p.services.output_hooks->capture("layer_added", {{"mode", std::string(mode)}});
}

std::string_view trim_end(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// A name not yet in `taken`: the name itself when free, else "{base} {k}"
// counting on from the name's trailing number (from 2 without one).
std::string unique_layer_name(const std::string& name, const std::set<std::string, std::less<>>& taken) {
  if (!taken.contains(name)) return name;
  std::string_view trimmed = trim_end(name);
  std::size_t digits = 0;
  while (digits < trimmed.size() && trimmed[trimmed.size() - 1 - digits] >= '0' &&
         trimmed[trimmed.size() - 1 - digits] <= '9')
    ++digits;
  std::optional<std::uint64_t> number;
  if (digits > 0) {
    std::uint64_t n = 0;
    const char* first = trimmed.data() + trimmed.size() - digits;
    const auto [ptr, ec] = std::from_chars(first, trimmed.data() + trimmed.size(), n);
    if (ec == std::errc{}) number = n;
  }
  const std::string base(trim_end(trimmed.substr(0, trimmed.size() - digits)));
  std::uint64_t k = number && *number < std::numeric_limits<std::uint64_t>::max() ? *number + 1 : 2;
  for (;; ++k) {
    std::string candidate = base + " " + std::to_string(k);
    if (!taken.contains(candidate)) return candidate;
  }
}

}  // namespace

bool add_layer(Pipeline& p, const ClipCommand::AddLayer& c) {
  auto* target = find_clip_mut(p, c.clip_id);
  if (!target) return false;
  const std::size_t n = target->layers.size() + 1;
  std::expected<clip::Layer, std::string> layer;
  switch (c.layer_type) {
    case clip::LayerType::Mask:
      layer = clip::Layer::new_mask("Mask " + std::to_string(n));
      break;
    case clip::LayerType::NodeGraph:
      layer = clip::Layer::new_node_graph("Layer " + std::to_string(n));
      break;
    case clip::LayerType::Simple:
      layer = clip::Layer::new_simple(std::string(display_name(c.input_mode)) + " " + std::to_string(n),
                                      c.input_mode);
      break;
  }
  if (!layer) {
    refuse(layer.error(), c.clip_id);
    return false;
  }
  clip_log().info("Added {} layer to clip {}", clip::name(c.layer_type), c.clip_id);
  put_layer(p, *target, std::move(*layer), target->layers.size());
  layer_added(p, clip::name(c.layer_type));
  sync_clip_handler(p, c.clip_id);
  return true;
}

bool insert_layer(Pipeline& p, ClipCommand::InsertLayer& c) {
  auto* target = find_clip_mut(p, c.clip_id);
  if (!target || !c.layer) return false;
  const std::size_t index = c.index.value_or(target->layers.size());
  if (index > target->layers.size()) return false;
  const auto mode = clip::name(c.layer->content.layer_type());
  put_layer(p, *target, std::move(*c.layer), index);
  layer_added(p, mode);
  sync_clip_handler(p, c.clip_id);
  return true;
}

bool add_layer_from_data(Pipeline& p, ClipCommand::AddLayerFromData& c) {
  clip_log().info("Added layer from data to clip {}", c.clip_id);
  auto* target = find_clip_mut(p, c.clip_id);
  if (!target || !c.layer) return false;
  put_layer(p, *target, std::move(*c.layer), target->layers.size());
  layer_added(p, "FromData");
  sync_clip_handler(p, c.clip_id);
  return true;
}

bool add_clip_as_layers(Pipeline& p, const ClipCommand::AddClipAsLayers& c) {
  clip_log().info("Adding clip {} as layers on clip {}", c.source_clip_id, c.target_clip_id);
  if (c.source_clip_id == c.target_clip_id) return false;
  const auto* source = p.find_clip(c.source_clip_id);
  auto* target = find_clip_mut(p, c.target_clip_id);
  if (!source || source->layers.empty() || !target) return false;
  if (!prepare_clip(p.clip_identities, *target)) return false;

  clip::Clip copy = *target;
  std::set<std::string, std::less<>> names;
  for (const auto& l : copy.layers) names.insert(l.name);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> layer_map;
  {
    auto& layers = copy.layers.make_mut();
    for (const auto& l : source->layers) {
      auto id = clip::draw_clip_id();
      if (!id) return false;
      clip::Layer added = l;
      added.id = *id;
      added.name = unique_layer_name(l.name, names);
      names.insert(added.name);
      layer_map.emplace_back(l.id, added.id);
      layers.push_back(std::move(added));
    }
  }

  std::map<std::uint64_t, std::uint64_t> modulator_map;
  for (const auto& m : source->modulation.modulators) {
    auto id = copy.modulation.try_allocate_modulator_id();
    if (!id) return false;
    clip::Modulator added = m;
    added.id = *id;
    modulator_map.emplace(m.id, *id);
    copy.modulation.modulators.push_back(std::move(added));
  }
  for (const auto& r : source->modulation.routings) {
    auto mod = modulator_map.find(r.source_id);
    if (mod == modulator_map.end()) continue;
    clip::ModulationTarget t = r.target;
    if (t.owner.is_modulator()) {
      const auto* driven =
          source->modulation.find_modulator(t.owner.modulator_type, t.owner.modulator_position);
      if (!driven) continue;
      const auto copied = modulator_map.find(driven->id);
      if (copied == modulator_map.end()) continue;
      const auto position = copy.modulation.modulator_position(copied->second);
      if (!position) continue;
      t.owner.modulator_position = *position;
    }
    std::optional<std::uint64_t> scope;
    if (r.layer_id) {
      auto l = std::ranges::find(layer_map, *r.layer_id, &std::pair<std::uint64_t, std::uint64_t>::first);
      if (l != layer_map.end()) scope = l->second;
    }
    auto added = copy.modulation.try_add_routing(mod->second, t, scope, r.amount);
    if (!added) return false;
    (*added)->invert = r.invert;
    (*added)->curve = r.curve;
  }
  copy.macros.merge_from(source->macros, layer_map, modulator_map);
  observe_clip(p.clip_identities, copy);

  const std::size_t count = layer_map.size();
  const std::uint64_t first_added = layer_map.front().second;
  *target = std::move(copy);
  if (is_selected_clip(p, *target)) p.selected_layer = first_added;
  p.marks.clips = true;
  sync_clip_handler(p, c.target_clip_id);
  p.services.output_hooks->capture("clip_added_as_layers", {{"layer_count", std::to_string(count)}});
  return true;
}

bool delete_layer(Pipeline& p, const ClipCommand::DeleteLayer& c) {
  clip_log().info("Deleting layer {} from clip {}", c.layer_id, c.clip_id);
  auto* target = find_clip_mut(p, c.clip_id);
  if (!target) return false;
  if (target->layers.size() == 1 && target->layers.front().id == c.layer_id)
    return handle_delete_clip(p, c.clip_id);
  const bool selected = is_selected_clip(p, *target);
  if (!target->layers.find(c.layer_id)) {
    sync_clip_handler(p, c.clip_id);
    return false;
  }
  std::erase_if(target->layers.make_mut(), [&](const auto& l) { return l.id == c.layer_id; });
  target->macros.remove_layer_params(c.layer_id);
  if (selected && p.selected_layer == c.layer_id) p.selected_layer = first_visible_layer(*target);
  p.marks.clips = true;
  sync_clip_handler(p, c.clip_id);
  return true;
}

bool extract_layer(Pipeline& p, const ClipCommand::ExtractLayer& c) {
  clip_log().info("Extracting layer {} from clip {}", c.layer_id, c.clip_id);
  const std::optional<std::uint64_t> width =
      c.columns ? engine::MaxColumns::limit(*c.columns).to_option() : std::nullopt;
  const auto cell = clip::find_empty_slot(p.clips, c.clip_id, width);
  auto id = clip::draw_clip_id();
  if (!id) {
    clip_log().warn("Refusing to extract layer {} from clip {}: {}", c.layer_id, c.clip_id, id.error());
    return false;
  }
  return handle_extract_layer_to_cell(p, c.clip_id, c.layer_id, cell.row, cell.column, *id);
}

bool move_layer(Pipeline& p, const ClipCommand::MoveLayer& c) {
  clip_log().info("Moving layer in clip {}: {} -> {}", c.clip_id, c.from, c.to);
  auto* target = find_clip_mut(p, c.clip_id);
  if (!target) return false;
  bool moved = false;
  if (c.from < target->layers.size() && c.to < target->layers.size()) {
    auto& layers = target->layers.make_mut();
    clip::Layer layer = std::move(layers[c.from]);
    layers.erase(layers.begin() + static_cast<std::ptrdiff_t>(c.from));
    layers.insert(layers.begin() + static_cast<std::ptrdiff_t>(c.to), std::move(layer));
    p.marks.clips = true;
    moved = true;
  }
  sync_clip_handler(p, c.clip_id);
  return moved;
}

void select_layer(Pipeline& p, const ClipCommand::SelectLayer& c) {
  const auto* target = p.find_clip(c.clip_id);
  if (!target || !target->layers.find(c.layer_id)) return;
  if (!is_selected_clip(p, *target)) handle_select_clip(p, c.clip_id);
  p.selected_layer = c.layer_id;
  send_clip_feedback(p, *target);
}

bool convert_layer(Pipeline& p, const ClipCommand::ConvertLayer& c) {
  const auto* stored = p.find_clip(c.clip_id);
  if (!stored) return false;
  const auto* layer = stored->layers.find(c.layer_id);
  if (!layer || layer->content.layer_type() != clip::LayerType::Simple) return false;

  clip::Clip copy = *stored;
  clip::SimpleLayerCommon common = layer->content.common();
  const clip::ClipModulationState modulation = copy.modulation;
  const engine::graph::MacroValueMap macro_values;
  const auto view = engine::graph::SimpleLayerView::of(common, modulation, macro_values);
  engine::graph::PresetGraph preset = engine::graph::PresetGraph::for_layer(view, c.layer_id);
  bool reset_draw = false;
  if (const auto* draw = common.source.get_if<clip::DrawSettings>()) {
    engine::graph::move_draw_document_into_preset(preset, *draw);
    reset_draw = true;
  } else if (const auto* text = common.source.get_if<clip::TextSettings>()) {
    engine::graph::move_text_settings_into_preset(preset, *text);
  }
  clip::LayerContent converted(clip::NodeGraphLayer{common, preset.graph});

  std::uint64_t converted_id = c.layer_id;
  auto& layers = copy.layers.make_mut();
  auto at = std::ranges::find(layers, c.layer_id, &clip::Layer::id);
  if (reset_draw) *at->content.common_mut().source.get_if<clip::DrawSettings>() = clip::DrawSettings{};
  if (c.in_place) {
    at->content = std::move(converted);
  } else {
    auto id = clip::draw_clip_id();
    if (!id) {
      clip_log().warn("Refusing to convert layer {} of clip {}: {}", c.layer_id, c.clip_id, id.error());
      return false;
    }
    converted_id = *id;
    std::vector<clip::ModulationRouting> copied;
    for (const auto& r : copy.modulation.routings) {
      if (r.layer_id == c.layer_id && !r.target.owner.is_modulator()) {
        copied.push_back(r);
        copied.back().layer_id = converted_id;
      }
    }
    at->visible = false;
    clip::Layer added;
    added.id = converted_id;
    added.name = at->name + " (Graph)";
    added.content = std::move(converted);
    added.opacity = at->opacity;
    layers.insert(at + 1, std::move(added));
    copy.modulation.routings.insert(copy.modulation.routings.end(), copied.begin(), copied.end());
    clip::keep_last_per_slot(copy.modulation.routings);
  }
  engine::clip_handler::remap_macros_to_converted_graph(copy, c.layer_id, converted_id,
                                                        preset.bindings.base_values);
  if (!prepare_clip(p.clip_identities, copy)) {
    clip_log().error("Cannot convert layer because modulation identities are exhausted");
    return false;
  }
  *find_clip_mut(p, c.clip_id) = std::move(copy);
  p.selected_layer = converted_id;
  p.marks.clips = true;
  sync_clip_handler(p, c.clip_id);
  return true;
}

bool convert_layer_to_draw(Pipeline& p, const ClipCommand::ConvertLayerToDraw& c) {
  auto* target = find_clip_mut(p, c.clip_id);
  if (!target) return false;
  const auto points = p.services.clip_hooks->last_rendered_points(p, c.clip_id, c.layer_id);
  if (!points) return false;
  clip::BakedDrawing baked = clip::bake_points_to_objects(*points, 400, 0.005f);
  if (baked.objects.empty()) return false;
  if (baked.coarsened)
    clip_log().info("Convert to Draw layer: coarsened fit to keep {} anchors within budget",
                    baked.anchor_count);
  const auto* source = target->layers.find(c.layer_id);
  if (!source) return false;
  auto layer = clip::Layer::new_simple(source->name + " (Draw)", clip::InputMode::Draw);
  if (!layer) {
    refuse(layer.error(), c.clip_id);
    return false;
  }
  layer->opacity = source->opacity;
  if (auto* draw = layer->content.common_mut().source.get_if<clip::DrawSettings>()) {
    *draw = clip::DrawSettings{};
    draw->objects = std::move(baked.objects);
  }
  const std::uint64_t new_id = layer->id;
  auto& layers = target->layers.make_mut();
  auto at = std::ranges::find(layers, c.layer_id, &clip::Layer::id);
  at->visible = false;
  layers.insert(at + 1, std::move(*layer));
  p.selected_layer = new_id;
  p.marks.clips = true;
  sync_clip_handler(p, c.clip_id);
  return true;
}

}  // namespace quorvexia::runtime
