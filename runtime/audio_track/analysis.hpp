// The show thread's bookkeeping of audio analyses: the request in flight for
// each clip (its cancel flag and number), each clip's analysis status, the
// clips still waiting for their first analysis and which files may be
// analysed. The analysis itself runs on a worker behind AnalysisWorker.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>

#include "runtime/audio_track/media.hpp"

namespace quorvexia::runtime {

class Pipeline;

// What the analysis of a clip found (beats, downbeats, sections, energy);
// its content belongs to the analyser.
struct AudioAnalysis;

struct AudioClipAnalysis {
  struct Pending {
    friend bool operator==(const Pending&, const Pending&) = default;
  };
  struct Finished {
    std::shared_ptr<const AudioAnalysis> analysis;
    friend bool operator==(const Finished&, const Finished&) = default;
  };
  struct Failed {
    std::string message;
    friend bool operator==(const Failed&, const Failed&) = default;
  };
  std::variant<Pending, Finished, Failed> status;
  friend bool operator==(const AudioClipAnalysis&, const AudioClipAnalysis&) = default;
};

struct AnalysisJob {
  std::string file_path;
  std::shared_ptr<const DecodedAudio> audio;
  std::shared_ptr<std::atomic<bool>> cancel;
  std::uint64_t request = 0;
  std::uint64_t generation = 0;
  std::uint64_t clip_id = 0;
};

class AnalysisWorker {
 public:
  virtual ~AnalysisWorker() = default;
  virtual void submit(AnalysisJob job) = 0;
};

struct AudioAnalyses {
  struct InFlight {
    std::shared_ptr<std::atomic<bool>> cancel;
    std::uint64_t request = 0;
  };
  std::optional<std::pair<std::uint64_t, std::uint64_t>> beat_grid_candidate;  // (serial, clip id)
  std::map<std::uint64_t, InFlight> in_flight;
  std::map<std::uint64_t, AudioClipAnalysis> statuses;
  std::set<std::uint64_t> waiting;
  std::set<std::string> allowed_paths;
  std::uint64_t next_request = 0;
  bool statuses_changed = false;
  bool restricted = false;

  // Sets (or with none removes) a clip's status; returns the one replaced.
  std::optional<AudioClipAnalysis> set_status(std::uint64_t clip_id, std::optional<AudioClipAnalysis> status);
  // Abandons the clip's request and drops its status.
  void cancel(std::uint64_t clip_id);
};

// Starts an analysis of the ready clip when a worker, its decoded audio and
// the permission for its file are there; silently nothing otherwise.
void start_audio_analysis(Pipeline& p, std::uint64_t clip_id);

}  // namespace quorvexia::runtime
