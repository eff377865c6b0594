// Messages and debug texts of clip edit failures.
#include "engine/clip/edit/edit_error.hpp"

#include <ostream>

namespace quorvexia::engine::clip {

ClipEditError::ClipEditError() = default;
ClipEditError::ClipEditError(const ClipEditError&) = default;
ClipEditError::ClipEditError(ClipEditError&&) noexcept = default;
ClipEditError& ClipEditError::operator=(const ClipEditError&) = default;
ClipEditError& ClipEditError::operator=(ClipEditError&&) noexcept = default;
ClipEditError::~ClipEditError() = default;

bool operator==(const ClipEditError& a, const ClipEditError& b) { return a.error == b.error; }

std::string ClipEditError::message() const {
  switch (error.index()) {
    case 0:
      return "clip layer no longer exists";
    case 1:
      return "clip layer is not a node graph layer";
    case 2:
      return std::get<Graph>(error).error.message();
    case 3:
      return "modulator no longer exists";
    case 4:
      return "modulator mode does not match the requested edit";
    case 5:
      return "routing no longer exists";
    case 6:
      return "clip modulation identity space is exhausted";
    case 7:
      return "clip edit target rejected the value";
    case 8:
      return "macro assignment no longer exists";
    default:
      return "an empty path can't replace a layer's file";
  }
}

std::string ClipEditError::debug_string() const {
  static constexpr const char* kNames[] = {
      "LayerNotFound",     "NotAGraphLayer",        "Graph",
      "ModulatorNotFound", "ModulatorModeMismatch", "RoutingNotFound",
      "IdentityExhausted", "TargetRejected",        "MacroAssignmentNotFound",
      "EmptyFilePath"};
  if (const auto* g = std::get_if<Graph>(&error)) return "Graph(" + g->error.debug_string() + ")";
  return kNames[error.index()];
}

std::ostream& operator<<(std::ostream& os, const ClipEditError& e) { return os << e.debug_string(); }

}  // namespace quorvexia::engine::clip
