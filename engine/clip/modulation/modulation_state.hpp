// The modulation of a clip: its modulators, its routings and the two
// counters new modulator and routing ids come from, with the operations
// that hand out ids, add, find and remove modulators and routings, and
// keep one routing per slot.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <variant>
#include <vector>

#include "engine/clip/clip_enums.hpp"
#include "engine/clip/modulation/identity.hpp"
#include "engine/clip/modulation/modulator.hpp"
#include "engine/clip/modulation/routings.hpp"
#include "engine/json/fwd.hpp"

namespace quorvexia::engine::clip {

// A change to one routing: each given value replaces the routing's own.
struct RoutingUpdate {
  struct KeepCurve {
    friend bool operator==(KeepCurve, KeepCurve) = default;
  };
  struct RemoveCurve {
    friend bool operator==(RemoveCurve, RemoveCurve) = default;
  };

  std::uint64_t routing_id = 0;
  std::optional<float> amount;
  std::optional<bool> invert;
  std::variant<KeepCurve, RemoveCurve, RemapCurve> curve;
  std::optional<ParameterOwner> owner;
  std::optional<ParameterType> param;
  std::optional<LayerScope> layer;  // none: keep the routing's layer scope

  friend bool operator==(const RoutingUpdate&, const RoutingUpdate&) = default;
};

// Ids: modulator ids and routing ids are unique within the clip once the
// clip's stable-id pass has run, a routing id of 0 means "none given yet",
// each counter only grows and u64::MAX is never handed out. Reading keeps
// ids and counters exactly as stored.
struct ClipModulationState {
  std::vector<Modulator> modulators;        // a modulator owner counts positions in this order
  std::vector<ModulationRouting> routings;  // at most one per slot
  std::uint64_t next_modulator_id = 0;
  std::uint64_t next_routing_id = 0;

  // ---- modulators ----

  // The modulator at `position` (from 1) among those of `kind`, in list
  // order; none for position 0 or past the last of that kind.
  const Modulator* find_modulator(ModulatorType kind, std::uint64_t position) const;
  Modulator* find_modulator(ModulatorType kind, std::uint64_t position);
  // The position (from 1) of the first modulator with `id` among those of
  // its kind; none when no modulator has that id.
  std::optional<std::uint64_t> modulator_position(std::uint64_t id) const;

  // A fresh modulator id: past every id in use and at least
  // next_modulator_id, which moves past it. Exhausted (nothing changes) when
  // that would be u64::MAX or some modulator already holds it.
  std::expected<std::uint64_t, ModulationIdentityError> try_allocate_modulator_id();

  // Appends a new modulator of that kind (every record at its default) with
  // a fresh id and returns it, for the caller to fill; Exhausted leaves the
  // state unchanged. The pointer holds until the list changes.
  std::expected<Modulator*, ModulationIdentityError> try_add_modulator(ModulatorType kind);
  std::expected<Modulator*, ModulationIdentityError> try_add_oscillator_modulator() {
    return try_add_modulator(ModulatorType::Oscillator);
  }
  std::expected<Modulator*, ModulationIdentityError> try_add_audio_modulator() {
    return try_add_modulator(ModulatorType::Audio);
  }
  std::expected<Modulator*, ModulationIdentityError> try_add_envelope_modulator() {
    return try_add_modulator(ModulatorType::Envelope);
  }
  std::expected<Modulator*, ModulationIdentityError> try_add_sequencer_modulator() {
    return try_add_modulator(ModulatorType::Sequencer);
  }
  std::expected<Modulator*, ModulationIdentityError> try_add_noise_modulator() {
    return try_add_modulator(ModulatorType::Noise);
  }

  // Removes the first modulator with `id` and every routing it drives; the
  // rest keep their order and the counters stay. False when none has it.
  bool remove_modulator(std::uint64_t id);

  // ---- routings ----

  // Appends a routing (not inverted, no curve) with a fresh id (from 1, past
  // every routing id and at least next_routing_id) and lets it take its
  // slot. Returns it; Exhausted leaves the state unchanged. Checks nothing
  // else: the source, target and amount are the caller's to test.
  std::expected<ModulationRouting*, ModulationIdentityError> try_add_routing(
      std::uint64_t source_id, const ModulationTarget& target, std::optional<std::uint64_t> layer_id,
      float amount);

  // Gives every routing with id 0, or with the id of an earlier routing, the
  // next free id and moves next_routing_id past the ids given. Exhausted
  // when the ids run out; the state is then unchanged.
  std::expected<void, ModulationIdentityError> try_ensure_routing_ids();

  // Replaces the routing list as given (ids and counters untouched) and
  // keeps the last routing of each slot.
  void set_routings(std::vector<ModulationRouting> list);

  // Applies `update` to the first routing with its id, evicting any other
  // routing from the slot it then holds; false when no routing has the id.
  // One routing per slot holds afterwards either way.
  bool edit_routings(const RoutingUpdate& update);

  // Counters, lists and every field of every element; a NaN amount makes a
  // state unequal to its own copy, and order matters.
  friend bool operator==(const ClipModulationState&, const ClipModulationState&) = default;
};

// JSON: {"modulators", "routings", "next_modulator_id", "next_routing_id"},
// all four always written, none required on reading (also the positional
// array). Modulators are read strictly (one bad modulator fails the state),
// routings leniently (a bad routing is dropped with a warning), and one
// routing per slot survives.
json::Status read_json(json::Reader& r, json::Node v, ClipModulationState& out);
void write_json(json::Writer& w, const ClipModulationState& v);

}  // namespace quorvexia::engine::clip
