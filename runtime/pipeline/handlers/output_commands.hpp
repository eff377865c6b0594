// The output commands: blackout, arming, test patterns, speed and intensity,
// the laser profiles and the merge of an exported laser configuration.
#pragma once

#include <cstdint>
#include <vector>

namespace quorvexia::runtime {
class Pipeline;
struct OutputCommand;
struct LaserConfigExport;
}  // namespace quorvexia::runtime

namespace quorvexia::runtime::handlers {

// Carries out one command; refusals are log records only.
void handle_output_command(Pipeline& p, OutputCommand command);

// Whether `count` more ids fit after the counter's next id without passing
// the largest 32-bit value.
bool ids_fit(std::uint64_t next_id, std::size_t count);

// A merged import needs room for every laser, profile and group it brings.
bool merge_import_fits(const Pipeline& p, const LaserConfigExport& config);

}  // namespace quorvexia::runtime::handlers
