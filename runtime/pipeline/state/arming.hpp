// Why a DAC was disarmed: the reasons the arming gate records and the texts
// that logs and the published state show for them.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvexia::runtime::pipeline {

enum class DisarmReason : std::uint8_t {
  UserRequest,         // a user disarmed the DAC
  DacDisconnected,     // the device dropped out
  SafetyConfigChange,  // laser or safety settings that shape the output changed
  PipelinePanic,       // the show loop failed or stopped answering
  DacEmergencyStop,    // the device reported a stop of its own (emergency stop, interlock)
};

// "user request", "DAC disconnected", "safety config change", "pipeline
// panic", "emergency stop on the DAC".
std::string_view disarm_reason_text(DisarmReason reason);

}  // namespace quorvexia::runtime::pipeline
