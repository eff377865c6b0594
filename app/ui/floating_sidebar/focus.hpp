// The focus arrangement: in preview-focus mode the main preview grows inside
// the clip-editor area and only the panels the user keeps beside it (the
// focus companions) stay, as 360-wide columns left of it. Columns that do
// not leave the preview its preferred side are dropped from the left.
// Recomputed every frame; keeps no state.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app/ui/toolkit/core/geometry.hpp"
#include "engine/config_file/app_prefs.hpp"

namespace quorvexia::app::ui::floating_sidebar {

enum class FocusCompanion : std::uint8_t { Layers = 0, ClipOptions = 1, Modulators = 2, OutputGroups = 3 };
// "Macros & Layers", "Clip Options", "Modulators", "Output Groups".
std::string_view menu_label(FocusCompanion companion);

// Which panels stay beside the focused preview: the preferences' record.
using FocusCompanions = engine::config_file::FocusCompanions;
bool companion_on(const FocusCompanions& companions, FocusCompanion c);

struct FocusColumn {
  FocusCompanion kind = FocusCompanion::Layers;
  toolkit::Rect rect;
  friend bool operator==(const FocusColumn&, const FocusColumn&) = default;
};

namespace focus {

inline constexpr float kMargin = 8.0f;
inline constexpr float kColumnWidth = 360.0f;
inline constexpr float kColumnGap = 12.0f;
inline constexpr float kPreferredPreviewSide = 360.0f;
inline constexpr float kToolStripHeight = 36.0f;

struct FocusLayout {
  std::vector<FocusColumn> columns;
  // Companions switched on but dropped for want of room, in drop order.
  std::vector<FocusCompanion> no_room;
  toolkit::Vec2 preview_corner;
  float preview_side = 0.0f;
};

struct ColumnOffsets {
  std::vector<float> offsets;
  float total = 0.0f;
};
// Each column's x offset from the row's start and the row's width with the
// gap after its last column; clip options and modulators columns touch.
ColumnOffsets column_offsets(const std::vector<FocusCompanion>& kinds);
// The same into `out`, reusing its storage.
void column_offsets(const std::vector<FocusCompanion>& kinds, ColumnOffsets& out);

// The arrangement of the clip-editor area `area`.
FocusLayout arrange(toolkit::Rect area, const FocusCompanions& companions, bool node_graph_layer_selected,
                    bool drawing_layer_selected);
// The same into `out`, reusing its storage (the frame allocates nothing once warm).
void arrange(toolkit::Rect area, const FocusCompanions& companions, bool node_graph_layer_selected,
             bool drawing_layer_selected, FocusLayout& out);

}  // namespace focus

}  // namespace quorvexia::app::ui::floating_sidebar
