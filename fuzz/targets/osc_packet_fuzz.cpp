// OSC datagrams as the OSC input receives them: every input either decodes
// or is refused, without reading past its end, and whatever decodes encodes
// again to a form that decodes to the same bytes once more.

#include <string>
#include <vector>

#include "engine/osc/packet.hpp"
#include "fuzz/driver/driver.hpp"
#include "fuzz/targets/text.hpp"

namespace {

using namespace quorvexia;
namespace osc = engine::osc;

void run(std::span<const std::uint8_t> input) {
  // An exact-size copy: a read past the datagram lands outside the block.
  const std::vector<std::uint8_t> datagram(input.begin(), input.end());
  auto packet = osc::decode(datagram);
  if (!packet) return;
  auto first = osc::encode(*packet);
  if (!first) fuzz::fail("a decoded packet does not encode");
  auto again = osc::decode(*first);
  if (!again) fuzz::fail("an encoded packet does not decode");
  auto second = osc::encode(*again);
  if (!second || *second != *first) fuzz::fail("encoding is not stable");
}

std::string seed(const osc::Packet& p) { return fuzz::as_string(*osc::encode(p)); }

}  // namespace

int main(int argc, char** argv) {
  using osc::Argument;
  const osc::Message all{"/all",
                         {std::int32_t{1}, 0.5f, std::int64_t{2}, 0.25, true, false, std::string("s"),
                          osc::Blob{1, 2, 3}, osc::TimeTag{1, 2}, osc::Char{'c'}, osc::Color{1, 2, 3, 4},
                          osc::Midi{0, 0x90, 60, 100}, osc::Nil{}, osc::Infinitum{},
                          osc::Array{std::int32_t{1}, osc::Array{0.5f}}}};
  const osc::Packet nested{osc::Bundle{osc::kImmediately,
                                       {osc::Packet{osc::Message{"/a", {1.0f}}},
                                        osc::Packet{osc::Bundle{osc::TimeTag{9, 9}, {osc::Packet{all}}}}}}};
  return fuzz::run_driver(argc, argv,
                          {"osc_packet", run,
                           {seed(osc::Packet{all}), seed(nested), std::string("/ping\0\0\0", 8)},
                           {"#bundle", std::string("\0\0\0\0", 4), ",", "[", "]", "/", "ifhdTFsbtcrmNI"}});
}
