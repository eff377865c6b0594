// OBJ meshes: the reader (positions, faces, lines, relative indices,
// sections), the mesh topology, and one frame sampled hidden-line with
// suggestive contours, the most work a mesh can ask for.

#include <string>

#include "engine/input/obj/mesh.hpp"
#include "engine/input/obj/reader.hpp"
#include "engine/input/obj/sampler.hpp"
#include "fuzz/driver/driver.hpp"
#include "fuzz/targets/quiet_log.hpp"
#include "fuzz/targets/text.hpp"

namespace {

using namespace quorvexia;
namespace obj = engine::input::obj;

void run(std::span<const std::uint8_t> input) {
  auto meshes = obj::read_obj(fuzz::as_text(input));
  if (!meshes) return;
  std::vector<float> positions;
  std::vector<std::uint32_t> indices;
  for (const obj::ReaderMesh& m : *meshes) {
    const auto base = static_cast<std::uint32_t>(positions.size() / 3);
    positions.insert(positions.end(), m.positions.begin(), m.positions.end());
    for (std::uint32_t i : m.indices) indices.push_back(i + base);
  }
  obj::ObjSettings settings;
  settings.visibility_mode = engine::clip::ObjVisibilityMode::HiddenLine;
  settings.suggestive_contours = true;
  auto mesh = obj::build_obj_content(std::move(positions), indices, settings);
  if (!mesh) return;
  (void)obj::sample_to_path_frame(*mesh, engine::clip::ResolutionSetting::High,
                                  obj::make_view(30.0f, 20.0f, 0.0f, 0.0f, 0.0f, 0.0f));
}

}  // namespace

int main(int argc, char** argv) {
  fuzz::quiet_engine_log();
  return fuzz::run_driver(
      argc, argv,
      {"obj", run,
       {"# cube\nv -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
        "vn 0 0 1\nvt 0 0\nf 1 2 3 4\nf 5 8 7 6\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 5 1 4 8\n",
        "o a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1/1/1 2/1/1 3/1/1\ng b\nf -1 -2 -3\nl 1 2 3 4 1\np 2\n",
        "v 0 0 0\nv 1 0.5 0\nv 0.5 1 0.2\nv 0.1 0.2 0.9\nv 0.9 0.9 0.9\nl 1 2 3 4 5 1 3 5\nf 1 2 3\nf 3 4 5\n"},
       {"v ", "vn ", "vt ", "f ", "l ", "o ", "g ", "p ", "\n", "/", "//", " -1", " 1", " 0", "1e39", "nan", "#"}});
}
