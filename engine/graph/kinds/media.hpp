// Parameter records of the kinds whose frames come from outside the graph:
// video input, file, effect input, text and drawing.
#pragma once

#include <optional>

#include "engine/clip/draw_document.hpp"
#include "engine/clip/text_settings.hpp"
#include "engine/graph/kinds/kind_record.hpp"

namespace quorvexia::engine::graph::kinds {

QV_UNIT_KIND(Ndi);
QV_UNIT_KIND(File);
QV_UNIT_KIND(FxInput);

struct Text {
  static constexpr std::string_view kName = "Text";
  static const KindInfo kInfo;
  std::optional<clip::TextSettings> settings;  // left out when absent
  friend bool operator==(const Text&, const Text&) = default;
};

struct Draw {
  static constexpr std::string_view kName = "Draw";
  static const KindInfo kInfo;
  std::optional<clip::DrawDocument> document;  // shared between clones; left out when absent
  float width = kDefaultDrawNodeWidth;
  friend bool operator==(const Draw&, const Draw&) = default;
};

}  // namespace quorvexia::engine::graph::kinds
