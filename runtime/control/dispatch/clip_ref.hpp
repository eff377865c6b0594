#pragma once

// A clip named inside a request body, in whichever way the client knows it:
// by id, by its grid cell counted from 1, or by the path text the clip
// routes use ("/project/clips/by-id/{id}"). The body is read into the wire
// form first and then into a reference, which resolves to a clip id against
// the published state.
//
// Thread ownership: the host thread; read only.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "engine/json/fwd.hpp"
#include "runtime/control/dispatch/error.hpp"

namespace quorvexia::runtime {

struct PipelineState;

// (The alternatives carry no member initialisers: a variant of nested
// records is default-constructed, value-initialising the first.)

// The wire form, one of three shapes tried in this order: an object with
// "id"; an object with "row" and "col" ("column" accepted for "col"); a
// path string. Other keys are ignored.
struct RawClipRef {
  struct Id {
    std::uint64_t id;
  };
  struct Cell {
    std::uint64_t row;
    std::uint64_t col;
  };
  struct Path {
    std::string path;
  };
  std::variant<Id, Cell, Path> value;
};

struct ClipRef {
  struct Id {
    std::uint64_t id;
  };
  struct Cell {
    std::uint64_t row;  // from 1
    std::uint64_t col;  // from 1
  };
  std::variant<Id, Cell> value;

  // A path is read by parse_by_id_path; its error is the reading error.
  static std::expected<ClipRef, std::string> from_raw(RawClipRef raw);

  // An id as it stands (the request that uses it looks for the clip); a
  // cell to the id of the first clip in it: bad_request "row/col must be
  // 1-based positive integers", clip_not_found "no clip at row {}, col {}".
  std::expected<std::uint64_t, ControlError> resolve(const PipelineState& state) const;
};

// "/project/clips/by-id/{id}" with an unsigned decimal id (one optional
// leading "+"): "unsupported clip reference {text}" without the prefix,
// "invalid clip id path {text}" for anything else after it, the text quoted.
std::expected<std::uint64_t, std::string> parse_by_id_path(std::string_view text);

// A value fitting no shape: "data did not match any variant of untagged
// enum RawClipRef".
engine::json::Status read_json(engine::json::Reader& r, engine::json::Node v, RawClipRef& out);
engine::json::Status read_json(engine::json::Reader& r, engine::json::Node v, ClipRef& out);

}  // namespace quorvexia::runtime
