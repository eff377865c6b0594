// Display texts of the disarm reasons.
#include "runtime/pipeline/state/arming.hpp"

#include "dac/session/control.hpp"

namespace quorvexia::runtime::pipeline {

std::string_view disarm_reason_text(DisarmReason reason) {
  switch (reason) {
    case DisarmReason::UserRequest:
      return "user request";
    case DisarmReason::DacDisconnected:
      return "DAC disconnected";
    case DisarmReason::SafetyConfigChange:
      return "safety config change";
    case DisarmReason::PipelinePanic:
      return "pipeline panic";
    case DisarmReason::DacEmergencyStop:
      return quorvexia::dac::kDeviceStopReason;
  }
  return "user request";
}

}  // namespace quorvexia::runtime::pipeline
