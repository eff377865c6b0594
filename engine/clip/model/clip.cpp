#include "engine/clip/model/clip.hpp"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "engine/clip/model/clip_ids.hpp"

namespace quorvexia::engine::clip {

Clip::Clip() = default;
Clip::Clip(const Clip&) = default;
Clip::Clip(Clip&&) noexcept = default;
Clip& Clip::operator=(const Clip&) = default;
Clip& Clip::operator=(Clip&&) noexcept = default;
Clip::~Clip() = default;

std::expected<Clip, std::string> Clip::make_default() {
  auto id = draw_clip_id();
  if (!id) return std::unexpected(id.error());
  auto layer = Layer::make_default();
  if (!layer) return std::unexpected(layer.error());
  Clip clip;
  clip.id = *id;
  clip.collapsed_boards = {"layers", "camera", "dotter", "duplicator", "output", "macros"};
  clip.layers = LayerList({std::move(*layer)});
  return clip;
}

std::expected<Clip, std::string> Clip::new_at_column(std::uint64_t column) {
  auto clip = make_default();
  if (clip) clip->column = column;
  return clip;
}

std::optional<ClipVideoSource> Clip::video_source() const {
  // Clips are made with a layer, but a list built in code may be empty.
  if (layers.empty()) return std::nullopt;
  const SimpleLayerCommon& common = layers.front().content.common();
  const auto* ndi = common.source.get_if<NdiSettings>();
  if (!ndi) return std::nullopt;
  if (ndi->spout_source) return ClipVideoSource{ClipVideoSource::Kind::Spout, *ndi->spout_source};
  if (ndi->syphon_source) return ClipVideoSource{ClipVideoSource::Kind::Syphon, *ndi->syphon_source};
  if (ndi->ndi_source) return ClipVideoSource{ClipVideoSource::Kind::Ndi, *ndi->ndi_source};
  return std::nullopt;
}

std::string Clip::slot_indicator() const {
  if (layers.empty()) return {};
  if (layers.size() > 1) return std::to_string(layers.size());
  const LayerContent& content = layers.front().content;
  switch (content.layer_type()) {
    case LayerType::NodeGraph:
      return "N";
    case LayerType::Mask:
      return "M";
    case LayerType::Simple:
      break;
  }
  static constexpr std::string_view kModeLetters = "SLFNRTD";
  const auto mode = static_cast<std::size_t>(content.common().input_mode());
  return std::string(1, kModeLetters[mode < kModeLetters.size() ? mode : 0]);
}

LayerContent* Clip::layer_content_mut() {
  if (layers.empty()) return nullptr;
  return &layers.make_mut().front().content;
}

const LayerContent* Clip::layer_content_or_first(std::optional<std::uint64_t> layer_id) const {
  if (layer_id)
    if (const Layer* layer = layers.find(*layer_id)) return &layer->content;
  return layers.empty() ? nullptr : &layers.front().content;
}

bool Clip::output_param_driven(std::uint64_t layer_id, ParameterType param) const {
  const bool routed = std::ranges::any_of(modulation.routings, [&](const ModulationRouting& r) {
    return r.target.owner.kind == OwnerKind::Transform && r.target.param == param && r.layer_id == layer_id;
  });
  if (routed) return true;
  const Layer* layer = layers.find(layer_id);
  return layer && layer->content.output_param_wired(param);
}

std::expected<ClipModulationState, ModulationIdentityError> with_stable_ids(
    const ClipModulationState& state) {
  std::unordered_set<std::uint64_t> seen;
  std::uint64_t next = state.next_modulator_id;
  for (const Modulator& m : state.modulators) {
    if (!seen.insert(m.id).second)
      return std::unexpected(ModulationIdentityError::DuplicateModulatorId{m.id});
    const std::uint64_t past = m.id == std::numeric_limits<std::uint64_t>::max() ? m.id : m.id + 1;
    next = std::max(next, past);
  }
  ClipModulationState repaired = state;
  repaired.next_modulator_id = next;
  if (auto routed = repaired.try_ensure_routing_ids(); !routed) return std::unexpected(routed.error());
  return repaired;
}

std::expected<void, ModulationIdentityError> Clip::try_ensure_stable_ids() {
  auto repaired = with_stable_ids(modulation);
  if (!repaired) return std::unexpected(repaired.error());
  modulation = std::move(*repaired);
  return {};
}

}  // namespace quorvexia::engine::clip
