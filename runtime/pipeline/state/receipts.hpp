// Command receipts: one per tracked command, saying whether the show thread
// applied it or why not. The newest 4096 travel with every published state,
// held in shared chunks of 32 so that publishing copies a few pointers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "runtime/control/dispatch/error.hpp"
#include "runtime/pipeline/state/shared_log.hpp"

namespace quorvexia::engine::json {
struct Value;
}  // namespace quorvexia::engine::json

namespace quorvexia::runtime {

struct CommandReceipt {
  std::optional<ControlError> error;                 // absent: applied
  std::shared_ptr<const engine::json::Value> value;  // laser-setup results only
  std::uint64_t token = 0;
};

class CommandReceipts {
 public:
  static constexpr std::uint64_t kLimit = 4096;

  // Appends a receipt; when the history is full the oldest is retired.
  void push(CommandReceipt receipt) {
    if (log_.size() >= kLimit) log_.retire_front(1);
    log_.push(std::move(receipt));
  }

  std::uint64_t size() const { return log_.size(); }
  // Receipts of the first chunk already retired (0 to 31).
  std::uint64_t first() const { return log_.start(); }
  const SharedLog<CommandReceipt>& log() const { return log_; }

  // The newest receipt with this token, if it is still held.
  const CommandReceipt* find(std::uint64_t token) const {
    for (std::uint64_t k = log_.size(); k > 0; --k) {
      const CommandReceipt* r = log_.at(k - 1);
      if (r && r->token == token) return r;
    }
    return nullptr;
  }

 private:
  SharedLog<CommandReceipt> log_;
};

}  // namespace quorvexia::runtime
