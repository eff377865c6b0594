// Project text as a file from another version or another hand would hold
// it: the version check, migrations of older documents and the legacy
// import. A project that loads must save again, and what it saves must load.

#include <string>

#include "engine/clip/model/clip.hpp"
#include "engine/project/load.hpp"
#include "engine/project/project_file.hpp"
#include "engine/project/save.hpp"
#include "fuzz/driver/driver.hpp"
#include "fuzz/targets/quiet_log.hpp"
#include "fuzz/targets/text.hpp"

namespace {

using namespace quorvexia;
namespace project = engine::project;

void run(std::span<const std::uint8_t> input) {
  auto loaded = project::load_project_from_str(fuzz::as_text(input), std::nullopt);
  if (!loaded) return;
  auto saved = project::encode_project(loaded->project);
  if (!saved) fuzz::fail("a loaded project does not save");
  if (!project::load_project_from_str(*saved, std::nullopt)) fuzz::fail("a saved project does not load");
}

// The project's own writer: an empty project and one with clips, and the
// same texts claiming every older version, so that migrations run.
std::vector<std::string> seeds() {
  std::vector<std::string> out;
  project::ProjectFile with_clips;
  for (std::uint64_t column : {0, 1, 5})
    if (auto c = engine::clip::Clip::new_at_column(column)) with_clips.clips.push_back(std::move(*c));
  with_clips.custom_colors = std::vector<project::Rgb8>{{255, 0, 0}, {0, 0, 255}};
  for (const project::ProjectFile& p : {project::ProjectFile{}, with_clips}) {
    auto text = project::encode_project(p);
    if (!text) continue;
    out.push_back(*text);
    const std::size_t at = text->find("\"version\": ");
    if (at == std::string::npos) continue;
    const std::size_t digits = at + 11;
    std::size_t end = digits;
    while (end < text->size() && (*text)[end] >= '0' && (*text)[end] <= '9') ++end;
    for (std::uint32_t v = 0; v < project::kCurrentProjectVersion; ++v)
      out.push_back(text->substr(0, digits) + std::to_string(v) + text->substr(end));
    // Without a version: the legacy import.
    out.push_back(text->substr(0, at) + text->substr(end + (end < text->size() && (*text)[end] == ',')));
  }
  // A document of the earlier product.
  out.push_back(
      R"({"clips": [{"lineNumPoints": 500, "pointsNumPoints": 100, "drawMode": "line", "duplicator": {"MirrorMode": "x"},)"
      R"( "oscX": {"waveform": "sine"}, "oscY": {"waveform": "square"}, "oscZ": {"waveform": "sine"}, "image": {},)"
      R"( "color": {}, "camera": {}, "position": {}, "dirty": true}]})");
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  fuzz::quiet_engine_log();
  return fuzz::run_driver(argc, argv,
                          {"project", run, seeds(),
                           {"{", "}", "[", "]", ",", ":", "null", "true", "false", "\"version\"", "\"clips\"",
                            "\"layers\"", "\"graph\"", "\"nodes\"", "\"links\"", "\"cues\"", "\"timeline\"",
                            "\"group_effects\"", "\"max_columns\"", "\"modulation\"", "\"routings\"", "1e39",
                            "-1", "\"\\ud800\""}});
}
