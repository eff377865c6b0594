// Triangle meshes with 32-bit indices written into a 16-bit draw list. A
// mesh of more vertices than one draw command can index is cut into pieces
// of whole triangles, each written with its own vertex range, so large
// preview geometry still paints in one call. Internal to the preview's .cpp
// files (it names the renderer's draw list).
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>
#include <span>

namespace quorvexia::app::ui::preview::detail {

// The most vertices one draw command can index.
inline constexpr std::uint32_t kMaxVerticesPerCommand = 1u << (8 * sizeof(ImDrawIdx));

// Adds the triangles `indices` over `vertex_count` vertices; `vertex_at(i,
// out)` fills out.pos and out.col of vertex i. A triangle naming a vertex
// beyond the list is left out. Returns false when the list could not take
// the mesh (16-bit indices without vertex offsets and the list already
// full): nothing more is added then.
template <class VertexAt>
bool add_mesh(ImDrawList& list, std::uint32_t vertex_count, std::span<const std::uint32_t> indices,
              VertexAt&& vertex_at) {
  if (vertex_count == 0 || indices.size() < 3) return true;
  const ImVec2 uv = list._Data->TexUvWhitePixel;
  const bool offsets = (list.Flags & ImDrawListFlags_AllowVtxOffset) != 0;
  const std::size_t triangles = indices.size() / 3;
  auto room = [&](std::uint32_t vertices) {
    return offsets || sizeof(ImDrawIdx) > 2 ||
           static_cast<std::uint64_t>(list._VtxCurrentIdx) + vertices <= kMaxVerticesPerCommand;
  };

  // The whole mesh at once when it fits one command and every index is valid.
  if (vertex_count <= kMaxVerticesPerCommand &&
      std::all_of(indices.begin(), indices.begin() + triangles * 3,
                  [&](std::uint32_t i) { return i < vertex_count; })) {
    if (!room(vertex_count)) return false;
    list.PrimReserve(static_cast<int>(triangles * 3), static_cast<int>(vertex_count));
    const auto base = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
    ImDrawVert* v = list._VtxWritePtr;
    for (std::uint32_t i = 0; i < vertex_count; ++i, ++v) {
      v->uv = uv;
      vertex_at(i, *v);
    }
    list._VtxWritePtr = v;
    ImDrawIdx* out = list._IdxWritePtr;
    for (std::size_t i = 0; i < triangles * 3; ++i) *out++ = static_cast<ImDrawIdx>(base + indices[i]);
    list._IdxWritePtr = out;
    list._VtxCurrentIdx += vertex_count;
    return true;
  }

  // Pieces: consecutive triangles whose vertices span less than one
  // command's range; each piece writes the vertices of its span.
  std::size_t t = 0;
  while (t < triangles) {
    std::uint32_t lo = UINT32_MAX, hi = 0;
    std::size_t end = t;
    for (; end < triangles; ++end) {
      const std::uint32_t* tri = indices.data() + end * 3;
      if (tri[0] >= vertex_count || tri[1] >= vertex_count || tri[2] >= vertex_count) {
        if (end == t) ++t;  // an invalid triangle alone: skip it
        break;
      }
      const std::uint32_t nlo = std::min({lo, tri[0], tri[1], tri[2]});
      const std::uint32_t nhi = std::max({hi, tri[0], tri[1], tri[2]});
      if (nhi - nlo >= kMaxVerticesPerCommand) {
        if (end == t) ++t;  // one triangle wider than a command: skip it
        break;
      }
      lo = nlo;
      hi = nhi;
    }
    if (end <= t) continue;
    const std::uint32_t span = hi - lo + 1;
    if (!room(span)) return false;
    list.PrimReserve(static_cast<int>((end - t) * 3), static_cast<int>(span));
    const auto base = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
    ImDrawVert* v = list._VtxWritePtr;
    for (std::uint32_t i = lo; i <= hi; ++i, ++v) {
      v->uv = uv;
      vertex_at(i, *v);
    }
    list._VtxWritePtr = v;
    ImDrawIdx* out = list._IdxWritePtr;
    for (std::size_t i = t * 3; i < end * 3; ++i) *out++ = static_cast<ImDrawIdx>(base + (indices[i] - lo));
    list._IdxWritePtr = out;
    list._VtxCurrentIdx += span;
    t = end;
  }
  return true;
}

}  // namespace quorvexia::app::ui::preview::detail
