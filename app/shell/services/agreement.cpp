#include "app/shell/services/agreement.hpp"

#include <cctype>
#include <cstdlib>

#include "engine/util/thread.hpp"

namespace quorvexia::app {

namespace {
bool requires_acceptance(const std::optional<std::string>& accepted, const std::string& current) {
  return !accepted || !AgreementManager::valid_version(*accepted) || *accepted < current;
}
}  // namespace

bool AgreementManager::valid_version(std::string_view t) {
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
  const int month = (t[5] - '0') * 10 + (t[6] - '0');
  const int day = (t[8] - '0') * 10 + (t[9] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

AgreementManager::AgreementManager(std::optional<std::string> accepted, std::optional<std::string> stored_version,
                                   Check check)
    : accepted_(accepted ? std::move(accepted) : std::move(stored_version)) {
  required_ = requires_acceptance(accepted_, current_);
  auto [req_tx, req_rx] = engine::make_channel<int>();
  auto [rep_tx, rep_rx] = engine::make_channel<std::optional<std::string>>();
  requests_.emplace(std::move(req_tx));
  replies_.emplace(std::move(rep_rx));
  thread_ = engine::spawn_named("agreement-check", [rx = std::move(req_rx), tx = std::move(rep_tx),
                                                    check = std::move(check)]() mutable {
    while (rx.receive()) {
      if (!tx.send(check ? check() : std::nullopt)) return;
    }
  });
}

AgreementManager::~AgreementManager() {
  requests_.reset();  // the thread's receive ends; the thread is joined next
}

void AgreementManager::request_check() { (void)requests_->send(0); }

void AgreementManager::poll() {
  auto answer = replies_->try_receive();
  if (!answer || !*answer) return;
  const std::string& version = **answer;
  if (!valid_version(version) || !(version > current_)) return;
  current_ = version;
  if (!accepted_ || *accepted_ < current_) required_ = true;
}

void AgreementManager::accept() {
  accepted_ = current_;
  accepted_flag_ = true;
  required_ = false;
}

void AgreementManager::reset() {
  accepted_.reset();
  accepted_flag_ = false;
  required_ = true;
}

}  // namespace quorvexia::app
