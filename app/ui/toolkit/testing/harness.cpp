#include "app/ui/toolkit/testing/harness.hpp"

#include <imgui.h>

#include <cstdio>
#include <cstdlib>

#include "engine/util/utf8.hpp"

namespace quorvexia::app::ui::toolkit {

UiHarness::UiHarness() : UiHarness(Options{}) {}

UiHarness::UiHarness(Options options) : options_(options), fonts_(std::make_unique<FontRegistry>()) {
  if (auto added = fonts_->add_family(kFamily, {FontSource::file(FontRegistry::kDejaVuSans)}); !added) {
    std::fprintf(stderr, "UiHarness: %s\n", added.error().c_str());
    std::abort();
  }
  fonts_->want(kFamily, kDefaultSize);
  if (auto baked = fonts_->bake(options_.pixels_per_point); !baked) {
    std::fprintf(stderr, "UiHarness: %s\n", baked.error().c_str());
    std::abort();
  }
  ImGuiContext* previous = ImGui::GetCurrentContext();
  imgui_ = ImGui::CreateContext(fonts_->atlas());
  ImGui::SetCurrentContext(imgui_);
  // No renderer: the atlas texture is never uploaded, but the context wants
  // its pixels built and a texture id set.
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  fonts_->atlas()->GetTexDataAsRGBA32(&pixels, &w, &h);
  fonts_->atlas()->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(1)));
  ui_ = std::make_unique<Ui>(imgui_);
  ui_->set_fonts(fonts_.get());
  if (options_.record) ui_->set_recorder(&recorder_);
  ui_->set_textures(&textures_);
  ImGui::SetCurrentContext(previous ? previous : imgui_);
}

UiHarness::~UiHarness() {
  ui_.reset();
  ImGui::DestroyContext(imgui_);
}

void UiHarness::step(const std::function<void(Ui&)>& frame) {
  if (stepped_) now_ += from_seconds(options_.time_step);
  stepped_ = true;
  if (auto baked = fonts_->bake(options_.pixels_per_point); baked && *baked && !font_upload_) {
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    fonts_->atlas()->GetTexDataAsRGBA32(&pixels, &w, &h);
    fonts_->atlas()->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(1)));
  }
  if (font_upload_) font_upload_();
  recorder_.clear();
  ui_->begin_frame({now_, options_.display_size, options_.pixels_per_point});
  frame(*ui_);
  ui_->end_frame();
}

void UiHarness::advance(double seconds) { now_ += from_seconds(seconds); }

void UiHarness::pointer_to(Vec2 position) {
  pointer_ = position;
  push(PointerMoved{position});
}
void UiHarness::press(PointerButton button) { push(PointerButtonEvent{button, true, pointer_, modifiers_}); }
void UiHarness::release(PointerButton button) {
  push(PointerButtonEvent{button, false, pointer_, modifiers_});
}
void UiHarness::key_down(Key k, Modifiers modifiers) { push(KeyEvent{k, true, false, modifiers}); }
void UiHarness::key_up(Key k, Modifiers modifiers) { push(KeyEvent{k, false, false, modifiers}); }
void UiHarness::key(Key k, Modifiers modifiers) {
  key_down(k, modifiers);
  key_up(k, modifiers);
}
void UiHarness::type(std::string_view utf8) {
  for (const char32_t codepoint : engine::decode_utf8_lossy(utf8)) push(TextEvent{codepoint});
}
void UiHarness::wheel(Vec2 delta) { push(WheelEvent{delta}); }

ImDrawData* UiHarness::draw_data() const {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(imgui_);
  ImDrawData* data = ImGui::GetDrawData();
  ImGui::SetCurrentContext(previous);
  return data;
}

}  // namespace quorvexia::app::ui::toolkit
