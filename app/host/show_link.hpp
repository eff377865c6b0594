#pragma once

// ShowLink: what the host thread's services need of the show thread — send
// a command, take the newest published state, acknowledge recording events.
// The running program links them to the pipeline handle; tests and
// benchmarks hand in a recording fake.
//
// Thread ownership: the host thread that owns the pipeline handle.

#include <cstdint>
#include <memory>

#include "runtime/pipeline/command/pipeline_command.hpp"
#include "runtime/pipeline/loop/project_edits.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::runtime {
class PipelineHandle;
}

namespace quorvexia::app {

class ShowLink {
 public:
  virtual ~ShowLink() = default;
  // Queued without waiting; applied in the order sent.
  virtual void send(runtime::PipelineCommand command) = 0;
  // Takes every waiting state without blocking; the newest received so far.
  virtual const runtime::PipelineState& poll_state() = 0;
  // Whether any state has arrived yet.
  virtual bool state_received() const = 0;
  // Raises the shared acknowledgement to `sequence` (never lowers it), so
  // the show thread retires the recording events up to it.
  virtual void acknowledge_recording_events(std::uint64_t sequence) = 0;
  // The count of project edits sent to the show thread.
  virtual runtime::ProjectEditsSent project_edits() const = 0;
  // Stops the show thread (waits at most 3 s for it); idempotent.
  virtual void stop() = 0;
};

// The link to the running show thread; stopping drops the handle.
std::unique_ptr<ShowLink> link_to(std::unique_ptr<runtime::PipelineHandle> handle);

}  // namespace quorvexia::app
