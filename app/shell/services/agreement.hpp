// The terms agreement: the version in force, the one the user accepted, and
// the `agreement-check` thread that asks for a newer one. This build has no
// online service: the check answers that it knows no version.
//
// Thread ownership: the GUI thread; the check thread talks through channels.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "engine/util/channel.hpp"

namespace quorvexia::app {

class AgreementManager {
 public:
  // The terms version this build carries.
  static constexpr std::string_view kCurrentVersion = "2026-10-05";
  // Answers one check: the newest terms version, if known.
  using Check = std::function<std::optional<std::string>()>;

  AgreementManager(std::optional<std::string> accepted, std::optional<std::string> stored_version, Check check = {});
  ~AgreementManager();
  AgreementManager(const AgreementManager&) = delete;
  AgreementManager& operator=(const AgreementManager&) = delete;

  // A date "YYYY-MM-DD" with two-digit month and day.
  static bool valid_version(std::string_view text);

  void request_check();
  // Takes at most one answer of the check thread (polling step).
  void poll();

  const std::string& current_version() const { return current_; }
  const std::optional<std::string>& accepted_version() const { return accepted_; }
  bool acceptance_required() const { return required_; }
  bool accepted() const { return accepted_flag_; }
  void accept();
  // Onboarding reset: the terms are asked for again.
  void reset();

 private:
  std::string current_ = std::string(kCurrentVersion);
  std::optional<std::string> accepted_;
  bool accepted_flag_ = false;
  bool required_ = false;
  std::optional<engine::Sender<int>> requests_;
  std::optional<engine::Receiver<std::optional<std::string>>> replies_;
  std::jthread thread_;
};

}  // namespace quorvexia::app
