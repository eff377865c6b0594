// The built-in discoverers of this build. Each protocol driver adds its
// family's row here; a family without a row simply has no discoverer yet.
#include "dac/discovery/dac_discovery.hpp"

namespace quorvexia::dac {

std::span<const BuiltinDiscoverer> builtin_discoverers() { return {}; }

}  // namespace quorvexia::dac
