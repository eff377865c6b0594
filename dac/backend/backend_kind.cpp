#include "dac/backend/backend_kind.hpp"

#include <fmt/format.h>

namespace quorvexia::dac {

namespace {

bool model_fits(BackendKind::Kind kind, OutputModel model) {
  return (kind == BackendKind::Kind::FrameSwap) == (model == OutputModel::UsbFrameSwap);
}

}  // namespace

std::string kind_mismatch_text(BackendKind::Kind kind, OutputModel model) {
  return fmt::format("backend kind {} disagrees with output model {}", BackendKind::kind_label(kind),
                     output_model_name(model));
}

Result<BackendKind> BackendKind::fifo(std::unique_ptr<FifoBackend> driver) {
  if (!model_fits(Kind::Fifo, driver->caps().output_model)) {
    return fail(Error::invalid_config(kind_mismatch_text(Kind::Fifo, driver->caps().output_model)));
  }
  return BackendKind(Variant(std::in_place_index<0>, std::move(driver)));
}

Result<BackendKind> BackendKind::frame_swap(std::unique_ptr<FrameSwapBackend> driver) {
  if (!model_fits(Kind::FrameSwap, driver->caps().output_model)) {
    return fail(Error::invalid_config(kind_mismatch_text(Kind::FrameSwap, driver->caps().output_model)));
  }
  return BackendKind(Variant(std::in_place_index<1>, std::move(driver)));
}

BackendKind::~BackendKind() = default;

DacBackend& BackendKind::driver() {
  return std::visit([](auto& d) -> DacBackend& { return *d; }, driver_);
}

const DacBackend& BackendKind::driver() const {
  return std::visit([](const auto& d) -> const DacBackend& { return *d; }, driver_);
}

FifoBackend* BackendKind::as_fifo() {
  auto* p = std::get_if<0>(&driver_);
  return p ? p->get() : nullptr;
}

const FifoBackend* BackendKind::as_fifo() const {
  auto* p = std::get_if<0>(&driver_);
  return p ? p->get() : nullptr;
}

FrameSwapBackend* BackendKind::as_frame_swap() {
  auto* p = std::get_if<1>(&driver_);
  return p ? p->get() : nullptr;
}

bool BackendKind::agrees_with_model() const { return model_fits(kind(), caps().output_model); }

Error BackendKind::mismatch_error() const {
  return Error::invalid_config(kind_mismatch_text(kind(), caps().output_model));
}

Result<> BackendKind::connect() {
  if (!agrees_with_model()) return fail(mismatch_error());
  if (auto r = driver().connect(); !r) return r;
  if (agrees_with_model()) return {};
  Error mismatch = mismatch_error();
  if (auto r = driver().disconnect(); !r) {
    return fail(Error::invalid_config(fmt::format("{}; disconnect after invariant violation also failed: {}",
                                                  mismatch.message(), r.error().message())));
  }
  return fail(std::move(mismatch));
}

void BackendKind::close_and_disconnect() {
  (void)driver().set_shutter(false);
  (void)driver().disconnect();
}

}  // namespace quorvexia::dac
