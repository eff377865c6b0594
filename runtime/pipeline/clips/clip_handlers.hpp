// The running clips' runtimes by clip id, named without the runtime's
// header: a record may hold them and only the code that drives a clip
// includes clip_runtime.hpp.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace quorvexia::runtime {

class ClipRuntime;

using ClipHandlers = std::unordered_map<std::uint64_t, std::unique_ptr<ClipRuntime>>;

}  // namespace quorvexia::runtime
