#include "engine/input/obj_sequence.hpp"

#include <cmath>

#include <fmt/format.h>

#include "engine/input/sequence.hpp"
#include "engine/util/numeric.hpp"
#include "engine/util/siphash.hpp"
#include "engine/util/utf8.hpp"

namespace quorvexia::engine::input {

std::expected<std::vector<obj::ObjContent>, std::string> load_obj_sequence_dir(
    const std::filesystem::path& folder, const obj::ObjSettings& settings) {
  auto files = sorted_sequence_files(folder, "obj", "OBJ");
  if (!files) return std::unexpected(files.error());
  std::vector<obj::ObjContent> frames;
  frames.reserve(files->size());
  for (const std::filesystem::path& file : *files) {
    const std::string path = to_utf8_lossy(file.string());
    auto mesh = obj::load_obj(file.string(), settings);
    if (!mesh) return std::unexpected(fmt::format("Failed to load {}: {}", path, mesh.error()));
    frames.push_back(std::move(*mesh));
  }
  return frames;
}

std::uint64_t camera_hash(float pan, float tilt, float roll, float translate_x, float translate_y,
                          float translate_z) {
  std::uint8_t bytes[24];
  const float values[] = {pan, tilt, roll, translate_x, translate_y, translate_z};
  for (int i = 0; i < 6; ++i) {
    const auto q =
        static_cast<std::uint32_t>(saturating_cast<std::int32_t>(round_half_away(values[i] * 100.0f)));
    for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<std::uint8_t>(q >> (8 * b));
  }
  return siphash13(bytes);
}

}  // namespace quorvexia::engine::input
