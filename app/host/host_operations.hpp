#pragma once

// The in-app control context's side of the web API's host requests: what
// a control or library operation needs of the host (preferences, learn
// state, the newest state, the clip-pack library) and what running one
// yields. The control-configuration and library operations come with their
// routes; until then both kinds answer not_available.
//
// Thread ownership: the host thread.

#include <optional>
#include <variant>
#include <vector>

#include "app/web_api/requests.hpp"
#include "runtime/pipeline/command/pipeline_command.hpp"

namespace quorvexia::runtime {
struct PipelineState;
}

namespace quorvexia::app {

class PrefsManager;
class ControlLearnManager;
namespace library {
class Library;
}

// Assembled for each poll from what the host loop holds.
struct AppControlContext {
  PrefsManager& prefs;
  ControlLearnManager& learn;
  const runtime::PipelineState& state;
  library::Library* library;  // none until the library is loaded
};

// Commands for the show thread, and the value to answer with once they
// have settled.
struct HostCommands {
  std::vector<runtime::PipelineCommand> commands;
  engine::json::Value value;
};
using HostOutcome = std::variant<engine::json::Value, runtime::ControlError, HostCommands>;

class HostOperations {
 public:
  virtual ~HostOperations() = default;
  virtual HostOutcome control(const web_api::ControlOperation& op, AppControlContext& context);
  virtual HostOutcome library(const web_api::LibraryOperation& op, AppControlContext& context);
  // The step that records on the host what the show thread accepted, run
  // once the operation's commands settled; none for most operations.
  virtual std::optional<web_api::ControlOperation> settle_step(const web_api::ControlOperation& op) const;
};

}  // namespace quorvexia::app
