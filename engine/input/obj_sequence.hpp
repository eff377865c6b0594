#pragma once

// Folders of numbered OBJ files played as animations: loading every mesh of
// the folder in natural file order, and the key under which sampled frames
// stay valid while the camera moves.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/input/obj/mesh.hpp"

namespace quorvexia::engine::input {

// Every OBJ file of the folder, in natural order, each loaded with the same
// settings. Errors: "Not a folder: {}", "Failed to read folder {}: {}", "No
// OBJ files found in folder: {}", "Failed to load {}: {}" (the first file that
// fails; nothing loaded survives).
std::expected<std::vector<obj::ObjContent>, std::string> load_obj_sequence_dir(
    const std::filesystem::path& folder, const obj::ObjSettings& settings);

// A 64-bit key of a camera: each angle and translation ×100, rounded half away
// from zero to a saturating 32-bit integer (NaN gives 0), hashed in the order
// pan, tilt, roll, translate_x, translate_y, translate_z. Moves below half a
// hundredth leave it unchanged.
std::uint64_t camera_hash(float pan, float tilt, float roll, float translate_x, float translate_y,
                          float translate_z);

}  // namespace quorvexia::engine::input
