#include "runtime/osc/debug.hpp"

namespace quorvexia::runtime {

std::string OscDebugOutcome::display() const {
  std::string out(display_label(kind));
  if (kind == OscOutcomeKind::Mapping || kind == OscOutcomeKind::Default || kind == OscOutcomeKind::Query) {
    out += ": ";
    out += target;
  }
  return out;
}

}  // namespace quorvexia::runtime
