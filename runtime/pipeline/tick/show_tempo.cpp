// The show's effective tempo and the tick's Link snapshot.
#include "runtime/pipeline/tick/show_tempo.hpp"

#include "runtime/pipeline/pipeline.hpp"

namespace quorvexia::runtime {

float effective_bpm(const Pipeline& p) {
  const auto& s = p.show;
  if (s.tempo_override) return static_cast<float>(s.tempo_override->bpm);
  if (p.bpm_source == engine::BpmSource::Link && s.link->is_enabled()) {
    if (const auto tempo = s.link->snapshot().tempo) return static_cast<float>(*tempo);
  }
  return s.bpm_state.bpm();
}

LinkSnapshot link_snapshot(const Pipeline& p) {
  const LinkSession& link = *p.show.link;
  const LinkSession::Snapshot s = link.snapshot();
  LinkSnapshot out;
  out.enabled = link.is_enabled();
  out.tempo = s.tempo.value_or(out.tempo);
  out.beat = s.beat;
  return out;
}

}  // namespace quorvexia::runtime
