// The log targets of the recording side.
#pragma once

#include "engine/util/log.hpp"

namespace quorvexia::runtime::recording {

inline const engine::log::Logger& recording_log() {
  static const engine::log::Logger& l = engine::log::get("quorvexia_runtime::pipeline::recording");
  return l;
}
inline const engine::log::Logger& helpers_log() {
  static const engine::log::Logger& l = engine::log::get("quorvexia_runtime::pipeline::recording::helpers");
  return l;
}
inline const engine::log::Logger& stills_log() {
  static const engine::log::Logger& l = engine::log::get("quorvexia_runtime::pipeline::recording::stills");
  return l;
}
inline const engine::log::Logger& recording_lifecycle_log() {
  static const engine::log::Logger& l = engine::log::get("quorvexia_runtime::pipeline::recording::lifecycle");
  return l;
}

}  // namespace quorvexia::runtime::recording
