// Which handler a media file goes to, told from its path: laser AIFF files,
// and the files that are pictures to vectorize rather than authored laser
// frames, drawings or meshes.
#pragma once

#include <string_view>

namespace quorvexia::engine::input {

// The extension is "aif" or "aiff", in any letter case.
bool is_aiff_file(std::string_view path);

// False for a folder, a laser AIFF file, and the extensions "ild", "svg" and
// "obj" in any letter case; true for every other path, also one without an
// extension (it goes to the picture loader and the vectorizer).
bool is_bitmap_file_source(std::string_view path);

}  // namespace quorvexia::engine::input
