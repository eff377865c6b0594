#include "app/ui/toolkit/paint/texture_cache.hpp"

namespace quorvexia::app::ui::toolkit {

TextureId MemoryTextures::create(const Image& image) {
  const TextureId id = next_++;
  images_[id] = image;
  return id;
}
void MemoryTextures::update(TextureId id, const Image& image) { images_[id] = image; }
void MemoryTextures::destroy(TextureId id) { images_.erase(id); }
const Image* MemoryTextures::image(TextureId id) const {
  auto it = images_.find(id);
  return it == images_.end() ? nullptr : &it->second;
}

TextureCache::~TextureCache() {
  for (const auto& [name, entry] : entries_) backend_.destroy(entry.id);
}

TextureId TextureCache::upload(std::string_view name, const Image& image) {
  auto it = entries_.find(name);
  if (it != entries_.end()) {
    Entry& e = it->second;
    if (e.width == image.width && e.height == image.height) {
      backend_.update(e.id, image);
      return e.id;
    }
    backend_.destroy(e.id);
    e = Entry{backend_.create(image), image.width, image.height};
    return e.id;
  }
  const Entry e{backend_.create(image), image.width, image.height};
  entries_.emplace(std::string(name), e);
  return e.id;
}

std::optional<TextureCache::Entry> TextureCache::find(std::string_view name) const {
  auto it = entries_.find(name);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

void TextureCache::remove(std::string_view name) {
  auto it = entries_.find(name);
  if (it == entries_.end()) return;
  backend_.destroy(it->second.id);
  entries_.erase(it);
}

}  // namespace quorvexia::app::ui::toolkit
