// The show thread's side of the timeline's audio track: the id counter, the
// decoded media and waveforms by clip, which clips are held until their media
// arrives and which have a window set before it did, the track generation,
// the analyses and the decode service with its result channel.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>

#include "engine/util/channel.hpp"
#include "runtime/audio_track/analysis.hpp"
#include "runtime/audio_track/decode_pool.hpp"
#include "runtime/audio_track/media.hpp"

namespace quorvexia::runtime {

inline constexpr std::uint64_t kAudioClipIdsExhausted = std::numeric_limits<std::uint64_t>::max();

struct AudioTrackRuntime {
  AudioTrackRuntime();
  explicit AudioTrackRuntime(
      std::pair<engine::Sender<AudioDecodeResult>, engine::Receiver<AudioDecodeResult>> channel);

  std::uint64_t next_clip_id = 1;  // kAudioClipIdsExhausted: no id is left
  std::map<std::uint64_t, std::shared_ptr<const DecodedAudio>> decoded;
  std::map<std::uint64_t, std::shared_ptr<const WaveformData>> waveforms;
  std::set<std::uint64_t> held_ids;
  std::set<std::uint64_t> window_pinned;
  std::uint64_t generation = 0;
  bool analysis_enabled = true;
  AudioAnalyses analyses;
  std::shared_ptr<AnalysisWorker> analysis_worker;
  std::shared_ptr<AudioDecodeService> decoder;
  engine::Sender<AudioDecodeResult> results_sender;
  engine::Receiver<AudioDecodeResult> results;
};

}  // namespace quorvexia::runtime
