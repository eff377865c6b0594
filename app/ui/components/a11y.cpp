#include "app/ui/components/a11y.hpp"

#include "app/ui/toolkit/core/ui.hpp"

namespace quorvexia::app::ui {

namespace {
const toolkit::Id kTreeId = toolkit::Id::of("quorvexia_a11y_tree");
}  // namespace

A11yTree& A11yTree::enable(toolkit::Ui& ui) { return ui.memory().get_or_insert<A11yTree>(kTreeId); }

A11yTree* A11yTree::active(toolkit::Ui& ui) {
  A11yTree* tree = ui.memory().get<A11yTree>(kTreeId);
  if (tree) tree->begin(ui.frame());
  return tree;
}

void A11yTree::begin(std::uint64_t frame) {
  if (frame == frame_) return;
  frame_ = frame;
  nodes_.clear();
  focused_last_frame_ = focused_;
  focused_ = {};
}

A11yNode& A11yTree::node(toolkit::Id id) {
  for (A11yNode& n : nodes_)
    if (n.id == id) return n;
  A11yNode& n = nodes_.emplace_back();
  n.id = id;
  return n;
}

const A11yNode* A11yTree::find(toolkit::Id id) const {
  for (const A11yNode& n : nodes_)
    if (n.id == id) return &n;
  return nullptr;
}

void report_widget(toolkit::Ui& ui, const toolkit::Response& r, A11yRole role, bool enabled,
                   std::string_view label, std::optional<bool> selected) {
  A11yTree* tree = A11yTree::active(ui);
  if (!tree) return;
  A11yNode& n = tree->node(r.id);
  n.role = role;
  n.enabled = enabled;
  n.selected = selected;
  n.label.assign(label);
  if (r.has_focus) tree->focused_ = r.id;
  const bool focus_gained = r.has_focus && tree->focused_last_frame_ != r.id;
  n.event = r.clicked_primary() ? A11yEvent::Clicked
            : r.double_clicked  ? A11yEvent::DoubleClicked
            : r.triple_clicked  ? A11yEvent::TripleClicked
            : focus_gained      ? A11yEvent::FocusGained
            : r.changed         ? A11yEvent::ValueChanged
                                : A11yEvent::None;
}

}  // namespace quorvexia::app::ui
