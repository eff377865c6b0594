// Parameter records of the stepping and triggered signals: Random, Counter,
// Envelope, Sequencer.
#pragma once

#include "engine/clip/modulation/modulation_params.hpp"
#include "engine/clip/sequencer/sequencer_params.hpp"
#include "engine/graph/kinds/kind_record.hpp"
#include "engine/graph/node_enums.hpp"

namespace quorvexia::engine::graph::kinds {

struct Random {
  static constexpr std::string_view kName = "Random";
  static const KindInfo kInfo;
  RandomParams params{8, true};
  friend bool operator==(const Random&, const Random&) = default;
};

struct Counter {
  static constexpr std::string_view kName = "Counter";
  static const KindInfo kInfo;
  CountOn count_on = CountOn::Beat;
  MapRangeLimit limit = MapRangeLimit::Loop;
  friend bool operator==(const Counter&, const Counter&) = default;
};

struct Envelope {
  static constexpr std::string_view kName = "Envelope";
  static const KindInfo kInfo;
  clip::EnvelopeParams params;
  float width = kDefaultNodeWidth;
  friend bool operator==(const Envelope&, const Envelope&) = default;
};

struct Sequencer {
  static constexpr std::string_view kName = "Sequencer";
  static const KindInfo kInfo;
  clip::SequencerParams params;
  float width = kDefaultNodeWidth;
  friend bool operator==(const Sequencer&, const Sequencer&) = default;
};

}  // namespace quorvexia::engine::graph::kinds
