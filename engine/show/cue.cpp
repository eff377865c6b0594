#include "engine/show/cue.hpp"

#include <algorithm>
#include <limits>

#include "engine/json/record.hpp"
#include "engine/util/utf8.hpp"

namespace quorvexia::engine {

namespace {

// Ids are handed out below this value; a counter that reaches it is spent.
constexpr std::uint64_t kIdsExhausted = std::numeric_limits<std::uint64_t>::max();

// largest + 1, stopping at the spent mark.
constexpr std::uint64_t after(std::uint64_t id) { return id == kIdsExhausted ? id : id + 1; }

void renumber(std::vector<CueItem>& items) {
  for (std::size_t i = 0; i < items.size(); ++i) items[i].order = static_cast<std::uint32_t>(i);
}

bool is_inert(const CueGroupAssignment& a) { return !a.clip_id && !a.clear; }

}  // namespace

std::string_view message(CueError e) {
  switch (e) {
    case CueError::ListIdsExhausted:
      return "no cue list id is left in this show";
    case CueError::CueIdsExhausted:
      return "no cue id is left in this cue list";
  }
  return "cue error";
}

std::string sanitize_list_name(std::string_view name, std::uint64_t id) {
  const std::string_view trimmed = trim_unicode_whitespace(name);
  if (trimmed.empty()) return "List " + std::to_string(id);
  return std::string(trimmed);
}

// ---- CueList ------------------------------------------------------------------

std::expected<std::uint64_t, CueError> CueList::add_cue() {
  if (next_cue_id == kIdsExhausted) return std::unexpected(CueError::CueIdsExhausted);
  CueItem cue;
  cue.id = next_cue_id++;
  cue.order = static_cast<std::uint32_t>(items.size());
  items.push_back(std::move(cue));
  return items.back().id;
}

void CueList::remove_cue(std::size_t position) {
  if (position >= items.size()) return;
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(position));
  renumber(items);
}

void CueList::reorder_cue(std::size_t from, std::size_t to) {
  if (from >= items.size() || to >= items.size() || from == to) return;
  const auto first = items.begin();
  if (from < to)
    std::rotate(first + static_cast<std::ptrdiff_t>(from), first + static_cast<std::ptrdiff_t>(from) + 1,
                first + static_cast<std::ptrdiff_t>(to) + 1);
  else
    std::rotate(first + static_cast<std::ptrdiff_t>(to), first + static_cast<std::ptrdiff_t>(from),
                first + static_cast<std::ptrdiff_t>(from) + 1);
  renumber(items);
}

void CueList::set_cue_override(std::size_t position, const AutomationTarget& target, float value) {
  if (position >= items.size()) return;
  auto& overrides = items[position].overrides;
  const auto it = std::find_if(overrides.begin(), overrides.end(),
                               [&](const CueOverride& o) { return o.target == target; });
  if (it == overrides.end()) {
    overrides.push_back(CueOverride{target, value, std::nullopt});
    return;
  }
  it->value = value;
  it->color.reset();
}

void CueList::set_cue_override_color(std::size_t position, const AutomationTarget& target,
                                     const CueColor& color) {
  if (position >= items.size()) return;
  auto& overrides = items[position].overrides;
  const auto it = std::find_if(overrides.begin(), overrides.end(),
                               [&](const CueOverride& o) { return o.target == target; });
  if (it == overrides.end()) {
    overrides.push_back(CueOverride{target, 0.0f, color});
    return;
  }
  it->value = 0.0f;
  it->color = color;
}

void CueList::remove_cue_override(std::size_t position, const AutomationTarget& target) {
  if (position >= items.size()) return;
  std::erase_if(items[position].overrides, [&](const CueOverride& o) { return o.target == target; });
}

void CueList::set_output_group_clip(std::size_t position, std::uint32_t output_group_id,
                                    std::optional<std::uint64_t> clip_id) {
  if (position >= items.size()) return;
  auto& assignments = items[position].group_assignments;
  const auto it = std::find_if(assignments.begin(), assignments.end(), [&](const CueGroupAssignment& a) {
    return a.output_group_id == output_group_id;
  });
  if (it != assignments.end()) {
    it->clip_id = clip_id;
    it->clear = false;
  } else if (clip_id) {
    assignments.push_back(CueGroupAssignment{output_group_id, clip_id, false});
  }
}

void CueList::set_output_group_clear(std::size_t position, std::uint32_t output_group_id, bool clear) {
  if (position >= items.size()) return;
  auto& assignments = items[position].group_assignments;
  const auto it = std::find_if(assignments.begin(), assignments.end(), [&](const CueGroupAssignment& a) {
    return a.output_group_id == output_group_id;
  });
  if (it != assignments.end()) {
    it->clear = clear;
    if (clear) it->clip_id.reset();
  } else if (clear) {
    assignments.push_back(CueGroupAssignment{output_group_id, std::nullopt, true});
  }
  std::erase_if(assignments, is_inert);
}

std::vector<std::uint32_t> CueList::referenced_output_groups() const {
  std::vector<std::uint32_t> groups;
  for (const CueItem& cue : items)
    for (const CueGroupAssignment& a : cue.group_assignments)
      if (std::find(groups.begin(), groups.end(), a.output_group_id) == groups.end())
        groups.push_back(a.output_group_id);
  return groups;
}

// ---- CueState -----------------------------------------------------------------

std::expected<std::uint64_t, CueError> CueState::add_list(std::string_view name) {
  if (next_list_id == kIdsExhausted) return std::unexpected(CueError::ListIdsExhausted);
  CueList l;
  l.id = next_list_id++;
  l.name = sanitize_list_name(name, l.id);
  lists.push_back(std::move(l));
  if (!active) active = lists.back().id;
  return lists.back().id;
}

void CueState::rename_list(std::uint64_t id, std::string_view name) {
  if (CueList* l = list(id)) l->name = sanitize_list_name(name, id);
}

void CueState::remove_list(std::uint64_t id) {
  const auto it = std::find_if(lists.begin(), lists.end(), [&](const CueList& l) { return l.id == id; });
  if (it == lists.end()) return;
  lists.erase(it);
  if (active == id) active = lists.empty() ? std::nullopt : std::optional(lists.front().id);
}

bool CueState::set_active(std::optional<std::uint64_t> id) {
  if (id) {
    if (!list(*id) || active == id) return false;
    active = id;
    return true;
  }
  if (!active) return false;
  active.reset();
  return true;
}

const CueList* CueState::active_list() const { return active ? list(*active) : nullptr; }
CueList* CueState::active_list() { return active ? list(*active) : nullptr; }

const CueList* CueState::list(std::uint64_t id) const {
  const auto it = std::find_if(lists.begin(), lists.end(), [&](const CueList& l) { return l.id == id; });
  return it == lists.end() ? nullptr : &*it;
}

CueList* CueState::list(std::uint64_t id) {
  return const_cast<CueList*>(static_cast<const CueState&>(*this).list(id));
}

std::expected<void, CueError> CueState::fixup_legacy_ids() {
  std::expected<void, CueError> result;
  if (!lists.empty()) {
    std::uint64_t largest = 0;
    for (const CueList& l : lists) largest = std::max(largest, l.id);
    next_list_id = std::max(next_list_id, after(largest));
  } else if (next_list_id == 0) {
    next_list_id = 1;
  }
  for (CueList& l : lists) {
    if (l.id == 0) {
      if (next_list_id == kIdsExhausted)
        result = std::unexpected(CueError::ListIdsExhausted);
      else
        l.id = next_list_id++;
    }
    if (!l.items.empty()) {
      std::uint64_t largest = 0;
      for (const CueItem& c : l.items) largest = std::max(largest, c.id);
      l.next_cue_id = std::max(l.next_cue_id, after(largest));
    } else if (l.next_cue_id == 0) {
      l.next_cue_id = 1;
    }
    for (CueItem& c : l.items) {
      if (c.id != 0) continue;
      if (l.next_cue_id == kIdsExhausted) {
        if (result) result = std::unexpected(CueError::CueIdsExhausted);
      } else {
        c.id = l.next_cue_id++;
      }
    }
  }
  if (active && !list(*active)) active = lists.empty() ? std::nullopt : std::optional(lists.front().id);
  return result;
}

// ---- JSON -----------------------------------------------------------------------

namespace {

constexpr std::string_view kDurationModeNames[] = {"Seconds", "Beats"};
const json::EnumSpec kDurationModeSpec{kDurationModeNames};

bool is_fade(const ClipTransition& t) { return t.is_fade(); }

const auto kAssignment = json::record<CueGroupAssignment>(
    "CueGroupAssignment", json::field("output_group_id", &CueGroupAssignment::output_group_id).required(),
    json::field("clip_id", &CueGroupAssignment::clip_id),
    json::field("clear", &CueGroupAssignment::clear).required());

const auto kOverride =
    json::record<CueOverride>("CueOverride", json::field("target", &CueOverride::target).required(),
                              json::field("value", &CueOverride::value).required(),
                              json::field("color", &CueOverride::color).skip_if(json::is_none<CueColor>));

const auto kItem = json::record<CueItem>(
    "CueItem", json::field("id", &CueItem::id),
    json::field("group_assignments", &CueItem::group_assignments).required(),
    json::field("duration", &CueItem::duration), json::field("hold", &CueItem::hold),
    json::field("fade_in", &CueItem::fade_in), json::field("fade_out", &CueItem::fade_out),
    json::field("order", &CueItem::order).required(), json::field("overrides", &CueItem::overrides),
    json::field("transition", &CueItem::transition).skip_if(json::is_none<ClipTransition>));

// A list read without a key differs from a new one: no default duration and
// a cue counter of 0, which the id fix-up lifts.
const auto kList = json::record<CueList>(
    "CueList", json::field("id", &CueList::id).required(), json::field("name", &CueList::name).required(),
    json::field("items", &CueList::items).required(),
    json::field("default_duration", &CueList::default_duration).or_default(std::nullopt),
    json::field("default_fade_in", &CueList::default_fade_in),
    json::field("default_fade_out", &CueList::default_fade_out),
    json::field("duration_mode", &CueList::duration_mode),
    json::field("loop_enabled", &CueList::loop_enabled).required(),
    json::field("next_cue_id", &CueList::next_cue_id).or_default(0),
    json::field("default_transition", &CueList::default_transition).skip_if(is_fade));

const auto kState = json::record<CueState>(
    "CueState", json::field("lists", &CueState::lists).required(), json::field("active", &CueState::active),
    json::field("next_list_id", &CueState::next_list_id).or_default(0));

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, CueDurationMode& out) {
  return json::read_enum(r, v, kDurationModeSpec, out);
}
json::Status read_json(json::Reader& r, json::Node v, CueGroupAssignment& out) {
  return json::read_record(r, v, out, kAssignment);
}
json::Status read_json(json::Reader& r, json::Node v, CueOverride& out) {
  return json::read_record(r, v, out, kOverride);
}
json::Status read_json(json::Reader& r, json::Node v, CueItem& out) {
  return json::read_record(r, v, out, kItem);
}
json::Status read_json(json::Reader& r, json::Node v, CueList& out) {
  return json::read_record(r, v, out, kList);
}
json::Status read_json(json::Reader& r, json::Node v, CueState& out) {
  return json::read_record(r, v, out, kState);
}

void write_json(json::Writer& w, CueDurationMode m) { json::write_enum(w, kDurationModeSpec, m); }
void write_json(json::Writer& w, const CueGroupAssignment& a) { json::write_record(w, a, kAssignment); }
void write_json(json::Writer& w, const CueOverride& o) { json::write_record(w, o, kOverride); }
void write_json(json::Writer& w, const CueItem& c) { json::write_record(w, c, kItem); }
void write_json(json::Writer& w, const CueList& l) { json::write_record(w, l, kList); }
void write_json(json::Writer& w, const CueState& s) { json::write_record(w, s, kState); }

}  // namespace quorvexia::engine
