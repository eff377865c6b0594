// A layer's file playback as the pipeline reads and seeks it, and phasor
// restarts asked for by clip commands.
#include "engine/clip_handler/layer/handler.hpp"
#include "engine/clip_handler/preset_runtime.hpp"
#include "engine/input/handler/file_handler.hpp"

namespace quorvexia::engine::clip_handler {

namespace {

bool sequence_media(const input::FileHandler& f) {
  if (!f.content()) return false;
  const auto& v = f.content()->value;
  return std::holds_alternative<input::LoadedContent::Authored>(v) ||
         std::holds_alternative<input::LoadedContent::SvgSequence>(v) ||
         std::holds_alternative<input::LoadedContent::ObjSequence>(v);
}

}  // namespace

std::optional<input::PlaybackInfo> LayerHandler::playback_info() const {
  const input::FileHandler* f = file();
  return f != nullptr ? f->playback_info() : std::nullopt;
}

void LayerHandler::seek_playback(std::uint64_t frame_index) {
  input::FileHandler* f = file();
  if (f == nullptr || !sequence_media(*f)) return;
  f->seek(static_cast<std::size_t>(frame_index));
}

std::optional<LoopInfo> LayerHandler::playback_loop_info(float default_rate) const {
  const input::FileHandler* f = file();
  if (f == nullptr || !sequence_media(*f)) return std::nullopt;
  const auto info = f->loop_info(default_rate);
  if (!info) return std::nullopt;
  return LoopInfo{info->first, info->second};
}

void LayerHandler::reset_preset_phasor(const clip::ParameterOwner& owner) {
  PresetGraphRuntime* p = graph.preset();
  if (!std::exchange(preset_synced, true) && p != nullptr) p->sync(view());
  if (p == nullptr || !p->preset) return;
  const graph::PresetGraph& preset = *p->preset;
  std::optional<std::size_t> node;
  switch (owner.kind) {
    case clip::OwnerKind::XPhasor:
      node = preset.x_phasor_node;
      break;
    case clip::OwnerKind::YPhasor:
      node = preset.y_phasor_node;
      break;
    case clip::OwnerKind::ZPhasor:
      node = preset.z_phasor_node;
      break;
    case clip::OwnerKind::DotterPhasor:
      node = preset.dotter_phasor_node;
      break;
    case clip::OwnerKind::ShapePhasor:
      node = preset.shape_phasor_node;
      break;
    case clip::OwnerKind::Modulator:
      for (const clip::Modulator& m : modulation->modulators) {
        if (m.mode != owner.modulator_type) continue;
        const auto ordinal = preset.bindings.modulator_ordinals.find(m.id);
        if (ordinal == preset.bindings.modulator_ordinals.end() ||
            ordinal->second != owner.modulator_position)
          continue;
        if (const auto phasor = preset.oscillator_phasors.find(m.id);
            phasor != preset.oscillator_phasors.end())
          node = phasor->second;
        break;
      }
      break;
    default:
      break;
  }
  if (!node || *node >= preset.graph.nodes().size()) return;
  p->evaluator.request_phasor_reset(preset.graph.nodes()[*node].stable_id);
}

void LayerHandler::request_phasor_reset(std::uint64_t node_stable_id) {
  graph.evaluator().request_phasor_reset(node_stable_id);
}

}  // namespace quorvexia::engine::clip_handler
