// IDN receiver frame parser: metadata checks, descriptor classification,
// the per-sender configuration cache and sample decoding.

#include <gtest/gtest.h>

#include "dac/receiver/parser.hpp"
#include "support/idn_messages.hpp"

namespace receiver_parser_test {

using namespace quorvexia::dac;
using namespace quorvexia::dac::receiver;
using quorvexia::dac::testing::channel_message;
using quorvexia::dac::testing::kXyrgbiTags;
using quorvexia::dac::testing::MessageConfig;
using quorvexia::dac::testing::xyrgbi_sample;

const net::SocketAddress kSender = net::SocketAddress::v4(10, 0, 0, 2, 5000);

std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(ReceiverParser, MetadataRejectsShortOversizedTruncatedAndForeignMessages) {
  EXPECT_FALSE(parse_metadata(std::vector<std::uint8_t>(11, 0)));
  auto d = channel_message(0x8002, std::nullopt, std::nullopt, {});
  EXPECT_TRUE(parse_metadata(d));

  auto sized = [](std::uint16_t size) {
    std::vector<std::uint8_t> m(size + 4u, 0);
    m[0] = 0x40;
    m[4] = static_cast<std::uint8_t>(size >> 8);
    m[5] = static_cast<std::uint8_t>(size);
    m[6] = 0x80;
    return m;
  };
  EXPECT_FALSE(parse_metadata(sized(0xFF01)));
  EXPECT_TRUE(parse_metadata(sized(0xFF00)));
  EXPECT_FALSE(parse_metadata(sized(7)));

  auto truncated = channel_message(0x8002, std::nullopt, 0x20000000, xyrgbi_sample(0, 0, 0, 0, 0, 0));
  truncated.pop_back();
  EXPECT_FALSE(parse_metadata(truncated));

  auto foreign = channel_message(0x0002, std::nullopt, std::nullopt, {});
  EXPECT_FALSE(parse_metadata(foreign));

  const auto m =
      parse_metadata(channel_message(0xC5C0, std::nullopt, std::nullopt, {}, 0x40, 0x1234, 77)).value();
  EXPECT_EQ(m.channel_id, 5);
  EXPECT_EQ(m.chunk_type.kind, ChunkTypeKind::FrameSequel);
  EXPECT_TRUE(m.cclf);
  EXPECT_FALSE(m.has_config);
  EXPECT_TRUE(m.completes_frame);
  EXPECT_EQ(m.sequence, 0x1234);
  EXPECT_EQ(m.timestamp, 77u);
}

TEST(ReceiverParser, DescriptorListsAreClassified) {
  struct Case {
    std::vector<std::uint16_t> tags;
    std::optional<SampleFormat> format;
  };
  const std::vector<Case> cases = {
      {kXyrgbiTags, SampleFormat::Xyrgbi},
      {{0x4200, 0x4010, 0x4210, 0x4010}, SampleFormat::Xy},
      {{0x4200, 0x4010, 0x4210, 0x4010, 0x527E, 0x5214, 0x51CC}, SampleFormat::Xyrgb},
      {{0x4200, 0x4010, 0x4210, 0x4010, 0x527E, 0x4010, 0x5214, 0x4010, 0x51CC, 0x4010},
       SampleFormat::XyrgbHighRes},
      {{0x4200, 0x4010, 0x4210, 0x4010, 0x527E, 0x4010, 0x5214, 0x4010, 0x51CC, 0x4010,
        0x5C10, 0x4010, 0x51BD, 0x4010, 0x5241, 0x4010, 0x51E8, 0x4010, 0x4201, 0x4010},
       SampleFormat::Extended},
      // A leading tag below 0x1000 skips as many tags as its low bits say.
      {{0x0001, 0x9999, 0x4200, 0x4010, 0x4210, 0x4010}, SampleFormat::Xy},
      // 0x10xx ends the list.
      {{0x4200, 0x4010, 0x4210, 0x4010, 0x1000, 0x527E}, SampleFormat::Xy},
      {{0x4200, 0x4010}, std::nullopt},
      {{0x4010, 0x4200, 0x4010, 0x4210, 0x4010}, std::nullopt},
      {{}, std::nullopt},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(classify_format(cases[i].tags), cases[i].format) << i;
}

TEST(ReceiverParser, ConfigurationsAreCachedPerSenderAndChannel) {
  FrameParser parser;
  const auto samples =
      concat({xyrgbi_sample(-32768, 32767, 255, 0, 0, 128), xyrgbi_sample(0, 0, 10, 20, 30, 255)});
  auto parsed = parser.parse_frame_data(
      kSender, channel_message(0xC002, MessageConfig{kXyrgbiTags}, 0x20000064, samples));
  ASSERT_TRUE(parsed && parsed->samples);
  ASSERT_EQ(parsed->samples->size(), 2u);
  const ReceivedSample& s = (*parsed->samples)[0];
  EXPECT_EQ(s.x, -1.0f);
  EXPECT_EQ(s.y, 1.0f);
  EXPECT_NEAR(s.r, 128.0f / 255.0f, 1e-6);
  EXPECT_EQ((*parsed->samples)[1].x, 0.0f);
  EXPECT_EQ(parsed->duration, 100u);
  EXPECT_EQ(parser.cached(kSender, 0)->format, SampleFormat::Xyrgbi);

  // The same channel without configuration decodes with the cached one.
  parsed = parser.parse_frame_data(kSender, channel_message(0x8002, std::nullopt, 0x20000000, samples));
  ASSERT_TRUE(parsed && parsed->samples);
  EXPECT_EQ(parsed->samples->size(), 2u);

  // Another source port of the same host has no configuration yet.
  net::SocketAddress other = kSender;
  other.port = 5001;
  EXPECT_FALSE(parser.parse_frame_data(other, channel_message(0x8002, std::nullopt, 0x20000000, samples)));

  // A channel close removes the entry.
  parsed =
      parser.parse_frame_data(kSender, channel_message(0xC000, MessageConfig{{}, 0x02, 0}, std::nullopt, {}));
  ASSERT_TRUE(parsed);
  EXPECT_FALSE(parsed->samples);
  EXPECT_FALSE(parser.cached(kSender, 0));
}

TEST(ReceiverParser, MismatchesAndBadSizesDropTheChunk) {
  FrameParser parser;
  const auto sample = xyrgbi_sample(1, 2, 3, 4, 5, 6);
  ASSERT_TRUE(parser.parse_frame_data(
      kSender, channel_message(0xC002, MessageConfig{kXyrgbiTags, 0x31}, 0x30000000, sample)));

  // A Wave chunk on a discrete channel: skipped, configuration kept.
  auto parsed = parser.parse_frame_data(kSender, channel_message(0x8001, std::nullopt, 0x30000000, sample));
  ASSERT_TRUE(parsed);
  EXPECT_FALSE(parsed->samples);
  EXPECT_TRUE(parser.cached(kSender, 0));

  // 15 sample bytes of 8-byte samples: rejected.
  std::vector<std::uint8_t> odd(15, 0);
  EXPECT_FALSE(parser.parse_frame_data(kSender, channel_message(0x8002, std::nullopt, 0x30000000, odd)));
  EXPECT_TRUE(parser.cached(kSender, 0));

  // Match bits 0x20 against a configuration of 0x30: the configuration goes.
  parsed = parser.parse_frame_data(kSender, channel_message(0x8002, std::nullopt, 0x20000000, sample));
  ASSERT_TRUE(parsed);
  EXPECT_FALSE(parsed->samples);
  EXPECT_FALSE(parser.cached(kSender, 0));

  // An unsupported layout with the route bit removes the channel's entry too.
  ASSERT_TRUE(parser.parse_frame_data(
      kSender, channel_message(0xC002, MessageConfig{kXyrgbiTags}, 0x20000000, sample)));
  parsed = parser.parse_frame_data(kSender,
                                   channel_message(0xC002, MessageConfig{{0x4200, 0x4010}}, 0x20000000, {}));
  ASSERT_TRUE(parsed);
  EXPECT_FALSE(parser.cached(kSender, 0));

  // An empty sample chunk is present but empty.
  ASSERT_TRUE(
      parser.parse_frame_data(kSender, channel_message(0xC002, MessageConfig{kXyrgbiTags}, 0x20000000, {})));
  parsed = parser.parse_frame_data(kSender, channel_message(0x8002, std::nullopt, 0x20000000, {}));
  ASSERT_TRUE(parsed && parsed->samples);
  EXPECT_TRUE(parsed->samples->empty());

  parser.reset();
  EXPECT_FALSE(parser.cached(kSender, 0));
}

}  // namespace receiver_parser_test
