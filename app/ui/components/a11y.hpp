// The screen-reader side of the kit's widgets: one node per widget id and
// frame (role, enabled, label, description, value, selection) and the event
// the widget reported. The tree exists only while the accessibility bridge
// is on; with it off, reporting a widget is one memory look-up that finds
// nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/toolkit/core/id.hpp"
#include "app/ui/toolkit/input/response.hpp"

namespace quorvexia::app::ui::toolkit {
class Ui;
}  // namespace quorvexia::app::ui::toolkit

namespace quorvexia::app::ui {

enum class A11yRole : std::uint8_t { Button, Link, Label, Switch };
enum class A11yEvent : std::uint8_t {
  None,
  Clicked,
  DoubleClicked,
  TripleClicked,
  FocusGained,
  ValueChanged
};

struct A11yNode {
  toolkit::Id id;
  A11yRole role = A11yRole::Button;
  bool enabled = true;
  std::optional<bool> selected;
  std::string label;
  std::string description;
  std::string value;
  A11yEvent event = A11yEvent::None;
};

class A11yTree {
 public:
  // Turns the bridge on for this window (off until then).
  static A11yTree& enable(toolkit::Ui& ui);
  // The tree, rebuilt each frame; null while the bridge is off.
  static A11yTree* active(toolkit::Ui& ui);

  // The node of `id` in this frame, created empty on first use.
  A11yNode& node(toolkit::Id id);
  const A11yNode* find(toolkit::Id id) const;
  const std::vector<A11yNode>& nodes() const { return nodes_; }

 private:
  void begin(std::uint64_t frame);
  std::uint64_t frame_ = 0;
  std::vector<A11yNode> nodes_;
  toolkit::Id focused_last_frame_;
  toolkit::Id focused_;
  friend void report_widget(toolkit::Ui&, const toolkit::Response&, A11yRole, bool, std::string_view,
                            std::optional<bool>);
};

// Describes a widget to the screen reader with the event of highest
// precedence this frame: clicked (also from the keyboard), double-clicked,
// triple-clicked, focus gained, value changed; none updates the node only.
void report_widget(toolkit::Ui& ui, const toolkit::Response& response, A11yRole role, bool enabled,
                   std::string_view label, std::optional<bool> selected);

}  // namespace quorvexia::app::ui
