// The project-save worker and its starter.
#include "runtime/pipeline/project/save.hpp"

#include <fmt/format.h>

#include <system_error>

#include "engine/project/save.hpp"
#include "engine/util/thread.hpp"
#include "runtime/pipeline/project/snapshot.hpp"

namespace quorvexia::runtime {

namespace {

ControlError save_failed(std::string_view why) {
  return ControlError{ErrorCode::ProjectSaveFailed, fmt::format("failed to save project: {}", why)};
}

// Clears the flag however the worker ends.
struct FlagRelease {
  std::shared_ptr<std::atomic<bool>> flag;
  ~FlagRelease() {
    if (flag) flag->store(false);
  }
};

ProjectWriter default_writer() {
  return [](const std::filesystem::path& path, const engine::project::ProjectFile& file) {
    return engine::project::save_project(path, file);
  };
}

}  // namespace

void run_project_save(ProjectSaveJob job) {
  FlagRelease release{std::move(job.in_flight)};
  SaveReply reply;
  try {
    std::optional<engine::project::ProjectFile> file(to_project_file(job.snapshot));
    auto written = job.writer ? job.writer(job.path, *file) : default_writer()(job.path, *file);
    file.reset();
    if (!written) reply = std::unexpected(save_failed(written.error().to_string()));
  } catch (const std::exception& e) {
    reply = std::unexpected(save_failed(e.what()));
  } catch (...) {
    reply = std::unexpected(save_failed("unknown failure"));
  }
  (void)job.reply.send(std::move(reply));  // a requester that stopped waiting drops it
}

ProjectSaveStarter::ProjectSaveStarter(ProjectWriter writer)
    : writer_(writer ? std::move(writer) : default_writer()) {}

std::expected<engine::Receiver<SaveReply>, ControlError> ProjectSaveStarter::start(
    const ProjectSnapshot& newest, std::filesystem::path path, std::uint64_t requested_generation) {
  if (newest.project_generation != requested_generation) {
    return std::unexpected(save_failed("project replaced while save was pending"));
  }
  bool expected = false;
  if (!in_flight_->compare_exchange_strong(expected, true)) {
    return std::unexpected(ControlError{ErrorCode::ServerBusy, "a project save is already writing"});
  }
  auto [tx, rx] = engine::make_channel<SaveReply>(1);
  ProjectSaveJob job{newest, std::move(path), std::move(tx), in_flight_, writer_};
  try {
    engine::spawn_named("project-save", [job = std::move(job)]() mutable {
      run_project_save(std::move(job));
    }).detach();
  } catch (const std::system_error& e) {
    in_flight_->store(false);
    return std::unexpected(save_failed(e.what()));
  }
  return std::move(rx);
}

SaveReply await_save_reply(engine::Receiver<SaveReply>& reply) {
  auto r = reply.receive();
  if (!r) return std::unexpected(save_failed("project save worker stopped"));
  return std::move(*r);
}

}  // namespace quorvexia::runtime
