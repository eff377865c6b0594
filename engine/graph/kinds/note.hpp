// The parameter record of the Note kind: a comment on the graph.
#pragma once

#include <string>

#include "engine/graph/kinds/kind_record.hpp"

namespace quorvexia::engine::graph::kinds {

struct Note {
  static constexpr std::string_view kName = "Note";
  static const KindInfo kInfo;
  std::string text;
  float width = kDefaultNodeWidth;
  friend bool operator==(const Note&, const Note&) = default;
};

}  // namespace quorvexia::engine::graph::kinds
