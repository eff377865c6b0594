#include "runtime/output_group/automation_target_kind.hpp"

#include "engine/show/automation.hpp"
#include "engine/show/automation_override.hpp"
#include "runtime/output_group/output_group.hpp"

namespace quorvexia::runtime::output_group {

AutomationTargetKind classify(const OutputGroup* group, const engine::AutomationTarget& target) {
  if (!group) return AutomationTargetKind::GroupMissing;
  if (const auto* macro = std::get_if<engine::AutomationTarget::OutputGroupMacro>(&target.target)) {
    return macro->link_index < engine::kMacroLinkCount ? AutomationTargetKind::Scalar
                                                       : AutomationTargetKind::MacroOutOfRange;
  }
  if (const auto* fx = std::get_if<engine::AutomationTarget::OutputGroupFxControl>(&target.target)) {
    const auto* effect = group->effect_chain.find(fx->effect_id);
    if (!effect) return AutomationTargetKind::EffectMissing;
    const auto* control = effect->control(fx->control_key);
    if (!control) return AutomationTargetKind::ControlMissing;
    return control->kind.get_if<engine::fx::ColorControl>() ? AutomationTargetKind::Color
                                                            : AutomationTargetKind::Scalar;
  }
  return AutomationTargetKind::Scalar;
}

}  // namespace quorvexia::runtime::output_group
