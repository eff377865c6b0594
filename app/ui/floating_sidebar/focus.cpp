#include "app/ui/floating_sidebar/focus.hpp"

#include <algorithm>
#include <cmath>

namespace quorvexia::app::ui::floating_sidebar {

std::string_view menu_label(FocusCompanion companion) {
  switch (companion) {
    case FocusCompanion::Layers: return "Macros & Layers";
    case FocusCompanion::ClipOptions: return "Clip Options";
    case FocusCompanion::Modulators: return "Modulators";
    case FocusCompanion::OutputGroups: return "Output Groups";
  }
  return "Macros & Layers";
}

bool companion_on(const FocusCompanions& companions, FocusCompanion c) {
  switch (c) {
    case FocusCompanion::Layers: return companions.layers;
    case FocusCompanion::ClipOptions: return companions.clip_options;
    case FocusCompanion::Modulators: return companions.modulators;
    case FocusCompanion::OutputGroups: return companions.output_groups;
  }
  return false;
}

namespace focus {

namespace {

bool flush(FocusCompanion k) { return k == FocusCompanion::ClipOptions || k == FocusCompanion::Modulators; }

}  // namespace

void column_offsets(const std::vector<FocusCompanion>& kinds, ColumnOffsets& out) {
  out.offsets.clear();
  float x = 0.0f;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    out.offsets.push_back(x);
    x += kColumnWidth;
    const bool touches_next = i + 1 < kinds.size() && flush(kinds[i]) && flush(kinds[i + 1]);
    if (!touches_next) x += kColumnGap;
  }
  out.total = x;
}

ColumnOffsets column_offsets(const std::vector<FocusCompanion>& kinds) {
  ColumnOffsets out;
  column_offsets(kinds, out);
  return out;
}

void arrange(toolkit::Rect area, const FocusCompanions& companions, bool node_graph_layer_selected,
             bool drawing_layer_selected, FocusLayout& out) {
  out.columns.clear();
  out.no_room.clear();
  // The kinds list lives in thread-local scratch: the arrangement runs every frame.
  thread_local std::vector<FocusCompanion> kinds;
  thread_local ColumnOffsets offsets;
  kinds.clear();
  if (node_graph_layer_selected) {
    if (companions.layers) kinds.push_back(FocusCompanion::Layers);
  } else {
    for (auto k : {FocusCompanion::ClipOptions, FocusCompanion::Modulators, FocusCompanion::Layers})
      if (companion_on(companions, k)) kinds.push_back(k);
  }
  const float strip = drawing_layer_selected ? kToolStripHeight : 0.0f;
  const float left = area.min.x + kMargin;
  const float top = area.min.y + kMargin;
  const float right = area.max.x - kMargin;
  const float bottom = area.max.y - kMargin;
  const float available = right - left;
  const float limit = std::max((bottom - top) - strip, 0.0f);
  const float target = std::min(limit, kPreferredPreviewSide);
  const auto side_for = [&](float total) {
    const float room = available - total;
    return std::max(0.0f, std::isnan(limit) ? room : std::min(room, limit));
  };
  float side = 0.0f;
  for (;;) {
    column_offsets(kinds, offsets);
    side = side_for(offsets.total);
    if (kinds.empty() || side >= target) break;
    out.no_room.push_back(kinds.front());
    kinds.erase(kinds.begin());
  }
  const float x0 = left + (available - side - offsets.total) * 0.5f;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const float x = x0 + offsets.offsets[i];
    out.columns.push_back({kinds[i], toolkit::Rect{{x, top}, {x + kColumnWidth, bottom}}});
  }
  out.preview_corner = {x0 + offsets.total, top};
  out.preview_side = side;
}

FocusLayout arrange(toolkit::Rect area, const FocusCompanions& companions, bool node_graph_layer_selected,
                    bool drawing_layer_selected) {
  FocusLayout out;
  arrange(area, companions, node_graph_layer_selected, drawing_layer_selected, out);
  return out;
}

}  // namespace focus

}  // namespace quorvexia::app::ui::floating_sidebar
