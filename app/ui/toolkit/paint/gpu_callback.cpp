#include "app/ui/toolkit/paint/gpu_callback.hpp"

#include <imgui.h>

#include <algorithm>
#include <vector>

#include "app/ui/toolkit/core/ui.hpp"

namespace quorvexia::app::ui::toolkit {

namespace {

thread_local GpuPainter* current_painter = nullptr;

void paint_trampoline(const ImDrawList*, const ImDrawCmd* command) {
  if (!current_painter) return;
  const auto& entry = *static_cast<const GpuCallbackEntry*>(command->UserCallbackData);
  const ImVec4& c = command->ClipRect;
  current_painter->paint(entry, Rect{{c.x, c.y}, {c.z, c.w}});
}

}  // namespace

void add_gpu_callback(Ui& ui, Rect rect, std::shared_ptr<GpuCallback> callback) {
  const GpuCallbackEntry& entry = ui.keep_gpu_callback(GpuCallbackEntry{rect, std::move(callback), 0});
  ui.draw_list()->AddCallback(&paint_trampoline, const_cast<GpuCallbackEntry*>(&entry));
}

GpuPaintScope::GpuPaintScope(GpuPainter& painter) : previous_(current_painter) { current_painter = &painter; }
GpuPaintScope::~GpuPaintScope() { current_painter = previous_; }

std::size_t run_gpu_prepares(const ImDrawData* data, CallbackResources& resources) {
  if (!data) return 0;
  thread_local std::vector<const GpuCallbackEntry*> entries;
  entries.clear();
  for (int l = 0; l < data->CmdListsCount; ++l) {
    for (const ImDrawCmd& command : data->CmdLists[l]->CmdBuffer) {
      if (command.UserCallback == &paint_trampoline)
        entries.push_back(static_cast<const GpuCallbackEntry*>(command.UserCallbackData));
    }
  }
  // Draw lists are ordered by layer; prepares run in the order added.
  std::sort(entries.begin(), entries.end(),
            [](const GpuCallbackEntry* a, const GpuCallbackEntry* b) { return a->order < b->order; });
  for (const GpuCallbackEntry* entry : entries) entry->callback->prepare(resources);
  return entries.size();
}

}  // namespace quorvexia::app::ui::toolkit
