// Running control-API requests on the host thread and settling them from
// the show thread's receipts.

#include "app/web_api/host_bridge.hpp"

#include <filesystem>
#include <string>
#include <system_error>
#include <variant>

#include "app/web_api/bridge.hpp"
#include "engine/json/value.hpp"
#include "engine/json/writer.hpp"
#include "engine/util/channel.hpp"
#include "runtime/control/dispatch/acknowledgement.hpp"
#include "runtime/control/dispatch/seam.hpp"
#include "runtime/pipeline/command/pipeline_command.hpp"
#include "runtime/pipeline/loop/handle.hpp"
#include "runtime/pipeline/project/save.hpp"

namespace quorvexia::app::web_api {

// The phases of a pending mutation.
namespace pending_phase {

using runtime::ControlError;
using runtime::ErrorCode;

// Waiting for the receipts, then rendering the reply from the state that
// holds them (none: a reply without body).
struct Render {
  std::optional<runtime::Snapshot> snapshot;
};
// Asking the request's poller with each newer state.
struct Inspect {
  runtime::Poller poller;
};
// A save waiting until the show thread has taken in every project edit
// sent before it.
struct SaveWaiting {
  std::uint64_t edits_sent = 0;
  std::filesystem::path path;
  std::uint64_t generation = 0;
};
// A save being written by its thread.
struct SaveWriting {
  engine::Receiver<runtime::SaveReply> result;
  std::filesystem::path path;
  std::uint64_t generation = 0;
  std::uint64_t saved_revision = 0;
};
using Phase = std::variant<Render, Inspect, SaveWaiting, SaveWriting>;

ControlError save_failed(std::string_view why) {
  return ControlError{ErrorCode::ProjectSaveFailed, "failed to save project: " + std::string(why)};
}

// The API writes projects only to ".quor" paths (any letter case) that
// name nothing yet or a regular file (links followed), so no request can
// make the program write into a device, a pipe or a folder.
std::optional<ControlError> refuse_save_target(const std::filesystem::path& path) {
  const std::string text = path.string();
  constexpr std::string_view kExtension = ".quor";
  bool extension = text.size() >= kExtension.size();
  for (std::size_t i = 0; extension && i < kExtension.size(); ++i) {
    char c = text[text.size() - kExtension.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    extension = c == kExtension[i];
  }
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  const bool absent = status.type() == std::filesystem::file_type::not_found;
  if (extension && (absent || status.type() == std::filesystem::file_type::regular)) return std::nullopt;
  return ControlError{ErrorCode::BadRequest, "project file must be a .quor path that is absent or a regular file"};
}

}  // namespace pending_phase

using namespace pending_phase;

struct Bridge::PendingMutation {
  std::optional<OneShotSender<BridgeReply>> reply;
  Phase phase;
  runtime::CommandAcknowledgement ack;
  SteadyTime admitted_at;
  std::uint64_t admitted_in = 0;  // the poll that admitted it

  // Answers once; a later answer, or one nobody waits for, is dropped.
  void respond(BridgeReply answer) {
    if (!reply) return;
    reply->send(std::move(answer));
    reply.reset();
  }
};

Bridge::Bridge(std::unique_ptr<runtime::ProjectSaveStarter> saves)
    : saves_(saves ? std::move(saves) : std::make_unique<runtime::ProjectSaveStarter>()) {}
Bridge::~Bridge() = default;
Bridge::Bridge(Bridge&&) noexcept = default;
Bridge& Bridge::operator=(Bridge&&) noexcept = default;

std::size_t Bridge::pending() const { return pending_.size(); }

void Bridge::set_project_edits(runtime::ProjectEditsSent edits) {
  edits_.emplace(std::move(edits));
}

std::optional<OneShotSender<BridgeReply>> Bridge::admit_pending(OneShotSender<BridgeReply> reply) {
  if (pending_.size() < kMaxPendingMutations) return reply;
  reply.send(std::unexpected(ControlError{ErrorCode::ServerBusy, "too many pending mutations"}));
  return std::nullopt;
}

std::optional<runtime::ResetOnboardingFlags> Bridge::run(BridgeRequest request, const runtime::PipelineState& state,
                                                          const CommandSink& sink, SteadyTime now) {
  const std::array<double, 2> no_timings{};
  const runtime::ControlContext context{state, no_timings};
  auto applied = request.op ? std::move(*request.op).run(context)
                            : std::expected<runtime::MutationOutcome, ControlError>(
                                  std::unexpected(ControlError{ErrorCode::BadRequest, "empty request"}));
  if (!applied) {
    request.reply.send(std::unexpected(std::move(applied.error())));
    return std::nullopt;
  }
  auto& outcome = applied->value;
  const auto add = [&](OneShotSender<BridgeReply> reply, Phase phase, runtime::TrackedCommands tracked) {
    for (auto& command : tracked.commands) sink(std::move(command));
    pending_.push_back(
        PendingMutation{std::move(reply), std::move(phase), std::move(tracked.acknowledgement), now, poll_});
  };
  if (auto* immediate = std::get_if<runtime::outcome::Immediate>(&outcome)) {
    request.reply.send(std::optional<engine::json::Value>(std::move(immediate->value)));
  } else if (auto* commands = std::get_if<runtime::outcome::Commands>(&outcome)) {
    if (auto reply = admit_pending(std::move(request.reply))) {
      add(std::move(*reply), Render{std::move(commands->snapshot)},
          runtime::ControlContext::track_commands(std::move(commands->commands)));
    }
  } else if (auto* poll = std::get_if<runtime::outcome::Poll>(&outcome)) {
    if (auto reply = admit_pending(std::move(request.reply))) {
      add(std::move(*reply), Inspect{std::move(poll->poller)},
          runtime::ControlContext::track_commands(std::move(poll->command)));
    }
  } else if (auto* save = std::get_if<runtime::outcome::SaveProject>(&outcome)) {
    if (auto reply = admit_pending(std::move(request.reply))) {
      const std::uint64_t sent = edits_ ? edits_->count() : 0;
      add(std::move(*reply), SaveWaiting{sent, std::filesystem::path(save->path), state.project.project_generation},
          runtime::TrackedCommands{});
    }
  } else if (auto* reset = std::get_if<runtime::outcome::ResetOnboarding>(&outcome)) {
    request.reply.send(std::optional<engine::json::Value>());
    return reset->flags;
  } else {
    request.reply.send(std::unexpected(ControlError{ErrorCode::BadRequest, "not supported on this transport"}));
  }
  return std::nullopt;
}

void Bridge::poll_pending(SteadyTime now, const runtime::PipelineState& state, const CommandSink& sink) {
  std::erase_if(pending_, [&](PendingMutation& m) {
    if (m.admitted_in == poll_) return false;
    return !poll_one(m, now, state, sink);
  });
}

bool Bridge::poll_one(PendingMutation& m, SteadyTime now, const runtime::PipelineState& state,
                      const CommandSink& sink) {
  if (now - m.admitted_at > kSettleLimit) {
    m.respond(std::unexpected(settlement_timeout("mutation")));
    return false;
  }
  auto acknowledged = m.ack.poll(state);
  if (auto* failed = std::get_if<runtime::acknowledgement::Failed>(&acknowledged)) {
    m.respond(std::unexpected(std::move(failed->error)));
    return false;
  }
  if (std::holds_alternative<runtime::acknowledgement::Pending>(acknowledged)) return true;

  // Re-arms the same mutation with further commands; its admission time
  // stays, so the limit covers every batch.
  const auto rearm = [&](std::vector<runtime::PipelineCommand> commands, Phase next) {
    auto tracked = runtime::ControlContext::track_commands(std::move(commands));
    for (auto& command : tracked.commands) sink(std::move(command));
    m.ack = std::move(tracked.acknowledgement);
    m.phase = std::move(next);
    return true;
  };

  if (auto* render = std::get_if<Render>(&m.phase)) {
    if (!render->snapshot) {
      m.respond(std::optional<engine::json::Value>());
    } else {
      auto rendered = std::move(*render->snapshot).render(state);
      m.respond(rendered ? BridgeReply(std::move(*rendered)) : std::unexpected(std::move(rendered.error())));
    }
    return false;
  }
  if (auto* inspect = std::get_if<Inspect>(&m.phase)) {
    auto answer = inspect->poller(state);
    if (std::holds_alternative<runtime::poll::NotYet>(answer)) return true;
    if (auto* settled = std::get_if<runtime::poll::Settled>(&answer)) {
      m.respond(std::move(settled->reply));
    } else {
      m.respond(std::unexpected(std::move(std::get<runtime::poll::Failed>(answer).error)));
    }
    return false;
  }

  // A save: the project must still be the one the request saw.
  const std::uint64_t generation = std::visit(
      [](const auto& p) -> std::uint64_t {
        if constexpr (requires { p.generation; }) return p.generation;
        return 0;
      },
      m.phase);
  if (state.project.project_generation != generation) {
    m.respond(std::unexpected(save_failed("project replaced while save was pending")));
    return false;
  }
  if (auto* waiting = std::get_if<SaveWaiting>(&m.phase)) {
    if (state.project.project_edits_applied < waiting->edits_sent) return true;
    if (auto refused = refuse_save_target(waiting->path)) {
      m.respond(std::unexpected(std::move(*refused)));
      return false;
    }
    auto started = saves_->start(state.project, waiting->path, waiting->generation);
    if (!started) {
      m.respond(std::unexpected(std::move(started.error())));
      return false;
    }
    m.phase = SaveWriting{std::move(*started), std::move(waiting->path), waiting->generation,
                          state.project.project_revision};
    return true;
  }
  auto& writing = std::get<SaveWriting>(m.phase);
  auto result = writing.result.try_receive();
  if (!result) {
    if (result.error() == engine::RecvError::Empty) return true;
    m.respond(std::unexpected(save_failed("project save worker stopped")));
    return false;
  }
  if (!*result) {
    m.respond(std::unexpected(std::move(result->error())));
    return false;
  }
  // Text form of the path; bytes that are not UTF-8 are replaced.
  std::string path = engine::json::replace_invalid_utf8(writing.path.string());
  std::vector<runtime::PipelineCommand> commands;
  commands.push_back(runtime::PipelineCommand::control(runtime::ControlCommand{runtime::ControlCommand::ProjectSaved{
      path, writing.generation, writing.saved_revision, ++save_sequence_}}));
  const std::uint64_t saved_generation = writing.generation;
  return rearm(std::move(commands), Render{runtime::Snapshot(runtime::snapshot::ProjectSaved{path, saved_generation})});
}

}  // namespace quorvexia::app::web_api
