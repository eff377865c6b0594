// Parameter records of the wireframe solids.
#pragma once

#include "engine/clip/shape_settings.hpp"
#include "engine/graph/kinds/kind_record.hpp"

namespace quorvexia::engine::graph::kinds {

QV_RESOLUTION_KIND(Cube);
QV_RESOLUTION_KIND(Pyramid);
QV_RESOLUTION_KIND(Octahedron);
QV_RESOLUTION_KIND(Sphere);
QV_RESOLUTION_KIND(Cylinder);

}  // namespace quorvexia::engine::graph::kinds
