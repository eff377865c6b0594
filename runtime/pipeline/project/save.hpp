// Saving the project off the show thread: the save starter takes the newest
// project snapshot and starts one short "project-save" thread, which turns it
// into the project document, writes it and answers over a one-shot reply
// channel. One save runs at a time; the in-flight flag is released on every
// way out of the worker, and any failure in it is answered.
#pragma once

#include <atomic>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/project/project_error.hpp"
#include "engine/project/project_file.hpp"
#include "engine/util/channel.hpp"
#include "runtime/control/dispatch/error.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::runtime {

using SaveReply = std::expected<void, ControlError>;
// Writes a project document to a path (the project writer, or a test's).
using ProjectWriter = std::function<std::expected<void, engine::project::ProjectError>(
    const std::filesystem::path&, const engine::project::ProjectFile&)>;

struct ProjectSaveJob {
  ProjectSnapshot snapshot;
  std::filesystem::path path;
  engine::Sender<SaveReply> reply;
  std::shared_ptr<std::atomic<bool>> in_flight;
  ProjectWriter writer;
};

// The worker's body: converts, writes, answers, then clears the flag. Never
// throws.
void run_project_save(ProjectSaveJob job);

class ProjectSaveStarter {
 public:
  explicit ProjectSaveStarter(ProjectWriter writer = {});

  // Starts a save of `newest` to `path` for a request made while the
  // project generation was `requested_generation`; the receiver yields the
  // one reply. Refused: a project replaced meanwhile, or a save still
  // writing; a thread that cannot start.
  std::expected<engine::Receiver<SaveReply>, ControlError> start(const ProjectSnapshot& newest,
                                                                 std::filesystem::path path,
                                                                 std::uint64_t requested_generation);
  bool in_flight() const { return in_flight_->load(); }

 private:
  ProjectWriter writer_;
  std::shared_ptr<std::atomic<bool>> in_flight_ = std::make_shared<std::atomic<bool>>(false);
};

// Waits for a save's reply; a worker that ended without one is answered as
// stopped.
SaveReply await_save_reply(engine::Receiver<SaveReply>& reply);

}  // namespace quorvexia::runtime
