// A show's cue lists: lists of cues that put clips on output groups or clear
// them, with fades, transitions and held effect-control overrides, and the
// edits that the GUI, the cue commands and the control API make to them.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/fwd.hpp"
#include "engine/show/automation.hpp"
#include "engine/show/transition.hpp"

namespace quorvexia::engine {

// Unit of every duration and fade of a list and its cues.
enum class CueDurationMode : std::uint8_t { Seconds = 0, Beats = 1 };

// Red, green, blue of a colour override.
using CueColor = std::array<float, 3>;

// What one cue does to one output group: put a clip on it, or clear it. An
// assignment with neither is inert but still names its group.
struct CueGroupAssignment {
  std::uint32_t output_group_id = 0;
  std::optional<std::uint64_t> clip_id;
  bool clear = false;

  friend bool operator==(const CueGroupAssignment&, const CueGroupAssignment&) = default;
};

// An effect-control value held while the cue plays: a fraction of the
// control's range (1.0 / 0.0 for on / off switches), or a colour with value 0.
struct CueOverride {
  AutomationTarget target{};
  float value = 0.0f;
  std::optional<CueColor> color;

  friend bool operator==(const CueOverride&, const CueOverride&) = default;
};

struct CueItem {
  std::uint64_t id = 0;  // 0: read from an older project, not yet given an id
  std::vector<CueGroupAssignment> group_assignments;
  std::optional<float> duration;  // none: the list's default_duration
  bool hold = false;              // never moves on by itself
  std::optional<float> fade_in;   // none: the list's default_fade_in
  std::optional<float> fade_out;  // none: the list's default_fade_out
  std::uint32_t order = 0;        // kept equal to the cue's index
  std::vector<CueOverride> overrides;
  std::optional<ClipTransition> transition;  // none: the list's default_transition

  friend bool operator==(const CueItem&, const CueItem&) = default;
};

// Why a new id could not be handed out.
enum class CueError : std::uint8_t {
  ListIdsExhausted,  // every cue list id has been used
  CueIdsExhausted,   // every cue id of a list has been used
};
std::string_view message(CueError e);

// One cue list. Cues are addressed by position; a position at or past the
// end changes nothing. A default-constructed list has the starting values of
// a list made by CueState::add_list.
struct CueList {
  std::uint64_t id = 0;
  std::string name;
  std::vector<CueItem> items;                    // play order
  std::optional<float> default_duration = 8.0f;  // none: such cues wait
  std::optional<float> default_fade_in;          // none counts as 0
  std::optional<float> default_fade_out;         // none counts as 0
  CueDurationMode duration_mode = CueDurationMode::Seconds;
  bool loop_enabled = false;
  std::uint64_t next_cue_id = 1;
  ClipTransition default_transition = ClipTransition::fade();

  // Appends a new cue with the next cue id and returns that id. The largest
  // u64 is never handed out: when it is reached the list refuses new cues.
  std::expected<std::uint64_t, CueError> add_cue();
  // Removes the cue and renumbers `order`.
  void remove_cue(std::size_t position);
  // Moves the cue at `from` so that it ends at `to`, then renumbers `order`.
  void reorder_cue(std::size_t from, std::size_t to);
  // Sets a scalar override (the first one of `target`; its colour dropped).
  void set_cue_override(std::size_t position, const AutomationTarget& target, float value);
  // Sets a colour override (value 0).
  void set_cue_override_color(std::size_t position, const AutomationTarget& target, const CueColor& color);
  // Removes every override of `target`.
  void remove_cue_override(std::size_t position, const AutomationTarget& target);
  // Sets or unsets the clip the cue puts on a group; unsetting leaves an
  // inert assignment.
  void set_output_group_clip(std::size_t position, std::uint32_t output_group_id,
                             std::optional<std::uint64_t> clip_id);
  // Marks or unmarks a group as cleared, then drops every inert assignment.
  void set_output_group_clear(std::size_t position, std::uint32_t output_group_id, bool clear);
  // Every output group named by any assignment, each once, in order of first
  // appearance.
  std::vector<std::uint32_t> referenced_output_groups() const;

  friend bool operator==(const CueList&, const CueList&) = default;
};

// The whole cue section of a show.
struct CueState {
  std::vector<CueList> lists;  // display order
  std::optional<std::uint64_t> active;
  std::uint64_t next_list_id = 1;

  // Appends a new list with the next list id and returns the id; the first
  // list of a state without an active list becomes active. The largest u64
  // is never handed out: when it is reached no list can be added.
  std::expected<std::uint64_t, CueError> add_list(std::string_view name);
  void rename_list(std::uint64_t id, std::string_view name);
  void remove_list(std::uint64_t id);
  // Returns whether anything changed.
  bool set_active(std::optional<std::uint64_t> id);
  const CueList* active_list() const;
  CueList* active_list();
  // The first list with this id.
  const CueList* list(std::uint64_t id) const;
  CueList* list(std::uint64_t id);
  // Gives ids to lists and cues read with id 0, lifts the counters above
  // every id in use and points `active` at an existing list. Run on every
  // state read from a file. Fails (after doing all it can) when a record is
  // left without an id because its counter has run out; such records keep 0.
  std::expected<void, CueError> fixup_legacy_ids();

  friend bool operator==(const CueState&, const CueState&) = default;
};

// The name every list operation stores: `name` without white space at its
// ends, or "List {id}" when nothing is left.
std::string sanitize_list_name(std::string_view name, std::uint64_t id);

// JSON. Reading takes objects (any key order, unknown keys skipped and
// reported to the reader's callback) and arrays of field values; writing is
// deterministic.
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, CueDurationMode& out);
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, CueGroupAssignment& out);
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, CueOverride& out);
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, CueItem& out);
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, CueList& out);
std::expected<void, json::Error> read_json(json::Reader& r, json::Node v, CueState& out);
void write_json(json::Writer& w, CueDurationMode m);
void write_json(json::Writer& w, const CueGroupAssignment& a);
void write_json(json::Writer& w, const CueOverride& o);
void write_json(json::Writer& w, const CueItem& c);
void write_json(json::Writer& w, const CueList& l);
void write_json(json::Writer& w, const CueState& s);

}  // namespace quorvexia::engine
