#pragma once

// `quorvexia auth token [--name NAME]`: issues a long-lived web API token.
// With no instance running it is made here under the instance lock and only
// its SHA-256 is stored in prefs.json; with an instance running that
// instance issues it through the local admin socket.

#include <string>

namespace quorvexia::app::cli {

// Prints the token (standard output) or the failure (standard error) and
// returns the exit status: 0, or 1 on failure.
int issue_token(const std::string& name);

}  // namespace quorvexia::app::cli
