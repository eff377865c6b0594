// The services a show thread runs with before the real ones are plugged in:
// no live raster, NDI or PONK output, recorders that cannot record, clips
// without media.
#pragma once

#include <memory>

#include "runtime/pipeline/clips/clip_runtime.hpp"
#include "runtime/pipeline/output/live_raster.hpp"
#include "runtime/pipeline/output/tick_output.hpp"
#include "runtime/pipeline/recording/writers.hpp"
#include "runtime/pipeline/services.hpp"

namespace quorvexia::runtime {

std::unique_ptr<output::LiveRasterBroker> make_idle_raster_broker();
std::unique_ptr<output::NdiSenders> make_idle_ndi_senders();
std::unique_ptr<output::PonkSenders> make_idle_ponk_senders();
std::shared_ptr<recording::Recorders> make_idle_recorders();
std::shared_ptr<ClipRuntimes> make_idle_clip_runtimes();
// A tick that does nothing: the show only answers commands.
std::unique_ptr<ShowTick> make_idle_tick();

}  // namespace quorvexia::runtime
