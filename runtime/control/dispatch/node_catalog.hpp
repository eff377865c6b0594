#pragma once

// The node-kind catalogue of the control API: every kind a client may put
// into a graph, grouped, searchable, in a compact view (ports as one-line
// texts) or a full one (ports, configuration fields and port variants).
// Built on each call from the engine's static tables; reads no show state.
//
// Thread ownership: pure; any thread.

#include <array>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/graph/node_kind.hpp"
#include "engine/json/value.hpp"

namespace quorvexia::runtime::node_catalog {

inline constexpr std::array<std::string_view, 5> kCategories = {"GENERATOR", "FRAME", "MATH", "OUTPUT",
                                                                "ANNOTATION"};

// The group of a kind that has a catalogue entry; none for the effect input.
std::optional<std::string_view> category_of(const engine::graph::NodeKind& kind);

// {"categories", "node_kinds"}: the kinds of `category` (any ASCII case;
// all when none) matching `query` (all when none or empty), best match
// first, equal ranks in catalogue order. An unknown category is the error
// text. `bundled_fonts` are the file names a Text node's font may name.
std::expected<engine::json::Value, std::string> node_kind_catalogue(
    std::optional<std::string_view> category, std::optional<std::string_view> query, bool compact,
    std::span<const std::string_view> bundled_fonts = {});

// {"kind", "inputs", "outputs"} of the kind, in the full view's form.
engine::json::Value ports(const engine::graph::NodeKind& kind);

// The unit shown after a scalar input's range: "×360°", "×2", "%"; none.
std::optional<std::string> unit(const engine::graph::InputSpec& input);

// The font entry a Text kind adds to the full view's configuration list;
// empty for every other kind.
engine::json::Array text_font(const engine::graph::NodeKind& kind, std::span<const std::string_view> bundled_fonts);

}  // namespace quorvexia::runtime::node_catalog
