#pragma once

// The machine's host name, as the network announcements show it (the OSC
// service's instance name, say). Read with gethostname(2): no program is run
// and nothing is looked up on the search path.
//
// Thread ownership: any thread.

#include <optional>
#include <string>

namespace quorvexia::engine {

// The host name trimmed of white space; none when it cannot be read, is not
// UTF-8 or is empty.
std::optional<std::string> machine_host_name();

}  // namespace quorvexia::engine
