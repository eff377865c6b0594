// Draining the MTC source through the manager once per tick.
#include "runtime/pipeline/tick/timecode_readers.hpp"

#include <utility>

namespace quorvexia::runtime {

SyncTimecodeReaders::SyncTimecodeReaders(std::shared_ptr<MtcEventSource> mtc) : mtc_source_(std::move(mtc)) {
  if (!mtc_source_) mtc_source_ = std::make_shared<NoMtcEvents>();
  events_.reserve(64);
}

std::optional<ExternalTimecode> SyncTimecodeReaders::drain_mtc(::quorvexia::dac::Instant now) {
  events_.clear();
  mtc_source_->drain(events_);
  // Run even without events: a lock that fell silent is released by time.
  const auto r = mtc_.process_events(events_, now);
  events_.clear();
  if (!r) return std::nullopt;
  return ExternalTimecode{r->position, r->full_frame};
}

}  // namespace quorvexia::runtime
