// Rate-limited failure warnings of a layer.
#include "engine/clip_handler/layer/failure_log.hpp"

namespace quorvexia::engine::clip_handler {

void FailureLog::failed(LayerFailure kind, double now, const log::Logger& logger, std::string_view message) {
  Slot& s = slot(kind);
  ++s.total;
  if (!s.failing) {
    s.failing = true;
    s.last_line = now;
    s.since_line = 0;
    logger.warn("{}", message);
    return;
  }
  ++s.since_line;
  // A clock that went back (a restarted show) starts a new period.
  if (now - s.last_line >= kFailureRepeatSeconds || now < s.last_line) {
    logger.warn("{} ({} more times in the last {:.0f} s)", message, s.since_line, kFailureRepeatSeconds);
    s.last_line = now;
    s.since_line = 0;
  }
}

void FailureLog::recovered(LayerFailure kind, const log::Logger& logger, std::string_view what) {
  Slot& s = slot(kind);
  if (!s.failing) return;
  logger.info("{} again after {} failed ticks", what, s.total);
  s = Slot{};
}

}  // namespace quorvexia::engine::clip_handler
