// Clip references in request bodies: the three wire shapes, the by-id path
// grammar and resolution against the published state.

#include "runtime/control/dispatch/clip_ref.hpp"

#include <fmt/format.h>

#include <optional>

#include "engine/json/error.hpp"
#include "engine/json/node.hpp"
#include "engine/json/reader.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::runtime {

namespace json = engine::json;

namespace clip_ref_reading {

constexpr std::string_view kPrefix = "/project/clips/by-id/";

// The cell shape: both keys unsigned integers; a key given twice (or "col"
// beside "column") is a duplicate. None when the object is not of this
// shape.
std::expected<std::optional<RawClipRef::Cell>, std::string> read_cell(json::Node v) {
  std::optional<json::Node> row;
  std::optional<json::Node> col;
  for (const auto& m : v.members()) {
    std::optional<json::Node>* slot = nullptr;
    std::string_view name;
    if (m.key == "row") {
      slot = &row;
      name = "row";
    } else if (m.key == "col" || m.key == "column") {
      slot = &col;
      name = "col";
    } else {
      continue;
    }
    if (*slot) return std::unexpected(json::duplicate_field(name));
    *slot = m.value;
  }
  if (!row || !col) return std::optional<RawClipRef::Cell>();
  auto r = row->unsigned_integer();
  auto c = col->unsigned_integer();
  if (!r || !c || row->big_integer() || col->big_integer()) return std::optional<RawClipRef::Cell>();
  return std::optional<RawClipRef::Cell>(RawClipRef::Cell{*r, *c});
}

}  // namespace clip_ref_reading

std::expected<std::uint64_t, std::string> parse_by_id_path(std::string_view text) {
  using clip_ref_reading::kPrefix;
  if (!text.starts_with(kPrefix)) {
    return std::unexpected(fmt::format("unsupported clip reference {}", json::quote_debug(text)));
  }
  std::string_view rest = text.substr(kPrefix.size());
  if (rest.starts_with('+')) rest.remove_prefix(1);
  const auto invalid = [&] {
    return std::unexpected(fmt::format("invalid clip id path {}", json::quote_debug(text)));
  };
  if (rest.empty()) return invalid();
  std::uint64_t id = 0;
  for (char ch : rest) {
    if (ch < '0' || ch > '9') return invalid();
    const auto digit = static_cast<std::uint64_t>(ch - '0');
    if (id > (UINT64_MAX - digit) / 10) return invalid();
    id = id * 10 + digit;
  }
  return id;
}

std::expected<ClipRef, std::string> ClipRef::from_raw(RawClipRef raw) {
  if (auto* id = std::get_if<RawClipRef::Id>(&raw.value)) return ClipRef{Id{id->id}};
  if (auto* cell = std::get_if<RawClipRef::Cell>(&raw.value)) return ClipRef{Cell{cell->row, cell->col}};
  auto id = parse_by_id_path(std::get<RawClipRef::Path>(raw.value).path);
  if (!id) return std::unexpected(std::move(id.error()));
  return ClipRef{Id{*id}};
}

std::expected<std::uint64_t, ControlError> ClipRef::resolve(const PipelineState& state) const {
  if (const auto* id = std::get_if<Id>(&value)) return id->id;
  const Cell& cell = std::get<Cell>(value);
  if (cell.row == 0 || cell.col == 0) {
    return std::unexpected(ControlError{ErrorCode::BadRequest, "row/col must be 1-based positive integers"});
  }
  if (state.project.clips) {
    for (const auto& c : *state.project.clips) {
      if (c.row == cell.row - 1 && c.column == cell.col - 1) return c.id;
    }
  }
  return std::unexpected(
      ControlError{ErrorCode::ClipNotFound, fmt::format("no clip at row {}, col {}", cell.row, cell.col)});
}

json::Status read_json(json::Reader& r, json::Node v, RawClipRef& out) {
  if (v.is_object()) {
    if (json::Node id = v.find("id"); id && !id.big_integer()) {
      if (auto n = id.unsigned_integer()) {
        out.value = RawClipRef::Id{*n};
        return {};
      }
    }
    auto cell = clip_ref_reading::read_cell(v);
    if (!cell) return r.fail(v, std::move(cell.error()));
    if (*cell) {
      out.value = **cell;
      return {};
    }
  } else if (v.is_string()) {
    out.value = RawClipRef::Path{std::string(v.string())};
    return {};
  }
  return r.fail(v, "data did not match any variant of untagged enum RawClipRef");
}

json::Status read_json(json::Reader& r, json::Node v, ClipRef& out) {
  RawClipRef raw;
  QV_JSON_TRY(read_json(r, v, raw));
  auto ref = ClipRef::from_raw(std::move(raw));
  if (!ref) return r.fail(v, std::move(ref.error()));
  out = std::move(*ref);
  return {};
}

}  // namespace quorvexia::runtime
