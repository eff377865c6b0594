// Installing a whole project into the running show: everything of the
// previous project is reset, the hardware and preferences stay.
#pragma once

#include "runtime/pipeline/command/control_command.hpp"

namespace quorvexia::runtime {

class Pipeline;

void replace_project(Pipeline& p, engine::project::ProjectFile file, ProjectIdentity identity);

}  // namespace quorvexia::runtime
