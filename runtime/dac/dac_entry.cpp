// DacEntry construction and teardown, and DAC kind names.
#include "runtime/dac/dac_entry.hpp"

namespace quorvexia::runtime::dac {

using quorvexia::dac::DacFamily;

DacEntry::DacEntry(quorvexia::dac::FrameSession s, DacStreamParams applied, Cells cells)
    : session(std::move(s)),
      arming_gate(session.control),
      metrics(session.metrics),
      session_error(cells.session_error ? std::move(cells.session_error)
                                        : std::make_shared<SessionErrorCell>()),
      info(session.info),
      applied_params(applied),
      park_position(std::make_shared<ParkPositionCell>(std::pair{applied.park_x, applied.park_y})),
      travel(cells.travel ? std::move(cells.travel) : make_travel_cell()),
      observer(cells.observer ? std::move(cells.observer) : std::make_shared<OutputObserver>()) {}

std::shared_ptr<TravelCell> make_travel_cell() {
  return std::make_shared<TravelCell>(std::make_shared<const TravelTiming>());
}

DacEntry::DacEntry(DacEntry&&) noexcept = default;
DacEntry& DacEntry::operator=(DacEntry&&) noexcept = default;
DacEntry::~DacEntry() = default;

std::string_view dac_kind_name(const quorvexia::dac::DacType& type) {
  switch (type.family()) {
    case DacFamily::Helios:
      return "helios";
    case DacFamily::EtherDream:
      return "ether_dream";
    case DacFamily::Idn:
      return "idn";
    case DacFamily::LaserCubeNetwork:
      return "lasercube_wifi";
    case DacFamily::LaserCubeUsb:
      return "lasercube_usb";
    case DacFamily::Oscilloscope:
      return "oscilloscope";
    case DacFamily::Avb:
      return "avb";
    case DacFamily::Custom:
      return type.custom_text() == "Virtual" ? "virtual" : "custom";
  }
  return "custom";
}

}  // namespace quorvexia::runtime::dac
