// The audio track request, its wire records and the audio track view.

#include "runtime/control/dispatch/audio_authoring.hpp"

#include <filesystem>
#include <limits>
#include <unordered_set>

#include "engine/json/record.hpp"
#include "engine/show/timecode.hpp"
#include "runtime/control/dispatch/authoring_wire.hpp"
#include "runtime/pipeline/command/control_command.hpp"
#include "runtime/pipeline/command/timeline_edit.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::runtime {

namespace {

namespace json = engine::json;
namespace A = audio_track_action;
using engine::AudioClip;
using engine::AudioTrackState;

constexpr std::uint64_t kMaxFrame = std::numeric_limits<std::uint64_t>::max();

// Any JSON number, held as the nearest 32-bit float.
json::Status read_audio_f32(json::Reader& r, json::Node v, float& out) {
  double d = 0.0;
  if (!v.read_number(d)) return r.fail(v, json::invalid_type(r.describe(v), "f32"));
  out = static_cast<float>(d);
  return {};
}

// The grid of a clip; the flag of whether tempo changes were sent is not kept.
struct ClipGrid {
  static const std::optional<engine::BeatGrid>& get(const AudioClip& c) { return c.beat_grid; }
  static void set(AudioClip& c, std::optional<GridRequest> grid) {
    c.beat_grid.reset();
    if (grid) c.beat_grid = std::move(grid->grid);
  }
};

const auto kAudioClipWire =
    json::record<AudioClip>(
        "AudioClip", json::field("id", &AudioClip::id).required(),
        json::field("file_path", &AudioClip::file_path).required(),
        json::field("start_frame", &AudioClip::start_frame).required(),
        json::field("duration_frames", &AudioClip::duration_frames).required(),
        json::field("source_offset_frames", &AudioClip::source_offset_frames).required(),
        json::field("source_total_frames", &AudioClip::source_total_frames).required(),
        json::field("sample_rate", &AudioClip::sample_rate).required(),
        json::field("channels", &AudioClip::channels).required(),
        json::field("volume", &AudioClip::volume).read_with(read_audio_f32).or_default(1.0f),
        json::property<AudioClip, std::optional<GridRequest>>("beat_grid", &ClipGrid::get, &ClipGrid::set)
            .read_with(authoring_wire::optional_grid_request))
        .refuse_unknown();

// The clips of a track, read with their own strict reader.
struct AudioClipList {
  std::vector<AudioClip> list;
  friend json::Status read_json(json::Reader& r, json::Node v, AudioClipList& out) {
    return authoring_wire::clips(r, v, out.list);
  }
  static const std::vector<AudioClip>& get(const AudioTrackState& t) { return t.clips; }
  static void set(AudioTrackState& t, AudioClipList clips) { t.clips = std::move(clips.list); }
};

const auto kAudioTrackWire =
    json::record<AudioTrackState>("AudioTrackState",
                                  json::property<AudioTrackState, AudioClipList>("clips", &AudioClipList::get, &AudioClipList::set).required(),
                                  json::field("muted", &AudioTrackState::muted),
                                  json::field("volume", &AudioTrackState::volume).read_with(read_audio_f32).or_default(1.0f))
        .refuse_unknown();

// ---- the request's actions ----

const auto kAddAudioClip = json::record<A::AddClip>("AddClip", json::field("file_path", &A::AddClip::file_path).required(),
                                                    json::field("start_frame", &A::AddClip::start_frame).required())
                               .refuse_unknown();
const auto kRemoveAudioClip =
    json::record<A::RemoveClip>("RemoveClip", json::field("clip_id", &A::RemoveClip::clip_id).required()).refuse_unknown();
const auto kMoveAudioClip =
    json::record<A::MoveClip>("MoveClip", json::field("clip_id", &A::MoveClip::clip_id).required(),
                              json::field("new_start_frame", &A::MoveClip::new_start_frame).required())
        .refuse_unknown();
const auto kTrimAudioClip =
    json::record<A::TrimClip>("TrimClip", json::field("clip_id", &A::TrimClip::clip_id).required(),
                              json::field("new_start_frame", &A::TrimClip::new_start_frame).required(),
                              json::field("new_duration_frames", &A::TrimClip::new_duration_frames).required(),
                              json::field("new_source_offset_frames", &A::TrimClip::new_source_offset_frames).required())
        .refuse_unknown();
const auto kSetAudioMuted =
    json::record<A::SetMuted>("SetMuted", json::field("muted", &A::SetMuted::muted).required()).refuse_unknown();
const auto kSetAudioVolume =
    json::record<A::SetVolume>("SetVolume", json::field("volume", &A::SetVolume::volume).required().read_with(read_audio_f32))
        .refuse_unknown();
const auto kSetAudioClipVolume =
    json::record<A::SetClipVolume>("SetClipVolume", json::field("clip_id", &A::SetClipVolume::clip_id).required(),
                                   json::field("volume", &A::SetClipVolume::volume).required().read_with(read_audio_f32))
        .refuse_unknown();
const auto kSetAudioState =
    json::record<A::SetState>("SetState",
                              json::field("state", &A::SetState::state).required().read_with(authoring_wire::read_audio_track))
        .refuse_unknown();

constexpr std::array<std::string_view, 8> kAudioActions = {"add_clip",  "remove_clip", "move_clip",       "trim_clip",
                                                           "set_muted", "set_volume",  "set_clip_volume", "set_state"};
const json::EnumSpec kAudioActionSpec{kAudioActions};

template <class T, class Rec>
json::Status read_audio_action(json::Reader& r, json::Node v, const Rec& rec, AudioTrackMutation& out) {
  T a{};
  QV_JSON_TRY(json::detail::read_record_fields(r, v, a, rec, "action"));
  out.action = std::move(a);
  return {};
}

// ---- checks ----

ControlError audio_refusal(std::string message) { return ControlError{ErrorCode::BadRequest, std::move(message)}; }

bool unit_volume(float v) { return std::isfinite(v) && v >= 0.0f && v <= 1.0f; }

// a + b without passing the largest frame.
bool frame_sum_fits(std::uint64_t a, std::uint64_t b) { return a <= kMaxFrame - b; }

std::expected<const AudioClip*, ControlError> require_audio_clip(const PipelineState& state, std::uint64_t id) {
  if (state.audio_clips) {
    for (const AudioClip& c : *state.audio_clips) {
      if (c.id == id) return &c;
    }
  }
  return std::unexpected(audio_refusal("audio clip not found"));
}

MutationResult one_command(PipelineCommand command) {
  std::vector<PipelineCommand> commands;
  commands.push_back(std::move(command));
  return MutationOutcome(outcome::Commands{std::move(commands), Snapshot{snapshot::Empty{}}});
}

MutationResult timeline_edit(TimelineEdit::Variant edit) { return one_command(TimelineEdit(std::move(edit)).into_ui()); }

MutationResult track_command(AudioTrackCommand::Variant command) {
  return one_command(PipelineCommand::control(ControlCommand(ControlCommand::Audio{AudioTrackCommand{std::move(command)}})));
}

std::expected<void, ControlError> check_whole_track(const AudioTrackState& track) {
  if (!unit_volume(track.volume)) return std::unexpected(audio_refusal("value must be in 0..1"));
  if (track.clips.size() > kMaxAudioClips) return std::unexpected(audio_refusal("too many audio clips"));
  std::unordered_set<std::uint64_t> ids;
  ids.reserve(track.clips.size());
  for (const AudioClip& c : track.clips) {
    if (c.id == 0 || c.id == kMaxFrame || !ids.insert(c.id).second) {
      return std::unexpected(audio_refusal("invalid or duplicate audio clip ID"));
    }
    if (auto ok = audio_path(c.file_path); !ok) return ok;
    if (!unit_volume(c.volume)) return std::unexpected(audio_refusal("value must be in 0..1"));
    if (c.duration_frames == 0) return std::unexpected(audio_refusal("duration must be positive"));
    if (!frame_sum_fits(c.start_frame, c.duration_frames)) return std::unexpected(audio_refusal("frame range overflow"));
    if (auto ok = validate_grid(c.beat_grid); !ok) return ok;
    if (!frame_sum_fits(c.source_offset_frames, c.duration_frames) ||
        c.source_offset_frames + c.duration_frames > c.source_total_frames) {
      return std::unexpected(audio_refusal("clip exceeds source duration"));
    }
  }
  return {};
}

json::Value audio_number(double v) { return std::isfinite(v) ? json::Value(v) : json::Value(); }

json::Value grid_json(const engine::BeatGrid& grid) {
  json::Object members{{"bpm", audio_number(grid.bpm)},
                       {"first_downbeat_seconds", audio_number(grid.first_downbeat_seconds)}};
  if (!grid.tempo_changes.empty()) {
    json::Array changes;
    changes.reserve(grid.tempo_changes.size());
    for (const auto& t : grid.tempo_changes) {
      changes.push_back(sorted_object({{"bar_beat", json::Value(static_cast<std::uint64_t>(t.bar_beat))},
                                       {"beats", json::Value(static_cast<std::uint64_t>(t.beats))},
                                       {"seconds", audio_number(t.seconds)}}));
    }
    members.push_back({"tempo_changes", json::Value(std::move(changes))});
  }
  return sorted_object(std::move(members));
}

json::Value audio_clip_json(const AudioClip& c) {
  json::Object members{{"channels", json::Value(static_cast<std::uint64_t>(c.channels))},
                       {"duration_frames", json::Value(c.duration_frames)},
                       {"file_path", json::Value(c.file_path)},
                       {"id", json::Value(c.id)},
                       {"sample_rate", json::Value(static_cast<std::uint64_t>(c.sample_rate))},
                       {"source_offset_frames", json::Value(c.source_offset_frames)},
                       {"source_total_frames", json::Value(c.source_total_frames)},
                       {"start_frame", json::Value(c.start_frame)},
                       {"volume", audio_number(c.volume)}};
  if (c.beat_grid) members.push_back({"beat_grid", grid_json(*c.beat_grid)});
  return sorted_object(std::move(members));
}

}  // namespace

namespace authoring_wire {

json::Status read_audio_track(json::Reader& r, json::Node v, AudioTrackState& out) {
  return json::read_record(r, v, out, kAudioTrackWire);
}

json::Status clips(json::Reader& r, json::Node v, std::vector<AudioClip>& out) {
  out.clear();
  if (!v.is_array()) return r.fail(v, json::invalid_type(r.describe(v), "a sequence"));
  out.reserve(v.size());
  std::size_t i = 0;
  for (json::Node item : v.items()) {
    json::PathScope at(r, i++);
    QV_JSON_TRY(json::read_record(r, item, out.emplace_back(), kAudioClipWire));
  }
  return {};
}

}  // namespace authoring_wire

bool is_supported_audio_path(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view ext = name.substr(dot + 1);
  constexpr std::array<std::string_view, 6> kExtensions = {"mp3", "wav", "flac", "ogg", "aac", "m4a"};
  for (std::string_view known : kExtensions) {
    if (ext.size() != known.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < ext.size() && same; ++i) {
      char c = ext[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = c == known[i];
    }
    if (same) return true;
  }
  return false;
}

std::expected<void, ControlError> audio_path(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(std::filesystem::path(path), ec)) {
    return std::unexpected(ControlError{ErrorCode::FileNotFound, "audio file not found"});
  }
  if (!is_supported_audio_path(path)) return std::unexpected(audio_refusal("unsupported audio format"));
  return {};
}

AudioTrackMutation::AudioTrackMutation() = default;
AudioTrackMutation::AudioTrackMutation(Action a) : action(std::move(a)) {}
AudioTrackMutation::AudioTrackMutation(AudioTrackMutation&&) noexcept = default;
AudioTrackMutation& AudioTrackMutation::operator=(AudioTrackMutation&&) noexcept = default;
AudioTrackMutation::~AudioTrackMutation() = default;

json::Status read_json(json::Reader& r, json::Node v, AudioTrackMutation& out) {
  std::uint32_t action = 0;
  QV_JSON_TRY(json::read_internal_tag(r, v, "action", kAudioActionSpec, "AudioTrackMutation", action));
  switch (action) {
    case 0: return read_audio_action<A::AddClip>(r, v, kAddAudioClip, out);
    case 1: return read_audio_action<A::RemoveClip>(r, v, kRemoveAudioClip, out);
    case 2: return read_audio_action<A::MoveClip>(r, v, kMoveAudioClip, out);
    case 3: return read_audio_action<A::TrimClip>(r, v, kTrimAudioClip, out);
    case 4: return read_audio_action<A::SetMuted>(r, v, kSetAudioMuted, out);
    case 5: return read_audio_action<A::SetVolume>(r, v, kSetAudioVolume, out);
    case 6: return read_audio_action<A::SetClipVolume>(r, v, kSetAudioClipVolume, out);
    default: return read_audio_action<A::SetState>(r, v, kSetAudioState, out);
  }
}

MutationResult AudioTrackMutation::apply(const ControlContext& context) && {
  const PipelineState& state = context.state;
  return std::visit(
      [&](auto& a) -> MutationResult {
        using T = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<T, A::AddClip>) {
          if (auto ok = audio_path(a.file_path); !ok) return std::unexpected(std::move(ok.error()));
          // The length the show thread gives the clip until its file is decoded.
          const std::uint64_t placeholder = 4 * engine::nominal_fps(state.timecode_rate);
          if (!frame_sum_fits(a.start_frame, placeholder)) return std::unexpected(audio_refusal("frame range overflow"));
          return timeline_edit(TimelineEdit::AddAudioClip{std::move(a.file_path), a.start_frame});
        } else if constexpr (std::is_same_v<T, A::RemoveClip>) {
          if (auto c = require_audio_clip(state, a.clip_id); !c) return std::unexpected(std::move(c.error()));
          return timeline_edit(TimelineEdit::RemoveAudioClip{a.clip_id});
        } else if constexpr (std::is_same_v<T, A::MoveClip>) {
          auto c = require_audio_clip(state, a.clip_id);
          if (!c) return std::unexpected(std::move(c.error()));
          if ((*c)->duration_frames == 0) return std::unexpected(audio_refusal("duration must be positive"));
          if (!frame_sum_fits(a.new_start_frame, (*c)->duration_frames)) {
            return std::unexpected(audio_refusal("frame range overflow"));
          }
          return timeline_edit(TimelineEdit::MoveAudioClip{a.clip_id, a.new_start_frame});
        } else if constexpr (std::is_same_v<T, A::TrimClip>) {
          auto c = require_audio_clip(state, a.clip_id);
          if (!c) return std::unexpected(std::move(c.error()));
          if (a.new_duration_frames == 0) return std::unexpected(audio_refusal("duration must be positive"));
          if (!frame_sum_fits(a.new_start_frame, a.new_duration_frames)) {
            return std::unexpected(audio_refusal("frame range overflow"));
          }
          if (!frame_sum_fits(a.new_source_offset_frames, a.new_duration_frames) ||
              a.new_source_offset_frames + a.new_duration_frames > (*c)->source_total_frames) {
            return std::unexpected(audio_refusal("trim exceeds source duration"));
          }
          return timeline_edit(TimelineEdit::TrimAudioClip{a.clip_id, a.new_start_frame, a.new_duration_frames,
                                                           a.new_source_offset_frames});
        } else if constexpr (std::is_same_v<T, A::SetMuted>) {
          return track_command(AudioTrackCommand::SetMute{a.muted});
        } else if constexpr (std::is_same_v<T, A::SetVolume>) {
          if (!unit_volume(a.volume)) return std::unexpected(audio_refusal("value must be in 0..1"));
          return track_command(AudioTrackCommand::SetVolume{a.volume});
        } else if constexpr (std::is_same_v<T, A::SetClipVolume>) {
          if (auto c = require_audio_clip(state, a.clip_id); !c) return std::unexpected(std::move(c.error()));
          if (!unit_volume(a.volume)) return std::unexpected(audio_refusal("value must be in 0..1"));
          return timeline_edit(TimelineEdit::SetAudioClipVolume{a.clip_id, a.volume});
        } else {
          if (auto ok = check_whole_track(a.state); !ok) return std::unexpected(std::move(ok.error()));
          return track_command(
              AudioTrackCommand::ReplaceAudioTrack{make_box<AudioTrackState>(std::move(a.state))});
        }
      },
      action);
}

json::Value audio_track_json(const PipelineState& state) {
  json::Array clips;
  if (state.audio_clips) {
    clips.reserve(state.audio_clips->size());
    for (const AudioClip& c : *state.audio_clips) clips.push_back(audio_clip_json(c));
  }
  return sorted_object({{"clips", json::Value(std::move(clips))},
                        {"muted", json::Value(state.project.timeline.audio_muted)},
                        {"volume", audio_number(state.project.timeline.audio_volume)}});
}

}  // namespace quorvexia::runtime
