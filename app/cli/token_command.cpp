// The token command, offline and through a running instance.

#include "app/cli/token_command.hpp"

#include <chrono>
#include <cstdio>
#include <expected>
#include <variant>

#include "app/admin/admin_transport.hpp"
#include "app/auth/token.hpp"
#include "app/config/app_prefs.hpp"
#include "app/config/dirs.hpp"
#include "app/instance/instance_guard.hpp"
#include "engine/config_file/config_file.hpp"

namespace quorvexia::app::cli {

namespace {

std::uint64_t now_unix() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return since.count() < 0
             ? 0
             : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

std::expected<std::string, std::string> offline_token(const std::filesystem::path& dir,
                                                      const std::string& name) {
  // A damaged file is refused here, never replaced: the running program
  // keeps it aside on its own first save.
  auto file = engine::config_file::ConfigFile<AppPrefs>::load(dir / AppPrefs::kFileName);
  if (!file) return std::unexpected(file.error().to_string());
  auto token = auth::generate_token();
  if (!token) return std::unexpected(std::string("could not generate a token"));
  const std::uint64_t now = now_unix();
  file->value.web_api.paired_devices.push_back(PairedDevice{name, auth::hash_hex(*token), now, now});
  if (auto saved = file->save(); !saved)
    return std::unexpected("could not save prefs: " + saved.error().to_string());
  return *token;
}

std::expected<std::string, std::string> token_for(const std::string& name) {
  auto dir = config_dir();
  if (!dir) return std::unexpected(dir.error().text());
  auto lock = instance::InstanceGuard::acquire_in(*dir);
  if (!lock) return std::unexpected("could not lock configuration: " + lock.error().message);
  if (std::holds_alternative<instance::InstanceGuard>(*lock)) {
    return offline_token(*dir, name);  // the lock is held until the save is done
  }
  auto answer = admin::request_token(*dir, name);
  if (!answer) {
    return std::unexpected(
        "Quorvexia is running, but its local admin channel is unavailable: " + answer.error().message +
        ". Retry after startup, or stop it first to issue an offline token.");
  }
  return *answer;  // the token, or the running instance's refusal
}

}  // namespace

int issue_token(const std::string& name) {
  auto token = token_for(name);
  if (!token) {
    std::fprintf(stderr, "error: %s\n", token.error().c_str());
    return 1;
  }
  std::fprintf(stdout, "%s\n", token->c_str());
  std::fflush(stdout);
  std::fputs(
      "Send it as `Authorization: Bearer <token>`. It is shown only now; revoke it in Settings \xE2\x86\x92 "
      "Remote or "
      "remove it from prefs.json.\n",
      stderr);
  return 0;
}

}  // namespace quorvexia::app::cli
