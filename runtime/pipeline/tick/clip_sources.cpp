// The clip sources phase of a tick and the live inputs just before
// rendering: handlers kept only for clips the show needs, one warm-up at a
// time with back-off after failures, preview leases, laser receivers kept
// open for every receiver layer and their fresh geometry handed to layers.
#include "runtime/pipeline/tick/clip_sources.hpp"

#include <algorithm>

#include "engine/clip/model/clip.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/clips/clip_runtime.hpp"
#include "runtime/pipeline/clips/health.hpp"
#include "runtime/pipeline/pipeline.hpp"

namespace quorvexia::runtime {

namespace {

std::uint16_t receiver_port(engine::clip::ReceiverProtocol protocol) {
  return protocol == engine::clip::ReceiverProtocol::Idn ? 7255 : 5583;
}

const engine::clip::LaserReceiverSettings* receiver_of(const engine::clip::Layer& layer) {
  const auto* simple = std::get_if<engine::clip::SimpleLayerCommon>(&layer.content.variant());
  return simple == nullptr ? nullptr : simple->source.get_if<engine::clip::LaserReceiverSettings>();
}

}  // namespace

void PreviewLeases::request(std::uint64_t clip_id, ::quorvexia::dac::Instant now) {
  std::erase_if(leases, [&](const Lease& l) { return l.clip_id == clip_id; });
  if (leases.size() >= 2) {
    const auto first = std::min_element(leases.begin(), leases.end(), [](const Lease& a, const Lease& b) {
      return a.expires_at < b.expires_at;
    });
    leases.erase(first);
  }
  leases.push_back(Lease{now + kLease, clip_id, false});
}

void PreviewLeases::drop_expired(::quorvexia::dac::Instant now) {
  std::erase_if(leases, [&](const Lease& l) { return l.expires_at <= now; });
}

bool PreviewLeases::holds(std::uint64_t clip_id) const {
  return std::any_of(leases.begin(), leases.end(), [&](const Lease& l) { return l.clip_id == clip_id; });
}

void tick_clip_sources(Pipeline& p, ::quorvexia::dac::Instant now) {
  ClipSources& s = p.sources;
  const std::optional<std::uint64_t> selected = p.selected_clip_id();

  s.needed_spare.clear(s.needed_clips);
  if (selected) s.needed_spare.insert(s.needed_clips, *selected);
  p.output_groups->collect_held_clips(s.needed_clips, s.needed_spare);

  s.warm_clips.clear();
  for (std::uint64_t id : s.needed_clips) {
    if (!s.warmed_clips.contains(id)) s.warm_clips.insert(id);
  }

  s.preview_leases.drop_expired(now);

  // One clip warms up at a time: the pending choice or target stays while
  // valid, else the first untried clip, else the first whose retry is due.
  bool pending_valid = false;
  bool target_valid = false;
  std::optional<std::uint64_t> first_new;
  std::optional<std::uint64_t> first_retry;
  for (const engine::clip::Clip& clip : p.clips) {
    const std::uint64_t id = clip.id;
    if (s.needed_clips.contains(id) || s.warmed_clips.contains(id) || p.focused_clip_id == id ||
        s.preview_leases.holds(id)) {
      continue;
    }
    const bool is_target = s.warmup_target && s.warmup_target->first == id;
    if (is_target) target_valid = true;
    if (s.warmup_pending && s.warmup_pending->first == id) pending_valid = true;
    if (is_target) continue;
    if (const WarmupRetry* retry = p.warmup_schedule.entry(id)) {
      if (now >= retry->next_attempt && !first_retry) first_retry = id;
    } else if (!first_new) {
      first_new = id;
    }
  }
  if (!pending_valid) s.warmup_pending.reset();
  if (!target_valid) s.warmup_target.reset();
  if (!s.warmup_pending) {
    if (first_new) {
      s.warmup_pending.emplace(*first_new, now);
    } else if (first_retry) {
      s.warmup_pending.emplace(*first_retry, now);
    }
  }
  if (s.warmup_pending) s.warm_clips.insert(s.warmup_pending->first);
  if (s.warmup_target) s.warm_clips.insert(s.warmup_target->first);

  s.kept_clips = s.needed_clips;
  s.kept_clips.insert(s.warm_clips.begin(), s.warm_clips.end());
  if (p.focused_clip_id) s.kept_clips.insert(*p.focused_clip_id);
  for (const auto& lease : s.preview_leases.leases) s.kept_clips.insert(lease.clip_id);

  if (sync_file_errors(p.clips, p.clip_handlers)) p.marks.clips = true;

  std::erase_if(p.clip_handlers, [&](const auto& entry) { return !s.kept_clips.contains(entry.first); });

  s.handler_order.clear();
  if (selected && s.needed_clips.contains(*selected)) s.handler_order.emplace_back(*selected, true);
  for (bool needed : {true, false}) {
    for (const engine::clip::Clip& clip : p.clips) {
      if (selected && clip.id == *selected) continue;
      if (s.kept_clips.contains(clip.id) && s.needed_clips.contains(clip.id) == needed) {
        s.handler_order.emplace_back(clip.id, needed);
      }
    }
  }
  if (p.focused_clip_id && std::none_of(s.handler_order.begin(), s.handler_order.end(),
                                        [&](const auto& e) { return e.first == *p.focused_clip_id; })) {
    s.handler_order.emplace_back(*p.focused_clip_id, s.needed_clips.contains(*p.focused_clip_id));
  }

  for (const auto& [id, needed] : s.handler_order) {
    auto handler = p.clip_handlers.find(id);
    if (handler == p.clip_handlers.end()) {
      const engine::clip::Clip* clip = p.find_clip(id);
      if (clip == nullptr && p.external_focus_clip && p.external_focus_clip->id == id)
        clip = &*p.external_focus_clip;
      if (clip == nullptr) continue;
      handler = p.clip_handlers.emplace(id, p.services.clip_runtimes->new_background(*clip)).first;
    }
    handler->second->poll_file_preparation();
    handler->second->submit_file_preparation(needed);
  }

  s.wanted_receivers.clear();
  for (const engine::clip::Clip& clip : p.clips) {
    for (const engine::clip::Layer& layer : clip.layers) {
      const auto* receiver = receiver_of(layer);
      if (receiver == nullptr) continue;
      const std::pair<std::uint16_t, std::uint8_t> key{
          receiver_port(receiver->receiver_protocol), static_cast<std::uint8_t>(receiver->receiver_protocol)};
      if (std::find(s.wanted_receivers.begin(), s.wanted_receivers.end(), key) == s.wanted_receivers.end()) {
        s.wanted_receivers.push_back(key);
        p.services.laser_receivers->ensure(key.first, key.second);
      }
    }
  }
  p.services.laser_receivers->update();
  p.services.laser_receivers->cleanup_unused(s.wanted_receivers);
}

void tick_live_inputs(Pipeline& p, ::quorvexia::dac::Instant now) {
  for (const engine::clip::Clip& clip : p.clips) {
    const auto handler = p.clip_handlers.find(clip.id);
    if (handler == p.clip_handlers.end()) continue;
    for (const engine::clip::Layer& layer : clip.layers) {
      const auto* receiver = receiver_of(layer);
      if (receiver == nullptr) continue;
      const auto latest = p.services.laser_receivers->latest(
          receiver_port(receiver->receiver_protocol), static_cast<std::uint8_t>(receiver->receiver_protocol));
      if (latest && latest->last_arrival && latest->geometry &&
          now - *latest->last_arrival <= kReceiverStaleAfter) {
        handler->second->receive_laser_geometry(layer.id, latest->geometry);
      } else {
        handler->second->clear_laser_geometry(layer.id);
      }
    }
  }
}

}  // namespace quorvexia::runtime
