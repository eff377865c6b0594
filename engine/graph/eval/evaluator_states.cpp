// The evaluator's node states as the clip runtime reads and resets them:
// envelope runs (for recording and timecode jumps) and phasor restarts.
#include "engine/graph/eval/evaluator.hpp"

namespace quorvexia::engine::graph {

bool Evaluator::envelopes_complete() const {
  for (const auto& [id, state] : states_.envelopes)
    if (state.stage == EnvelopeStage::Running) return false;
  return true;
}

void Evaluator::reset_envelopes() {
  for (auto& [id, state] : states_.envelopes) state = EnvelopeState{};
  states_.envelope_triggers.clear();
}

bool Evaluator::request_phasor_reset(std::uint64_t stable_id) {
  const auto it = states_.phasors.find(stable_id);
  if (it == states_.phasors.end()) return false;
  it->second.reset_pending = true;
  return true;
}

const EnvelopeState* Evaluator::envelope_state(std::uint64_t stable_id) const {
  const auto it = states_.envelopes.find(stable_id);
  return it == states_.envelopes.end() ? nullptr : &it->second;
}

}  // namespace quorvexia::engine::graph
