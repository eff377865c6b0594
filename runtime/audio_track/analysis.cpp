// Audio analysis requests and their bookkeeping.
#include "runtime/audio_track/analysis.hpp"

#include "runtime/pipeline/pipeline.hpp"

namespace quorvexia::runtime {

std::optional<AudioClipAnalysis> AudioAnalyses::set_status(std::uint64_t clip_id,
                                                           std::optional<AudioClipAnalysis> status) {
  std::optional<AudioClipAnalysis> replaced;
  if (auto it = statuses.find(clip_id); it != statuses.end()) {
    replaced = std::move(it->second);
    statuses.erase(it);
  }
  if (status) statuses.emplace(clip_id, std::move(*status));
  statuses_changed = true;
  return replaced;
}

void AudioAnalyses::cancel(std::uint64_t clip_id) {
  if (auto it = in_flight.find(clip_id); it != in_flight.end()) {
    it->second.cancel->store(true);
    in_flight.erase(it);
  }
  if (statuses.erase(clip_id) > 0) statuses_changed = true;
}

void start_audio_analysis(Pipeline& p, std::uint64_t clip_id) {
  auto& audio = p.show.audio;
  if (!audio.analysis_worker) return;
  const engine::AudioClip* clip = nullptr;
  for (const auto& c : p.audio_clips) {
    if (c.id == clip_id) {
      clip = &c;
      break;
    }
  }
  if (!clip) return;
  auto& analyses = audio.analyses;
  if (analyses.restricted && !analyses.allowed_paths.contains(clip->file_path)) return;
  auto decoded = audio.decoded.find(clip_id);
  if (decoded == audio.decoded.end()) return;
  AnalysisJob job;
  job.file_path = clip->file_path;
  job.audio = decoded->second;
  job.cancel = std::make_shared<std::atomic<bool>>(false);
  job.request = analyses.next_request++;
  job.generation = audio.generation;
  job.clip_id = clip_id;
  analyses.cancel(clip_id);
  analyses.in_flight[clip_id] = {job.cancel, job.request};
  analyses.set_status(clip_id, AudioClipAnalysis{AudioClipAnalysis::Pending{}});
  audio.analysis_worker->submit(std::move(job));
}

}  // namespace quorvexia::runtime
