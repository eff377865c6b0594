// The seam between the preview worker and the 3-D beam view's geometry
// builder. The records are empty until the beam view scene exists; the
// worker already calls the builder whenever the beam view is visible.
#pragma once

namespace quorvexia::app::ui {

// The visible lasers' placement and the room, from the beam view window.
struct BeamViewInput {};
// The shared parts of the published state the beam builder reads.
struct BeamViewState {};
// The built beam quads, shared read-only with the beam view window.
struct PrebuiltBeamGeometry {};

// Owns the beam geometry and its cache; lives on the preview worker thread.
class BeamGeometryBuilder {
 public:
  virtual ~BeamGeometryBuilder() = default;
  virtual PrebuiltBeamGeometry build(const BeamViewInput& input, const BeamViewState& state) = 0;
  // Back to a fresh state: cache dropped, generations restarted.
  virtual void reset() = 0;
};

// Builds nothing until the beam view scene arrives.
class NoBeamGeometry final : public BeamGeometryBuilder {
 public:
  PrebuiltBeamGeometry build(const BeamViewInput&, const BeamViewState&) override { return {}; }
  void reset() override {}
};

}  // namespace quorvexia::app::ui
