// Textures by name: RGBA8 images uploaded through the renderer's backend
// (the GPU in the window, memory in the harness). Uploading a name again
// replaces its pixels in place when the size is unchanged, so a texture id
// handed to a draw list stays valid.
//
// Thread ownership: the GUI thread only (it owns the GPU context).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/ui/toolkit/core/image.hpp"

namespace quorvexia::app::ui::toolkit {

using TextureId = std::uintptr_t;

class TextureBackend {
 public:
  virtual ~TextureBackend() = default;
  virtual TextureId create(const Image& image) = 0;
  virtual void update(TextureId id, const Image& image) = 0;
  virtual void destroy(TextureId id) = 0;
};

// Keeps the pixels in memory: the harness's backend, and what tests read.
class MemoryTextures final : public TextureBackend {
 public:
  TextureId create(const Image& image) override;
  void update(TextureId id, const Image& image) override;
  void destroy(TextureId id) override;
  const Image* image(TextureId id) const;
  std::size_t count() const { return images_.size(); }

 private:
  std::map<TextureId, Image> images_;
  TextureId next_ = 0x1000;
};

class TextureCache {
 public:
  struct Entry {
    TextureId id = 0;
    int width = 0;
    int height = 0;
  };

  explicit TextureCache(TextureBackend& backend) : backend_(backend) {}
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // Uploads `image` under `name`: in place when the name holds a texture of
  // the same size, else as a new texture (the old one is released).
  TextureId upload(std::string_view name, const Image& image);
  std::optional<Entry> find(std::string_view name) const;
  void remove(std::string_view name);
  std::size_t size() const { return entries_.size(); }

 private:
  TextureBackend& backend_;
  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace quorvexia::app::ui::toolkit
