// Live inputs handed to a layer between ticks: video frames for the
// vectorizer and the geometry of a network laser-stream receiver.
#include "engine/clip_handler/layer/handler.hpp"

namespace quorvexia::engine::clip_handler {

void LayerHandler::receive_ndi_frame(std::shared_ptr<const NdiFrame> incoming) {
  if (!incoming || !std::holds_alternative<NdiInput>(input)) return;
  frame_received = true;
  // A source that repeats its frame does not load the vectorizer again.
  if (submitted_buffer && submitted_buffer == incoming->pixels) return;
  vectorizer.submit_frame(
      vectorizer::Picture{incoming->pixels, incoming->width, incoming->height, incoming->format});
  submitted_buffer = incoming->pixels;
  frame_submitted = true;
  latest_raster = std::move(incoming);
}

void LayerHandler::clear_live_raster() {
  latest_raster.reset();
  submitted_buffer.reset();
  frame_received = false;
  frame_submitted = false;
  last_frame_at.reset();
  pending_since.reset();
  vectorizer.invalidate();
  source_cache.invalidate(SourceInvalidation::NoSourceFrame);
  clear_stale_rendered_frame();
}

void LayerHandler::receive_laser_receiver_geometry(std::shared_ptr<const ReceivedGeometry> geometry) {
  if (std::holds_alternative<LaserReceiverInput>(input)) receiver_geometry = std::move(geometry);
}

void LayerHandler::clear_laser_receiver_geometry() { receiver_geometry.reset(); }

}  // namespace quorvexia::engine::clip_handler
