#pragma once

// The host thread's half of the control-API requests: each queued request
// runs with a context over the newest state; its commands go to the show
// thread tracked, and the request waits as a pending mutation (at most 64)
// until the receipts in a later state settle it, its follow-up work is
// done, or 5 s have passed since admission. A project save waits for the
// show thread to take in every edit sent before it, writes on its own
// "project-save" thread (one at a time), then records the saved path with
// the show thread before answering. Every request is answered at most once.
//
// Thread ownership: the host thread; nothing here blocks.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/web_api/requests.hpp"
#include "runtime/control/dispatch/onboarding.hpp"
#include "runtime/pipeline/loop/project_edits.hpp"

namespace quorvexia::runtime {
struct PipelineCommand;
struct PipelineState;
class ProjectSaveStarter;
}  // namespace quorvexia::runtime

namespace quorvexia::app::web_api {

using SteadyTime = std::chrono::steady_clock::time_point;

inline constexpr std::size_t kMaxPendingMutations = 64;
// From admission to settlement; exactly this long still counts as in time.
inline constexpr std::chrono::seconds kSettleLimit{5};

// Sends one command to the show thread.
using CommandSink = std::function<void(runtime::PipelineCommand)>;

class Bridge {
 public:
  // The saves' starter; none: the project writer.
  explicit Bridge(std::unique_ptr<runtime::ProjectSaveStarter> saves = nullptr);
  ~Bridge();
  Bridge(Bridge&&) noexcept;
  Bridge& operator=(Bridge&&) noexcept;

  // The count of project edits the show thread has been sent, refreshed
  // every poll.
  void set_project_edits(runtime::ProjectEditsSent edits);

  // Runs one request. A request for the window's onboarding reset is
  // answered at once without a value and its flags are returned.
  std::optional<runtime::ResetOnboardingFlags> run(BridgeRequest request, const runtime::PipelineState& state,
                                                   const CommandSink& sink, SteadyTime now);
  // Offers every pending mutation the newest state, in admission order;
  // answered ones leave. Mutations admitted in this poll (since
  // `begin_poll`) wait for a later state.
  void poll_pending(SteadyTime now, const runtime::PipelineState& state, const CommandSink& sink);
  // Starts a poll: what is admitted from now on is polled from the next.
  void begin_poll() { ++poll_; }

  std::size_t pending() const;

 private:
  struct PendingMutation;
  // The reply sender when there is room; else answered "too many pending
  // mutations" here.
  std::optional<OneShotSender<BridgeReply>> admit_pending(OneShotSender<BridgeReply> reply);
  // False once answered.
  bool poll_one(PendingMutation& mutation, SteadyTime now, const runtime::PipelineState& state,
                const CommandSink& sink);

  std::vector<PendingMutation> pending_;
  std::unique_ptr<runtime::ProjectSaveStarter> saves_;
  std::optional<runtime::ProjectEditsSent> edits_;
  std::uint64_t poll_ = 0;
  std::uint64_t save_sequence_ = 0;
};

}  // namespace quorvexia::app::web_api
