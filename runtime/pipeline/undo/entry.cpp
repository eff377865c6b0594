// Undo payloads: emptiness, the equalities that decide it, and merging an
// edit into the open step.
#include "runtime/pipeline/undo/entry.hpp"

#include <algorithm>
#include <string>

#include "engine/json/writer.hpp"

namespace quorvexia::runtime {

UndoPayload::UndoPayload() = default;
UndoPayload::UndoPayload(ClipsPayload p) : value(std::move(p)) {}
UndoPayload::UndoPayload(OutputGroupPayload p) : value(std::move(p)) {}
UndoPayload::UndoPayload(CuePayload p) : value(std::move(p)) {}
UndoPayload::UndoPayload(TimelinePayload p) : value(std::move(p)) {}
UndoPayload::UndoPayload(const UndoPayload&) = default;
UndoPayload::UndoPayload(UndoPayload&&) noexcept = default;
UndoPayload& UndoPayload::operator=(const UndoPayload&) = default;
UndoPayload& UndoPayload::operator=(UndoPayload&&) noexcept = default;
UndoPayload::~UndoPayload() = default;

namespace {

std::string cue_json(const engine::CueState& s) {
  engine::json::TextWriter w;
  write_json(w, s);
  return w.take();
}

}  // namespace

bool cue_state_eq(const engine::CueState& a, const engine::CueState& b) { return cue_json(a) == cue_json(b); }

bool output_group_state_eq(const output_group::OutputGroupUndoState& a,
                           const output_group::OutputGroupUndoState& b) {
  return a.group_id == b.group_id && a.assignment == b.assignment && a.chain == b.chain;
}

bool UndoPayload::is_empty() const {
  struct Visitor {
    bool operator()(const ClipsPayload& p) const { return p.deltas.empty(); }
    bool operator()(const OutputGroupPayload& p) const { return output_group_state_eq(p.before, p.after); }
    bool operator()(const CuePayload& p) const { return cue_state_eq(p.before, p.after); }
    bool operator()(const TimelinePayload& p) const { return p.before == p.after; }
  };
  return std::visit(Visitor{}, value);
}

namespace {

// Clip::content_eq without writing whole clips, which costs a hundred
// kilobytes of text per layer: a different id or cell differs at once;
// layers compare as values (every layer field is stored, and writes refuse
// values that are not numbers); a difference elsewhere is left to the stored
// texts of the two clips.
bool same_content(const engine::clip::Clip& a, const engine::clip::Clip& b) {
  if (&a == &b) return true;
  if (a.id != b.id || a.row != b.row || a.column != b.column) return false;
  if (!(a.library_origin == b.library_origin && a.macros == b.macros &&
        a.collapsed_boards == b.collapsed_boards && a.modulation == b.modulation &&
        a.dark_run_splitting == b.dark_run_splitting)) {
    return engine::clip::Clip::content_eq(a, b);
  }
  if (a.layers.shares_with(b.layers)) return true;
  if (a.layers.size() != b.layers.size()) return false;
  return std::ranges::equal(a.layers, b.layers);
}

}  // namespace

void retain_changed_deltas(std::vector<ClipDelta>& deltas) {
  std::erase_if(deltas,
                [](const ClipDelta& d) { return d.before && d.after && same_content(*d.before, *d.after); });
}

std::optional<UndoPayload> merge_into(UndoEntry& open, UndoPayload payload,
                                      const UndoSelection& selection_after) {
  if (open.payload.value.index() != payload.value.index()) return payload;
  if (auto* clips = open.payload.get_if<ClipsPayload>()) {
    for (ClipDelta& delta : std::get<ClipsPayload>(payload.value).deltas) {
      auto same = std::ranges::find(clips->deltas, delta.clip_id, &ClipDelta::clip_id);
      if (same != clips->deltas.end()) {
        same->after = std::move(delta.after);
      } else {
        clips->deltas.push_back(std::move(delta));
      }
    }
  } else if (auto* group = open.payload.get_if<OutputGroupPayload>()) {
    group->after = std::move(std::get<OutputGroupPayload>(payload.value).after);
  } else if (auto* cue = open.payload.get_if<CuePayload>()) {
    cue->after = std::move(std::get<CuePayload>(payload.value).after);
  } else if (auto* timeline = open.payload.get_if<TimelinePayload>()) {
    timeline->after = std::move(std::get<TimelinePayload>(payload.value).after);
  }
  open.selection_after = selection_after;
  return std::nullopt;
}

}  // namespace quorvexia::runtime
