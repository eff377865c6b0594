// Font families at many sizes. A family is an ordered list of sources (a
// file or bytes in memory); a glyph missing from one source is taken from the
// next. Every (family, size) in use is baked into one glyph atlas at the
// window's pixels per point.
//
// A size asked for during a frame that is not baked yet draws with the
// nearest baked size of the family for that frame and is baked before the
// next one: the atlas never changes while a frame is being built.
//
// Thread ownership: the GUI thread only.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace quorvexia::app::ui::toolkit {

struct FontSource {
  // A font file, read once when the family is added...
  std::filesystem::path path;
  // ...or the font's bytes (kept alive by the registry).
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;

  static FontSource file(std::filesystem::path p) { return {std::move(p), nullptr}; }
  static FontSource memory(std::shared_ptr<const std::vector<std::uint8_t>> b) { return {{}, std::move(b)}; }
};

class FontRegistry {
 public:
  // Where the fonts of the base installation live (the test fonts too).
  static constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kDejaVuSansMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

  FontRegistry();
  ~FontRegistry();
  FontRegistry(const FontRegistry&) = delete;
  FontRegistry& operator=(const FontRegistry&) = delete;

  // The atlas every renderer context of the window shares.
  ImFontAtlas* atlas() const { return atlas_.get(); }

  // Adds (or replaces) a family; sizes of it are baked on demand. Fails with
  // the file's name when a file cannot be read.
  std::expected<void, std::string> add_family(std::string name, std::vector<FontSource> sources);
  bool has_family(std::string_view name) const;

  // Asks for a size to be baked at the next bake.
  void want(std::string_view family, float size);
  // The family's font at `size` (points): the exact size when baked, else
  // the nearest baked size, and the exact size is baked before the next
  // frame. Null only when nothing of the family is baked yet.
  ImFont* font(std::string_view family, float size);
  // The size the returned font was baked for.
  float baked_size(const ImFont* font) const;

  // Between frames: bakes what was asked for since the last bake, and
  // everything again when the pixels per point changed. Returns whether the
  // atlas changed (renderers upload its texture again).
  std::expected<bool, std::string> bake(float pixels_per_point);
  bool bake_pending() const { return pending_; }
  // Counts atlas changes; a renderer remembers the one it uploaded.
  std::uint64_t generation() const { return generation_; }
  float pixels_per_point() const { return pixels_per_point_; }

 private:
  struct Family;
  struct Baked {
    std::size_t family;
    float size;
    int atlas_index;
  };
  int find_family(std::string_view name) const;

  std::unique_ptr<ImFontAtlas> atlas_;
  std::vector<Family> families_;
  std::vector<Baked> baked_;
  bool pending_ = false;
  std::uint64_t generation_ = 0;
  float pixels_per_point_ = 1.0f;
};

}  // namespace quorvexia::app::ui::toolkit
