#pragma once

// The user's private runtime folder, where the hand-off and admin sockets
// prefer to live: the fallback names under /tmp are predictable, so another
// user can take them first and keep the sockets from starting.

#include <filesystem>
#include <optional>

namespace quorvexia::app {

// XDG_RUNTIME_DIR when it is set to an absolute path in valid UTF-8; an
// empty or relative value counts as unset, so a socket never lands in the
// current folder.
std::optional<std::filesystem::path> xdg_runtime_dir();

}  // namespace quorvexia::app
