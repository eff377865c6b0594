// The clip handler: construction, sync, control inputs, the tick with its
// composition, per-laser evaluation, automation, and what the pipeline reads.
#include "engine/clip_handler/clip.hpp"

#include <cmath>
#include <utility>

#include "engine/clip/model/clip.hpp"
#include "engine/clip_handler/compose.hpp"
#include "engine/clip_handler/layer_stack.hpp"
#include "engine/clip_handler/mask_modulation.hpp"
#include "engine/frame/path_order.hpp"
#include "engine/input/handler/file_handler.hpp"
#include "engine/util/recycled_shared.hpp"

namespace quorvexia::engine::clip_handler {

struct ClipHandler::Scratch {
  MaskScratch mask;
  DerivedFrameStorage derived;
  RecycledShared<FrameGraph> composed;  // the tick's composed frames
  FrameGraph spare_segments;            // point storage for the compositions
  // One laser's layer frames, in stack order (masks hold none), until composed.
  std::vector<std::pair<const LayerSlot*, graph::Frame>> laser_items;
  // The per-laser frames handed out shared; each laser keeps its last one
  // until its next, so there are about two per laser showing the clip.
  RecycledShared<FrameGraph, 64> laser_frames;
  FrameGraph laser_spare_segments;  // point storage for the per-laser compositions
};

namespace {

constexpr float kTimecodeJumpSeconds = 0.01f;

SharedModulation shared_modulation(const clip::Clip& clip) {
  return std::make_shared<const clip::ClipModulationState>(clip.modulation);
}

MaskEntry mask_entry(const LayerSlot& slot) {
  const clip::MaskLayer& m = slot.tick_mask ? *slot.tick_mask : *slot.mask;
  return MaskEntry{m.mask_shape, m.feather, slot.opacity, m.mask_mode};
}

bool mask_takes_part(const LayerSlot& slot) { return slot.visible && slot.opacity > kMaskOpacityThreshold; }

bool layer_takes_part(const LayerSlot& slot) {
  return slot.visible && slot.opacity > 0.0f && slot.handler && slot.handler->frame;
}

}  // namespace

ClipHandler::ClipHandler(const clip::Clip& clip, bool background)
    : dark_run_splitting_(clip.dark_run_splitting),
      stack_(std::make_unique<LayerStack>()),
      clip_id_(clip.id),
      scratch_(std::make_unique<Scratch>()) {
  stack_->background = background;
  stack_->sync(clip.id, clip.layers.get(), shared_modulation(clip));
}

ClipHandler ClipHandler::make(const clip::Clip& clip) { return new_with_loading(clip, false); }
ClipHandler ClipHandler::new_background(const clip::Clip& clip) { return new_with_loading(clip, true); }
ClipHandler ClipHandler::new_with_loading(const clip::Clip& clip, bool background) {
  return ClipHandler(clip, background);
}
ClipHandler::ClipHandler(ClipHandler&&) noexcept = default;
ClipHandler& ClipHandler::operator=(ClipHandler&&) noexcept = default;
ClipHandler::~ClipHandler() = default;

void ClipHandler::sync(const clip::Clip& clip) {
  dark_run_splitting_ = clip.dark_run_splitting;
  stack_->sync(clip_id_, clip.layers.get(), shared_modulation(clip));
}

void ClipHandler::set_dmx_values(std::shared_ptr<const graph::DmxValues> values) {
  for (LayerSlot& s : stack_->slots)
    if (s.handler) s.handler->control_snapshots.dmx = values;
  stack_->control_snapshots.dmx = std::move(values);
}
void ClipHandler::set_osc_values(std::shared_ptr<const graph::OscValues> values) {
  for (LayerSlot& s : stack_->slots)
    if (s.handler) s.handler->control_snapshots.osc = values;
  stack_->control_snapshots.osc = std::move(values);
}
void ClipHandler::set_midi_values(std::shared_ptr<const graph::MidiValues> values) {
  for (LayerSlot& s : stack_->slots)
    if (s.handler) s.handler->control_snapshots.midi = values;
  stack_->control_snapshots.midi = std::move(values);
}

// ---- tick ----

void ClipHandler::process_tick(const TickContext& ctx) {
  local_time_ = ctx.time - start_time_;
  beats_ = ctx.beats;
  tick_masks_and_layers(ctx);

  frame_ = compose_tick();
  if (frame_) {
    ++frame_counter_;
    ++output_counter_;
  }
  derive_path_and_point_frames(frame_, path_frame_, point_frame_, scratch_->derived);
}

void ClipHandler::tick_masks_and_layers(const TickContext& ctx) {
  const SharedModulation modulation = stack_->modulation;
  const EvalTime clip_time = EvalTime::from_tick(ctx, start_time_);
  const SourceInputs inputs{clip_time, *ctx.audio, *ctx.spectra, stack_->control_snapshots};
  for (LayerSlot& slot : stack_->slots) {
    if (slot.handler) slot.handler->process_tick(ctx);
    if (slot.mask) {
      if (!slot.tick_mask) slot.tick_mask.emplace(*slot.mask);
      update_tick_mask(*slot.tick_mask, *slot.mask, slot.mask_writes, slot.mask_modulator, modulation,
                       stack_->clip_id, slot.layer_id, inputs);
    }
  }
}

ClipHandler::SharedFrame ClipHandler::compose_tick() {
  // The usual clip, one opaque layer and no mask after it, shares that
  // layer's frame without a copy.
  const LayerSlot* candidate = nullptr;
  bool shortcut = true;
  for (const LayerSlot& slot : stack_->slots) {
    if (slot.mask) {
      if (candidate != nullptr && mask_takes_part(slot)) {
        shortcut = false;
        break;
      }
      continue;
    }
    if (!layer_takes_part(slot)) continue;
    if (candidate != nullptr || !fully_opaque(slot.opacity)) {
      shortcut = false;
      break;
    }
    candidate = &slot;
  }
  if (shortcut && candidate != nullptr) return candidate->handler->frame;

  // Written into an earlier composed frame that nobody holds any more.
  std::shared_ptr<FrameGraph> out = scratch_->composed.next();
  Composition composition(scratch_->mask, scratch_->spare_segments, *out);
  for (const LayerSlot& slot : stack_->slots) {
    if (slot.mask) {
      if (mask_takes_part(slot)) composition.add_mask(mask_entry(slot));
    } else if (layer_takes_part(slot)) {
      composition.add_layer(*slot.handler->frame, slot.opacity);
    }
  }
  if (!composition.finish(&budget_warned_)) return nullptr;
  return out;
}

// ---- per laser ----

bool ClipHandler::is_laser_dependent() const {
  for (const LayerSlot& slot : stack_->slots)
    if (slot.visible && slot.handler && slot.handler->graph.is_laser_dependent()) return true;
  return false;
}

bool ClipHandler::compose_for_laser(const LaserContext& laser, const AudioTable& audio,
                                    const SpectrumTable& spectra, FrameGraph& spare, FrameGraph& out) {
  // The layers are evaluated first, so the frame is sized once for all of them.
  auto& items = scratch_->laser_items;
  items.clear();
  std::size_t segments = 0;
  for (LayerSlot& slot : stack_->slots) {
    if (!slot.visible) continue;
    if (slot.mask) {
      if (slot.opacity > kMaskOpacityThreshold) items.emplace_back(&slot, nullptr);
    } else if (slot.opacity > 0.0f && slot.handler) {
      if (graph::Frame frame = slot.handler->evaluate_for_laser(laser, audio, spectra)) {
        segments += frame->size();
        items.emplace_back(&slot, std::move(frame));
      }
    }
  }
  Composition composition(scratch_->mask, spare, out);
  composition.reserve(segments);
  for (const auto& [slot, frame] : items) {
    if (frame)
      composition.add_layer(*frame, slot->opacity);
    else
      composition.add_mask(mask_entry(*slot));
  }
  items.clear();  // the layers' frames go back to their evaluators
  return composition.finish(&budget_warned_);
}

std::optional<FrameGraph> ClipHandler::evaluate_for_laser(const LaserContext& laser, const AudioTable& audio,
                                                          const SpectrumTable& spectra) {
  // The frame is the caller's to keep: its segments are new.
  FrameGraph out;
  FrameGraph no_spare;
  if (!compose_for_laser(laser, audio, spectra, no_spare, out)) return std::nullopt;
  return out;
}

ClipHandler::SharedFrame ClipHandler::evaluate_for_laser_shared(const LaserContext& laser,
                                                                const AudioTable& audio,
                                                                const SpectrumTable& spectra) {
  // Written into an earlier per-laser frame that nobody holds any more.
  std::shared_ptr<FrameGraph> out = scratch_->laser_frames.next();
  if (!compose_for_laser(laser, audio, spectra, scratch_->laser_spare_segments, *out)) return nullptr;
  return out;
}

// ---- automation ----

void ClipHandler::set_automation_overrides(AutomationValues overrides,
                                           const LayerAutomationValues& layer_overrides) {
  for (LayerSlot& slot : stack_->slots) {
    const auto own = layer_overrides.find(slot.layer_id);
    const AutomationValues* layer = own != layer_overrides.end() ? &own->second : nullptr;
    if (slot.mask) {
      slot.mask_writes = mask_writes_from_overrides(overrides, layer);
    } else if (slot.handler) {
      graph::MacroValueMap& values = slot.handler->macro_values;
      values = overrides;
      if (layer != nullptr)
        for (const auto& [target, value] : *layer) values.insert_or_assign(target, value);
      slot.handler->preset_synced = false;
    }
  }
  automation_overrides_ = std::move(overrides);
}

void ClipHandler::clear_automation_overrides() {
  automation_overrides_.clear();
  for (LayerSlot& slot : stack_->slots) {
    slot.mask_writes.clear();
    if (slot.handler) {
      slot.handler->preset_synced = false;
      slot.handler->macro_values.clear();
    }
  }
}

// ---- layers ----

LayerHandler* ClipHandler::layer(std::uint64_t layer_id) {
  return const_cast<LayerHandler*>(std::as_const(*this).layer(layer_id));
}
const LayerHandler* ClipHandler::layer(std::uint64_t layer_id) const {
  for (const LayerSlot& slot : stack_->slots)
    if (slot.layer_id == layer_id) return slot.handler ? &*slot.handler : nullptr;
  return nullptr;
}
LayerHandler* ClipHandler::layer_or_first(std::optional<std::uint64_t> layer_id) {
  return const_cast<LayerHandler*>(std::as_const(*this).layer_or_first(layer_id));
}
const LayerHandler* ClipHandler::layer_or_first(std::optional<std::uint64_t> layer_id) const {
  if (layer_id)
    if (const LayerHandler* h = layer(*layer_id)) return h;
  if (stack_->slots.empty() || !stack_->slots.front().handler) return nullptr;
  return &*stack_->slots.front().handler;
}

// ---- what the pipeline reads ----

std::optional<input::PlaybackInfo> ClipHandler::playback_info() const {
  if (stack_->slots.empty() || !stack_->slots.front().handler) return std::nullopt;
  return stack_->slots.front().handler->playback_info();
}

std::shared_ptr<const NdiFrame> ClipHandler::latest_ndi_frame() const {
  for (const LayerSlot& slot : stack_->slots)
    if (slot.visible && slot.handler && slot.handler->latest_ndi_frame())
      return slot.handler->latest_ndi_frame();
  return nullptr;
}

std::vector<std::pair<std::uint64_t, ClipHandler::SharedPointFrame>> ClipHandler::layer_point_frames_visible()
    const {
  std::vector<std::pair<std::uint64_t, SharedPointFrame>> out;
  for (const LayerSlot& slot : stack_->slots)
    if (slot.visible && slot.handler && slot.handler->point_frame)
      out.emplace_back(slot.layer_id, slot.handler->point_frame);
  return out;
}

bool ClipHandler::sources_prepared() const {
  for (const LayerSlot& slot : stack_->slots)
    if (slot.handler)
      if (const input::FileHandler* f = slot.handler->file(); f != nullptr && !f->is_prepared()) return false;
  return true;
}

bool ClipHandler::all_envelopes_complete() const {
  for (const LayerSlot& slot : stack_->slots) {
    if (slot.handler && !slot.handler->graph.evaluator().envelopes_complete()) return false;
    if (slot.mask_modulator && !slot.mask_modulator->evaluator().envelopes_complete()) return false;
  }
  return true;
}

// ---- file layers ----

void ClipHandler::poll_file_preparation() {
  for (LayerSlot& slot : stack_->slots)
    if (slot.handler)
      if (auto* f = std::get_if<std::unique_ptr<input::FileHandler>>(&slot.handler->input); f && *f)
        input::FileHandler::poll_preparation(*f);
}

void ClipHandler::submit_file_preparation(bool allow_first_worker) {
  for (LayerSlot& slot : stack_->slots)
    if (slot.handler)
      if (input::FileHandler* f = slot.handler->file()) f->submit_preparation(allow_first_worker);
}

void ClipHandler::reload_file() {
  for (LayerSlot& slot : stack_->slots)
    if (slot.handler)
      if (input::FileHandler* f = slot.handler->file()) f->reload();
}

// ---- envelopes, timecode, loop recording ----

void ClipHandler::trigger_envelope(std::uint64_t envelope_id) {
  for (LayerSlot& slot : stack_->slots) {
    if (slot.handler)
      slot.handler->graph.evaluator().trigger_envelope(envelope_id,
                                                       static_cast<float>(slot.handler->eval_time.seconds));
    if (slot.mask)
      ensure_mask_modulator(slot.mask_modulator, stack_->modulation, stack_->clip_id)
          .trigger_envelope(envelope_id, static_cast<float>(local_time_));
  }
}

void ClipHandler::set_timecode_lock(bool locked, double frames, double frame_rate, double now) {
  if (!locked) {
    for (LayerSlot& slot : stack_->slots) {
      if (!slot.handler) continue;
      slot.handler->timecode_lock.reset();
      if (input::FileHandler* f = slot.handler->file()) f->unlock_timecode();
    }
    return;
  }
  if (!(frame_rate > 0.0)) {
    for (LayerSlot& slot : stack_->slots)
      if (slot.handler)
        if (input::FileHandler* f = slot.handler->file()) f->lock_to_timecode(frames, frame_rate);
    return;
  }
  const double s = std::max(frames / frame_rate, 0.0);
  start_time_ = now - s;
  for (LayerSlot& slot : stack_->slots) {
    if (!slot.handler) continue;
    LayerHandler& h = *slot.handler;
    if (input::FileHandler* f = h.file()) f->lock_to_timecode(frames, frame_rate);
    const double previous = h.timecode_lock ? *h.timecode_lock : now - h.start_time;
    h.start_time = now - s;
    h.timecode_lock = s;
    // A jump back by more than a hundredth of a second restarts envelopes.
    if (s < previous - static_cast<double>(kTimecodeJumpSeconds)) h.graph.evaluator().reset_envelopes();
  }
}

void ClipHandler::reset_for_loop_recording(double now) {
  start_time_ = now;
  for (LayerSlot& slot : stack_->slots) {
    if (slot.handler) {
      slot.handler->start_time = now;
      slot.handler->graph.evaluator().reset_envelopes();
      if (input::FileHandler* f = slot.handler->file()) f->rewind();
    }
    slot.mask_modulator.reset();
    slot.tick_mask.reset();
  }
}

}  // namespace quorvexia::engine::clip_handler
