#include "runtime/pipeline/tick/show_control.hpp"

#include "runtime/cue/cue_manager.hpp"
#include "runtime/pipeline/project/document.hpp"
#include "runtime/timeline_editor/timeline_manager.hpp"

namespace quorvexia::runtime {

ShowControl::ShowControl() : document(std::make_shared<const ProjectDocument>()) {}

ShowControl::~ShowControl() = default;

}  // namespace quorvexia::runtime
