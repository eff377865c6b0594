#include "engine/clip/macros/macros.hpp"

#include <cmath>
#include <optional>

#include "engine/clip/debug_text.hpp"
#include "engine/json/lenient.hpp"
#include "engine/json/record.hpp"

namespace quorvexia::engine::clip {

namespace {

constexpr std::string_view kMacrosLogger = "quorvexia_engine::clip";

bool is_false(const bool& b) { return !b; }

// A range end that is not finite would make a file unreadable: a persistent
// writer writes the whole range as (0, 1), the range an assignment takes when
// its target has no bounds, and says so; other writers write null.
void write_range(json::Writer& w, const std::array<float, 2>& range) {
  if (w.persistent() && !(std::isfinite(range[0]) && std::isfinite(range[1]))) {
    json::detail::warn_non_finite("range");
    json::write_json(w, MacroParam{}.range);
    return;
  }
  json::write_json(w, range);
}

json::Status read_params(json::Reader& r, json::Node v, std::vector<MacroParam>& out) {
  return json::read_lenient(r, v, out, kMacrosLogger);
}

const auto kMacroParamRecord =
    json::record<MacroParam>("MacroParam",                                                                  //
                             json::field("target", &MacroParam::target).required(),                         //
                             json::field("range", &MacroParam::range).required().write_with(&write_range),  //
                             json::field("inverted", &MacroParam::inverted).required(),                     //
                             json::field("layer_id", &MacroParam::layer_id),                                //
                             json::field("all_layers", &MacroParam::all_layers).skip_if(&is_false));

const auto kMacroLinkRecord =
    json::record<MacroLink>("StoredMacroLink",                                         //
                            json::field("value", &MacroLink::value).or_default(0.5f),  //
                            json::field("params", &MacroLink::params).read_with(&read_params));

// The stored mirror of the six links: a link is present only while it drives
// something.
struct StoredMacros {
  std::optional<MacroLink> link_1, link_2, link_3, link_4, link_5, link_6;
};

const auto kStoredMacrosRecord = json::record<StoredMacros>("StoredMacros",                                //
                                                            json::field("link_1", &StoredMacros::link_1),  //
                                                            json::field("link_2", &StoredMacros::link_2),  //
                                                            json::field("link_3", &StoredMacros::link_3),  //
                                                            json::field("link_4", &StoredMacros::link_4),  //
                                                            json::field("link_5", &StoredMacros::link_5),  //
                                                            json::field("link_6", &StoredMacros::link_6));

constexpr std::array<std::string_view, kMacroLinkCount> kMacroLinkKeys = {"link_1", "link_2", "link_3",
                                                                          "link_4", "link_5", "link_6"};

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, MacroParam& out) {
  return json::read_record(r, v, out, kMacroParamRecord);
}
void write_json(json::Writer& w, const MacroParam& p) { json::write_record(w, p, kMacroParamRecord); }

json::Status read_json(json::Reader& r, json::Node v, MacroLink& out) {
  return json::read_record(r, v, out, kMacroLinkRecord);
}
void write_json(json::Writer& w, const MacroLink& l) { json::write_record(w, l, kMacroLinkRecord); }

json::Status read_json(json::Reader& r, json::Node v, Macros& out) {
  StoredMacros stored;
  QV_JSON_TRY(json::read_record(r, v, stored, kStoredMacrosRecord));
  std::optional<MacroLink>* slots[] = {&stored.link_1, &stored.link_2, &stored.link_3,
                                       &stored.link_4, &stored.link_5, &stored.link_6};
  for (std::size_t i = 0; i < kMacroLinkCount; ++i)
    out.links[i] = slots[i]->has_value() ? std::move(**slots[i]) : MacroLink{};
  return {};
}

// Written as the stored mirror without building it: the links that drive
// something, in order.
void write_json(json::Writer& w, const Macros& m) {
  w.begin_object();
  for (std::size_t i = 0; i < kMacroLinkCount; ++i) {
    if (m.links[i].params.empty()) continue;
    w.key(kMacroLinkKeys[i]);
    write_json(w, m.links[i]);
  }
  w.end_object();
}

std::string to_string(const MacroParam& p) {
  const std::string range = "(" + debug_text(p.range[0]) + ", " + debug_text(p.range[1]) + ")";
  return debug_record("MacroParam", {{"target", to_string(p.target)},
                                     {"range", range},
                                     {"inverted", debug_text(p.inverted)},
                                     {"layer_id", debug_text(p.layer_id)},
                                     {"all_layers", debug_text(p.all_layers)}});
}

std::string to_string(const MacroLink& l) {
  return debug_record("MacroLink", {{"value", debug_text(l.value)}, {"params", debug_list(l.params)}});
}

std::string to_string(const Macros& m) {
  const std::vector<MacroLink> links(m.links.begin(), m.links.end());
  return debug_record("Macros", {{"links", debug_list(links)}});
}

}  // namespace quorvexia::engine::clip
