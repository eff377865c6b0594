#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "engine/graph/controller_params.hpp"

namespace qg = quorvexia::engine::graph;

namespace graph_controller_params_test {

TEST(GraphControllerParams, DefaultsOfTheThreeRecords) {
  const qg::DmxInputParams dmx;
  EXPECT_EQ(dmx.universe, 0);
  EXPECT_EQ(dmx.channel, 1);
  const qg::OscInputParams osc;
  EXPECT_EQ(osc.address, "/osc/input");
  EXPECT_EQ(osc.arg_index, 0);
  EXPECT_EQ(qg::default_osc_address(), "/osc/input");
  EXPECT_EQ(qg::default_osc_address().size(), 10u);
  const qg::MidiInputParams midi;
  EXPECT_EQ(midi.channel, 0);
  EXPECT_EQ(midi.source, qg::MidiInputSource::Cc);
  EXPECT_EQ(midi.number, 0);
  EXPECT_EQ(qg::to_string(qg::MidiInputSource::Cc), "Cc");
  EXPECT_EQ(qg::to_string(qg::MidiInputSource::Note), "Note");
}

TEST(GraphControllerParams, DmxSanitizedClampsAndLiftsChannelZero) {
  struct Case {
    std::uint16_t universe, channel, want_universe, want_channel;
  };
  const Case cases[] = {
      {40000, 0, 32767, 1},      // both out of range; 0 becomes 1, never the default replaced otherwise
      {32767, 512, 32767, 512},  // limits kept
      {0, 513, 0, 512},         {5, 600, 5, 512}, {65535, 65535, 32767, 512}, {1, 1, 1, 1},
      {32768, 2, 32767, 2},
  };
  for (const Case& c : cases) {
    const qg::DmxInputParams in{c.universe, c.channel};
    const qg::DmxInputParams out = in.sanitized();
    EXPECT_EQ(out.universe, c.want_universe) << c.universe << "/" << c.channel;
    EXPECT_EQ(out.channel, c.want_channel) << c.universe << "/" << c.channel;
    // The stored record is untouched.
    EXPECT_EQ(in.universe, c.universe);
    EXPECT_EQ(in.channel, c.channel);
  }
}

TEST(GraphControllerParams, MidiSanitizedClampsChannelAndNumberKeepsSource) {
  struct Case {
    std::uint8_t channel, number, want_channel, want_number;
    qg::MidiInputSource source;
  };
  const Case cases[] = {
      {16, 200, 15, 127, qg::MidiInputSource::Note},
      {15, 127, 15, 127, qg::MidiInputSource::Cc},
      {0, 0, 0, 0, qg::MidiInputSource::Note},
      {255, 128, 15, 127, qg::MidiInputSource::Cc},
  };
  for (const Case& c : cases) {
    const qg::MidiInputParams out = qg::MidiInputParams{c.channel, c.source, c.number}.sanitized();
    EXPECT_EQ(out.channel, c.want_channel);
    EXPECT_EQ(out.number, c.want_number);
    EXPECT_EQ(out.source, c.source);
  }
}

TEST(GraphControllerParams, NormalizedAddressTrimsUnicodeSpaceAndNeedsLeadingSlash) {
  struct Case {
    std::string address;
    std::optional<std::string_view> want;
  };
  const Case cases[] = {
      {"  /fader/1\t", "/fader/1"},
      {"fader/1", std::nullopt},
      {"", std::nullopt},
      {"    ", std::nullopt},
      {"/", "/"},
      {"\n\r\v\f/a b\x0B", "/a b"},          // inner space kept
      {"\xC2\xA0/x\xC2\x85", "/x"},          // no-break space, next line
      {"\xE3\x80\x80/y\xE2\x80\x83", "/y"},  // ideographic space, em space
      {"\xE2\x80\xA8/z\xE2\x80\xA9", "/z"},  // line and paragraph separators
      {"\xE2\x80\x8B/z", std::nullopt},      // zero-width space is not white space
      {"/\xC3\xA9", "/\xC3\xA9"},            // a trailing non-space character stays whole
      {" \xFF/", std::nullopt},              // a stray byte is not white space
  };
  for (const Case& c : cases) {
    const qg::OscInputParams p{c.address, 0};
    const auto got = p.normalized_address();
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.address;
    if (got) {
      EXPECT_EQ(*got, *c.want);
      // A view into the stored address, not a copy.
      EXPECT_GE(got->data(), p.address.data());
      EXPECT_LE(got->data() + got->size(), p.address.data() + p.address.size());
    }
  }
}

TEST(GraphControllerParams, EqualityComparesEveryFieldWithoutNormalising) {
  const qg::OscInputParams a{"/a", 1};
  EXPECT_EQ(a, (qg::OscInputParams{"/a", 1}));
  EXPECT_NE(a, (qg::OscInputParams{"/a", 2}));
  EXPECT_NE(a, (qg::OscInputParams{" /a ", 1}));
  EXPECT_EQ((qg::DmxInputParams{1, 2}), (qg::DmxInputParams{1, 2}));
  EXPECT_NE((qg::DmxInputParams{1, 2}), (qg::DmxInputParams{1, 3}));
  EXPECT_NE((qg::DmxInputParams{1, 2}), (qg::DmxInputParams{2, 2}));
  const qg::MidiInputParams m{1, qg::MidiInputSource::Cc, 2};
  EXPECT_NE(m, (qg::MidiInputParams{1, qg::MidiInputSource::Note, 2}));
  EXPECT_NE(m, (qg::MidiInputParams{1, qg::MidiInputSource::Cc, 3}));
  EXPECT_NE(m, (qg::MidiInputParams{0, qg::MidiInputSource::Cc, 2}));
}

}  // namespace graph_controller_params_test
