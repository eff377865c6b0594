#include "app/ui/toolkit/text/fonts.hpp"

#include <imgui.h>
#include <imgui_freetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace quorvexia::app::ui::toolkit {

namespace {
// Latin with its extensions, general punctuation (dashes, quotes, the
// ellipsis) and the Private Use Area, where icon fonts put their symbols.
constexpr ImWchar kGlyphRanges[] = {0x0020, 0x024F, 0x2000, 0x206F, 0xE000, 0xF8FF, 0};
}  // namespace

struct FontRegistry::Family {
  std::string name;
  std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> sources;
  std::vector<float> sizes;  // asked for, ascending
};

FontRegistry::FontRegistry() : atlas_(std::make_unique<ImFontAtlas>()) {}
FontRegistry::~FontRegistry() = default;

int FontRegistry::find_family(std::string_view name) const {
  for (std::size_t i = 0; i < families_.size(); ++i)
    if (families_[i].name == name) return static_cast<int>(i);
  return -1;
}

bool FontRegistry::has_family(std::string_view name) const { return find_family(name) >= 0; }

std::expected<void, std::string> FontRegistry::add_family(std::string name, std::vector<FontSource> sources) {
  Family family{std::move(name), {}, {}};
  for (FontSource& source : sources) {
    if (source.bytes) {
      family.sources.push_back(std::move(source.bytes));
      continue;
    }
    std::ifstream in(source.path, std::ios::binary);
    if (!in) return std::unexpected("cannot read font " + source.path.string());
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                             std::istreambuf_iterator<char>());
    if (bytes->empty()) return std::unexpected("empty font " + source.path.string());
    family.sources.push_back(std::move(bytes));
  }
  if (family.sources.empty()) return std::unexpected("font family " + family.name + " has no source");
  if (const int existing = find_family(family.name); existing >= 0) {
    family.sizes = std::move(families_[static_cast<std::size_t>(existing)].sizes);
    families_[static_cast<std::size_t>(existing)] = std::move(family);
    std::erase_if(baked_, [&](const Baked& b) { return b.family == static_cast<std::size_t>(existing); });
  } else {
    families_.push_back(std::move(family));
  }
  pending_ = true;
  return {};
}

void FontRegistry::want(std::string_view family_name, float size) {
  const int index = find_family(family_name);
  if (index < 0 || !(size > 0.0f)) return;
  Family& family = families_[static_cast<std::size_t>(index)];
  const auto at = std::lower_bound(family.sizes.begin(), family.sizes.end(), size);
  if (at != family.sizes.end() && *at == size) return;
  family.sizes.insert(at, size);
  pending_ = true;
}

ImFont* FontRegistry::font(std::string_view family_name, float size) {
  const int index = find_family(family_name);
  if (index < 0) return nullptr;
  const Baked* nearest = nullptr;
  for (const Baked& b : baked_) {
    if (b.family != static_cast<std::size_t>(index)) continue;
    if (!nearest || std::abs(b.size - size) < std::abs(nearest->size - size)) nearest = &b;
  }
  if (!nearest || nearest->size != size) want(family_name, size);
  return nearest ? atlas_->Fonts[nearest->atlas_index] : nullptr;
}

float FontRegistry::baked_size(const ImFont* f) const {
  for (const Baked& b : baked_)
    if (atlas_->Fonts[b.atlas_index] == f) return b.size;
  return 0.0f;
}

std::expected<bool, std::string> FontRegistry::bake(float pixels_per_point) {
  if (pixels_per_point != pixels_per_point_) pending_ = true;
  if (!pending_) return false;
  // The atlas is rebuilt whole: the builder packs every glyph anew anyway.
  atlas_->Clear();
  atlas_->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas_->FontBuilderFlags = 0;
  std::vector<Baked> baked;
  for (std::size_t f = 0; f < families_.size(); ++f) {
    const Family& family = families_[f];
    for (const float size : family.sizes) {
      ImFont* font = nullptr;
      for (std::size_t s = 0; s < family.sources.size(); ++s) {
        ImFontConfig config;
        config.MergeMode = s > 0;
        config.FontDataOwnedByAtlas = false;
        config.SizePixels = size * pixels_per_point;
        config.GlyphRanges = kGlyphRanges;
        config.OversampleH = config.OversampleV = 1;
        std::snprintf(config.Name, sizeof config.Name, "%s %.1f", family.name.c_str(),
                      static_cast<double>(size));
        auto& bytes = *family.sources[s];
        font = atlas_->AddFontFromMemoryTTF(const_cast<std::uint8_t*>(bytes.data()),
                                            static_cast<int>(bytes.size()), config.SizePixels, &config,
                                            kGlyphRanges);
      }
      baked.push_back({f, size, atlas_->Fonts.Size - 1});
      (void)font;
    }
  }
  if (atlas_->Fonts.Size == 0) {
    // The renderer's context needs one font: its built-in one stands in
    // until a family is added.
    atlas_->AddFontDefault();
  }
  if (!atlas_->Build()) return std::unexpected("the font atlas could not be built");
  // Fonts draw in points: glyphs are baked in pixels and scaled back.
  for (ImFont* font : atlas_->Fonts) font->Scale = 1.0f / pixels_per_point;
  baked_ = std::move(baked);
  pixels_per_point_ = pixels_per_point;
  pending_ = false;
  ++generation_;
  return true;
}

}  // namespace quorvexia::app::ui::toolkit
