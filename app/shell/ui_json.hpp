// The UI route's JSON: the sparse body of `PUT /ui` read into a `UiUpdate`,
// and the `UiSnapshot` written as the reply. Keeps the JSON layer out of
// the shell's headers.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "app/shell/web_api.hpp"

namespace quorvexia::app {

// Fails with the message a bad request answers with.
std::expected<UiUpdate, std::string> parse_ui_update(std::string_view json);

std::string ui_snapshot_json(const UiSnapshot& snapshot);

}  // namespace quorvexia::app
