#include "quiet_dacs.hpp"

#include "runtime/pipeline/config.hpp"

namespace quorvexia::bench {

std::vector<engine::clip::Clip> default_clips(std::size_t count) {
  std::vector<engine::clip::Clip> clips;
  clips.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    auto clip = engine::clip::Clip::make_default();
    clip->row = i / 8;
    clip->column = i % 8;
    clips.push_back(std::move(*clip));
  }
  return clips;
}

std::unique_ptr<runtime::Pipeline> quiet_show(runtime::PipelineConfig config, runtime::PipelineServices services) {
  services.dacs = std::make_unique<QuietDacs>();
  return runtime::Pipeline::with_services(std::move(config), std::move(services));
}

}  // namespace quorvexia::bench
