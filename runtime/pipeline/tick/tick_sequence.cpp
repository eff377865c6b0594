// One tick of the show: timing, MIDI hot-plug, tempo feedback, cue playback,
// the clip loop, timecode and its jump check, the timeline, tweens, the
// timecode lock of timeline clips, laser assignments, the timeline's tempo,
// clip sources, the DAC phase, control inputs, live inputs, the recording
// pass and the output stage, with the slow-tick warning.
#include "runtime/pipeline/tick/tick_sequence.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/clip/model/clip.hpp"
#include "engine/pipeline/laser_mapping.hpp"
#include "engine/util/log.hpp"
#include "runtime/cue/cue_manager.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/handlers/cue_commands.hpp"
#include "runtime/pipeline/output/hooks.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/recording/control.hpp"
#include "runtime/pipeline/tick/clip_sources.hpp"
#include "runtime/pipeline/tick/show_tempo.hpp"
#include "runtime/pipeline/tick/timeline_playback.hpp"
#include "runtime/pipeline/tick/timeline_tempo.hpp"
#include "sync/clock/timecode_position.hpp"

namespace quorvexia::runtime {

namespace {

using ::quorvexia::dac::Duration;
using ::quorvexia::dac::Instant;

const engine::log::Logger& tick_log() {
  static const engine::log::Logger& l = engine::log::get("quorvexia_runtime::pipeline::lifecycle");
  return l;
}

bool over_5ms(Duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count() > 5; }

std::string set_text(const std::set<std::string>& names) {
  std::string out = "{";
  for (const auto& n : names) out += (out.size() > 1 ? ", \"" : "\"") + n + "\"";
  return out + "}";
}

void run_commands(Pipeline& p, std::vector<PipelineCommand> commands) {
  for (PipelineCommand& c : commands) p.handle_command(std::move(c));
}

std::int64_t frames_moved(std::uint64_t now, std::uint64_t before) {
  return static_cast<std::int64_t>(now) - static_cast<std::int64_t>(before);
}

// A jump makes the recording frames queued for rasterisation stale.
void invalidate_on_jump(Pipeline& p, std::int64_t moved) {
  if (timecode_jumped(moved, engine::exact_fps(p.show.timecode.rate), p.frame_rate)) {
    p.services.output_hooks->invalidate_raster_jobs(p);
  }
}

}  // namespace

ControlStateView control_state_view(const Pipeline& p) {
  const ShowControl& s = p.show;
  ControlStateView v;
  v.selected_clip_id = p.selected_clip_id();
  v.selected_layer_id = p.selected_layer;
  v.selected_output_group_id = p.selected_output_group;
  v.timecode_rate = s.timecode.rate;
  v.timecode_length_frames = s.timeline.end_frame.value_or(sync::max_position(s.timecode.rate));
  v.timecode_position_frames = s.timecode.frames;
  v.speed = p.speed_multiplier;
  v.bpm = effective_bpm(p);
  v.blackout = p.output.blackout();
  const engine::CueList* list = p.cues.active_list();
  v.cue_list_loop = list && list->loop_enabled;
  v.timecode_loop_clip = clip_loop_runs(p);
  v.audio_muted = s.timeline.audio_muted;
  v.cue_list_playing = s.cue_manager && s.cue_manager->playback() == CuePlayback::Playing;
  v.timecode_playing = s.timecode.playing();
  v.clips = p.clips;
  v.output_groups = p.output_groups->group_list();
  return v;
}

bool timecode_jumped(std::int64_t moved_frames, double timecode_fps, std::uint32_t frame_rate) {
  const double per_tick = std::max(timecode_fps / static_cast<double>(std::max<std::uint32_t>(frame_rate, 1)),
                                   std::numeric_limits<double>::epsilon());
  return moved_frames < 0 || static_cast<double>(moved_frames) > 2.0 * per_tick;
}

void tick_dacs(Pipeline& p) {
  ShowDacs& dacs = *p.services.dacs;
  const auto migrations = dacs.legacy_id_migrations();
  if (!migrations.empty()) p.lasers.migrate_dac_ids(migrations);

  if (!p.lasers.has_active_dac_names(p.active_dac_names)) {
    std::set<std::string> active = p.lasers.active_dac_names();
    tick_log().info("[DAC Discovery] Active DACs changed: {} -> {}", set_text(p.active_dac_names),
                    set_text(active));
    p.active_dac_names = active;
    dacs.set_allowed_device_ids(std::move(active));
  }

  auto& params = p.tick.stream_params;
  p.tick.spare.stream_params.clear(params);
  const auto& lasers = p.lasers.laser_list();
  const auto& profiles = p.laser_profiles.profile_list();
  for (const auto& [dac_name, laser_id] : p.output.active_dac_lasers(lasers, p.tick.laser_clip_assignments)) {
    const auto laser =
        std::find_if(lasers.begin(), lasers.end(), [&](const auto& l) { return l.id == laser_id; });
    if (laser == lasers.end()) continue;
    const auto& profile = engine::laser_profile::resolve_profile(laser->laser_profile_id, profiles);
    const auto centre = engine::pipeline::apply_corner_mapping(laser->corners, 0.5f, 0.5f);
    const float cx = centre ? (*centre)[0] : 0.5f;
    const float cy = centre ? (*centre)[1] : 0.5f;
    dac::DacStreamParams stream;
    stream.color_delay = std::chrono::microseconds(profile.color_shift_us);
    stream.park_x = 2.0f * std::clamp(cx, 0.0f, 1.0f) - 1.0f;
    stream.park_y = 2.0f * std::clamp(cy, 0.0f, 1.0f) - 1.0f;
    stream.pps = profile.pps;
    p.tick.spare.stream_params.assign(params, dac_name, stream);
  }
  if (params != p.tick.sent_stream_params) {
    p.tick.sent_stream_params = params;
    const auto started = std::chrono::steady_clock::now();
    dacs.set_stream_params(params);
    if (const auto took = std::chrono::steady_clock::now() - started; over_5ms(took)) {
      tick_log().warn("[PIPELINE PERF] set_stream_params took {}",
                      ::quorvexia::dac::duration_text_in_place(took).view());
    }
  }
  const auto update_started = std::chrono::steady_clock::now();
  dacs.update();
  if (const auto took = std::chrono::steady_clock::now() - update_started; over_5ms(took)) {
    tick_log().warn("[PIPELINE PERF] dac_manager.update took {}",
                    ::quorvexia::dac::duration_text_in_place(took).view());
  }
  // A set that counts its changes is read again only when they move
  // (build_state); any other after every update.
  if (!dacs.state_revision()) p.marks.dacs = true;
  const bool armed = dacs.any_armed();
  if (armed != p.any_armed) {
    p.any_armed = armed;
    tick_log().info("Arming state changed: any_armed={}", armed);
  }
}

void tick_control_inputs(Pipeline& p, Instant now) {
  ControlInputs& inputs = *p.services.control_inputs;
  auto clock_commands = inputs.midi_clock_commands();
  if (p.bpm_source == engine::BpmSource::MidiClock) run_commands(p, std::move(clock_commands));

  sync::InternalTimecode& clock = p.show.timecode;
  TimecodeReaders& readers = *p.services.timecode_readers;
  if (const auto mtc = readers.drain_mtc(now); mtc && clock.source == engine::TimecodeSource::Mtc) {
    const std::uint64_t before = clock.frames;
    clock.set_mtc_position(mtc->position, mtc->full_frame, now);
    invalidate_on_jump(p, frames_moved(clock.frames, before));
  }
  clock.update_mtc_signal(readers.mtc_signal_present(), now, p.show.ltc.freewheel_ms,
                          p.show.ltc.keep_running_on_loss);

  run_commands(p, inputs.midi_commands(control_state_view(p)));
  if (inputs.take_midi_selection_changed()) inputs.send_clip_selection_feedback(p.selected_clip_id());
  if (inputs.osc_enabled()) run_commands(p, inputs.osc_commands(control_state_view(p)));
  if (inputs.dmx_enabled()) {
    std::set<std::uint16_t> universes;  // DMX input nodes of clips and group effects
    run_commands(p, inputs.dmx_commands(control_state_view(p), universes, now));
  }
}

void PipelineTick::tick_at(Pipeline& p, Instant now) {
  // Fetched on every tick so that the logger's one-time registration (which
  // allocates and locks) happens on the first tick, not on the first slow one.
  const engine::log::Logger& perf_log = tick_log();
  const auto tick_start = std::chrono::steady_clock::now();
  ++p.frame_count;
  const Duration delta = now > p.last_tick_at ? now - p.last_tick_at : Duration::zero();
  p.last_tick_at = now;
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(delta);
  const float dt =
      static_cast<float>(whole.count()) +
      static_cast<float>(std::chrono::duration_cast<std::chrono::nanoseconds>(delta - whole).count()) / 1e9f;

  if (now - p.last_midi_refresh_at > std::chrono::seconds(2)) {
    p.handle_command(PipelineCommand::control(ControlCommand{ControlCommand::RefreshMidiDevices{}}));
    p.last_midi_refresh_at = now;
  }

  const LinkSnapshot link = link_snapshot(p);
  const float bpm = effective_bpm(p);
  if (std::fabs(bpm - p.last_bpm_feedback) > 0.01f) {
    p.services.control_inputs->send_bpm_feedback(bpm);
    p.last_bpm_feedback = bpm;
  }

  tick_cue_playback(p, dt, bpm);

  sync::InternalTimecode& clock = p.show.timecode;
  clock.end_frame = p.show.timeline.end_frame;
  keep_clip_loop(p);

  const std::uint64_t before = clock.frames;
  clock.tick_at(now);
  if (clock.frames < before) p.output_groups->clear_all_tweens();
  TimecodeReaders& readers = *p.services.timecode_readers;
  if (const auto ltc = readers.poll_ltc()) clock.set_smpte_position(ltc->position);
  clock.update_smpte_signal(readers.ltc_signal_present(), now, p.show.ltc.freewheel_ms,
                            p.show.ltc.keep_running_on_loss);
  invalidate_on_jump(p, frames_moved(clock.frames, before));

  // A group launched by hand while the timeline was paused returns to the
  // timeline once the clock plays or moves.
  auto& preview = p.show.timeline_preview_groups;
  if (!preview.empty() && (clock.playing() || clock.frames != p.show.timeline_preview_position))
    preview.clear();
  if (p.show.active_controller == ActiveController::Timeline) apply_timeline(p);

  // A paused cue list holds the fades its cues started.
  const bool cues_paused = p.show.active_controller == ActiveController::Cues && p.show.cue_manager &&
                           p.show.cue_manager->playback() == CuePlayback::Paused;
  p.output_groups->tick_tweens_internal(cues_paused ? std::optional(output_group::FadeSource::Cue)
                                                   : std::nullopt);
  lock_timeline_clips(p, now);

  TickTables& t = p.tick;
  t.spare.clips.clear(t.laser_clip_assignments);
  t.spare.groups.clear(t.laser_groups);
  t.spare.opacity.clear(t.laser_group_opacity);
  for (const auto& [laser, assignment] : p.output_groups->effective_clip_assignments_with_groups()) {
    t.spare.clips.assign(t.laser_clip_assignments, laser, assignment.first);
    t.spare.groups.assign(t.laser_groups, laser, assignment.second);
    t.spare.opacity.assign(t.laser_group_opacity, laser,
                           p.output_groups->group_effective_opacity(assignment.second));
  }
  tick_timeline_tempo(p, link, now);

  tick_clip_sources(p, now);
  const auto ndi_done = std::chrono::steady_clock::now();
  tick_dacs(p);
  const auto dac_done = std::chrono::steady_clock::now();
  tick_control_inputs(p, now);
  tick_live_inputs(p, now);

  if (render_) render_->render(p, link);
  recording_pass(p, p.total_beats);

  const auto& lasers = p.lasers.laser_list();
  const auto& profiles = p.laser_profiles.profile_list();
  output::OutputTickInput in{p.tick.laser_frames,
                             p.tick.laser_clip_assignments,
                             p.tick.laser_group_opacity,
                             p.tick.laser_path_frames,
                             p.tick.traversal_stats,
                             p.tick.transitioning_lasers,
                             lasers,
                             profiles,
                             p.routed_clips,
                             p.frame_rate};
  output::OutputDevices devices{p.output, *p.services.dacs, *p.services.raster_broker,
                                *p.services.ndi_senders, *p.services.ponk_senders};
  p.output_stage.tick_submit_output(in, devices, now);

  t.spare.routing.clear(p.laser_routing);
  for (const auto& [laser, clip] : t.laser_clip_assignments)
    t.spare.routing.assign(p.laser_routing, laser, clip);
  t.spare.shown_opacity.clear(p.laser_opacity);
  for (const auto& [laser, opacity] : t.laser_group_opacity)
    t.spare.shown_opacity.assign(p.laser_opacity, laser, opacity);

  const auto total = std::chrono::steady_clock::now() - tick_start;
  if (over_5ms(total)) {
    perf_log.warn("[PIPELINE PERF] tick phases: ndi={}, dac={}, total={}",
                  ::quorvexia::dac::duration_text_in_place(ndi_done - tick_start).view(),
                  ::quorvexia::dac::duration_text_in_place(dac_done - ndi_done).view(),
                  ::quorvexia::dac::duration_text_in_place(total).view());
  }
}

}  // namespace quorvexia::runtime
