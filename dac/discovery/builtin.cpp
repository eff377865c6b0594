// The built-in discoverers of this build. Each protocol driver adds its
// family's row here; a family without a row simply has no discoverer yet.
#include "dac/discovery/dac_discovery.hpp"
#include "dac/protocols/avb/discovery.hpp"
#include "dac/protocols/ether_dream/discovery.hpp"
#include "dac/protocols/helios/discovery.hpp"
#include "dac/protocols/idn/discovery.hpp"
#include "dac/protocols/lasercube_network/discovery.hpp"
#include "dac/protocols/lasercube_usb/discovery.hpp"
#include "dac/protocols/oscilloscope/discovery.hpp"

namespace quorvexia::dac {

namespace {

// In family order, the order the registry scans them.
const BuiltinDiscoverer kBuiltinDiscoverers[] = {
    {DacFamily::Helios, [] { return helios::make_helios_discoverer(); }},
    {DacFamily::EtherDream,
     []() -> std::unique_ptr<Discoverer> { return std::make_unique<ether_dream::EtherDreamDiscoverer>(); }},
    {DacFamily::Idn, []() -> std::unique_ptr<Discoverer> { return std::make_unique<idn::IdnDiscoverer>(); }},
    {DacFamily::LaserCubeNetwork,
     []() -> std::unique_ptr<Discoverer> {
       return std::make_unique<lasercube_network::LaserCubeNetworkDiscoverer>();
     }},
    {DacFamily::LaserCubeUsb, [] { return lasercube_usb::make_lasercube_usb_discoverer(); }},
    {DacFamily::Oscilloscope, [] { return oscilloscope::make_oscilloscope_discoverer(); }},
    {DacFamily::Avb, [] { return avb::make_avb_discoverer(); }},
};

}  // namespace

std::span<const BuiltinDiscoverer> builtin_discoverers() { return kBuiltinDiscoverers; }

}  // namespace quorvexia::dac
