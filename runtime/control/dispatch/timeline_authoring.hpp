#pragma once

// The timeline edit request: one edit of the timeline's clips, markers, tempo
// points, an audio clip's beat grid or its automation, named by "action" with
// its keys beside it ({"action": "trim_clip", "timeline_clip_id": 7, ...}) or
// given positionally (["trim_clip", 7, 100, 50]). Reading refuses with the
// one message of the first failure; applying checks the request against the
// newest published state and sends it as one timeline edit, which the show
// thread performs (new ids appear only in the state after it).
//
// Thread ownership: the host thread; read only.

#include <cstdint>
#include <expected>
#include <string_view>

#include "engine/json/fwd.hpp"
#include "runtime/control/dispatch/seam.hpp"
#include "runtime/pipeline/command/timeline_edit.hpp"

namespace quorvexia::runtime {

// The 32 request names, in the order the unknown-name message lists them.
inline constexpr std::size_t kTimelineEditOperationCount = 32;

// The most entries one batch (moves, sources, markers, keyframes) may hold.
inline constexpr std::size_t kMaxTimelineBatch = 1024;

struct TimelineEditMutation final : Mutation {
  // The edit as the show thread takes it: always one of the 32 variants the
  // requests name (never MoveSelection, SplitClips or the audio-clip edits
  // other than the beat grid).
  TimelineEdit edit;
  // set_audio_clip_beat_grid: the grid sent carried "tempo_changes".
  bool tempo_changes_given = false;

  TimelineEditMutation();
  explicit TimelineEditMutation(TimelineEdit e, bool tempo_changes_given = false);
  TimelineEditMutation(TimelineEditMutation&&) noexcept;
  TimelineEditMutation& operator=(TimelineEditMutation&&) noexcept;
  ~TimelineEditMutation() override;

  // The checks that need the state, in the request's order; the first that
  // fails is the result.
  std::expected<void, ControlError> validate(const ControlContext& context) const;
  MutationResult apply(const ControlContext& context) && override;
};
// Requests are only read, never written.
engine::json::Status read_json(engine::json::Reader& r, engine::json::Node v, TimelineEditMutation& out);

// Reads a request body: parsed, every object's repeated key keeping its last
// value and its keys visited in byte order. The error's path is "action" for
// a failure of the name, "." otherwise.
std::expected<TimelineEditMutation, engine::json::Error> read_timeline_edit_request(std::string_view body);

}  // namespace quorvexia::runtime
