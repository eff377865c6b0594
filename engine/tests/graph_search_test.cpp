#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/graph/catalog/catalog.hpp"
#include "engine/graph/catalog/search.hpp"
#include "engine/graph/node_kind.hpp"

namespace qg = quorvexia::engine::graph;
namespace catalog = qg::catalog;
namespace search = qg::catalog::search;
namespace kinds = qg::kinds;

namespace graph_search_test {

std::optional<int> rank_of(const qg::NodeKind& kind, std::string_view query) {
  const auto r = search::search_rank(kind, catalog::description_of(kind), query);
  return r ? std::optional<int>(*r) : std::nullopt;
}

// The catalogue filtered and ordered as the add-node menu shows it: matched
// entries by rank, equal ranks in catalogue order.
std::vector<std::string_view> ranked_catalogue(std::string_view query) {
  struct Hit {
    std::uint8_t rank;
    std::string_view name;
  };
  std::vector<Hit> hits;
  for (const catalog::CatalogEntry& e : catalog::entries()) {
    const qg::NodeKind k = e.constructor();
    if (auto r = search::search_rank(k, e.description, query)) hits.push_back({*r, k.name()});
  }
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.rank < b.rank; });
  std::vector<std::string_view> names;
  for (const Hit& h : hits) names.push_back(h.name);
  return names;
}

TEST(CatalogSearch, Ranks) {
  struct Case {
    std::string_view query;
    qg::NodeKind kind;
    std::optional<int> rank;
  };
  const Case cases[] = {
      // Empty query: everything, rank 0. White space only: no words, no match.
      {"", catalog::circle(), 0},
      {"   ", catalog::circle(), std::nullopt},
      // Title equal, starting, containing.
      {"circle", catalog::circle(), 0},
      {"circ", catalog::circle(), 1},
      {"osc", catalog::osc(), 1},
      {"osc", catalog::osc_input(), 1},
      {"input", catalog::osc_input(), 2},
      {"channels (rgb)", catalog::to_channels_rgb(), 2},
      // Aliases win over the description holding the same word.
      {"wipe", catalog::frame_switch(), 3},
      {"hue", catalog::colorize(), 3},
      {"draw on", catalog::trim_path(), 3},
      // Description: first word, a later word, inside a word.
      {"tempo", catalog::bpm(), 4},
      {"bar", catalog::bpm(), 4},
      {"empo", catalog::bpm(), 5},
      {"tempo, beat", catalog::bpm(), 4},
      // Setting names: input labels and keys, field labels and path keys.
      {"hue", catalog::color(), 6},
      {"hz", catalog::phasor(), 6},  // the word after the underscore of speed_hz
      {"bpm s", catalog::phasor(), 6},
      {"unbounded", catalog::phasor(), 6},
      {"light", catalog::color(), 6},  // a label of the kind in its own space
      {"sat", catalog::color(), 6},
      {"space", catalog::color(), 6},           // the field's label and path
      {"rgb", catalog::color(), std::nullopt},  // a choice of the field, not a name
      {"g", catalog::color(), 6},               // a label of the Rgb port variant
      {"mix", catalog::frame_switch(), 6},      // the selector's label in the other blend modes
      // Word by word.
      {"cut morph", catalog::frame_switch(), 10},
      {"circle zzz", catalog::circle(), 14},
      {"zzz circle", catalog::circle(), 14},
      {"scale  circle", catalog::circle(), 7},  // both words match: 7 + best rank 0
      {"zzz", catalog::circle(), std::nullopt},
      {"zzz yyy", catalog::circle(), std::nullopt},
      // Queries arrive lower-cased; upper case matches nothing.
      {"Osc", catalog::osc(), std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rank_of(c.kind, c.query), c.rank) << "'" << c.query << "' on " << c.kind.name();
}

TEST(CatalogSearch, UnmatchedWordsSaturate) {
  std::string query = "circle";
  for (int i = 0; i < 40; ++i) query += " zzz";
  EXPECT_EQ(rank_of(catalog::circle(), query), 7 * 31);
  query = "circ";
  for (int i = 0; i < 300; ++i) query += " zzz";
  EXPECT_EQ(rank_of(catalog::circle(), query), 7 * 31 + 1);
}

TEST(CatalogSearch, PhraseRankAlone) {
  // A phrase is never split.
  EXPECT_EQ(search::phrase_rank(catalog::frame_switch(), "Cut, fade, wipe or morph from frame A to frame B.",
                                "cut morph"),
            std::nullopt);
  EXPECT_EQ(search::phrase_rank(catalog::frame_switch(), "", "frame switch"), 0);
  // The description is the caller's, lower-cased here.
  EXPECT_EQ(search::phrase_rank(catalog::circle(), "Round THING", "thing"), 4);
}

TEST(CatalogSearch, MenuOrder) {
  const auto osc = ranked_catalogue("osc");
  ASSERT_GE(osc.size(), 2u);
  EXPECT_EQ(osc[0], "Oscillator");
  EXPECT_EQ(osc[1], "OscInput");

  const auto cut_morph = ranked_catalogue("cut morph");
  ASSERT_FALSE(cut_morph.empty());
  EXPECT_EQ(cut_morph[0], "FrameSwitch");

  EXPECT_EQ(ranked_catalogue("").size(), catalog::kEntryCount);
  EXPECT_TRUE(ranked_catalogue("qqqq").empty());
}

TEST(CatalogSearch, WordStarts) {
  struct Case {
    std::string_view text;
    std::string_view prefix;
    bool expected;
  };
  const Case cases[] = {
      {"speed_hz", "hz", true},
      {"speed_hz", "speed", true},
      {"speed_hz", "peed", false},
      {"abc", "abcd", false},
      {"abc", "", true},
      {"", "a", false},
      {"draw on", "draw on", false},  // a prefix holding a space never matches
      {"draw on", "on", true},
      {"a + t·(b − a)", "t", true},
      {"x−y", "y", true},
      {"phase (θ)", "θ", true},
      {"déjà vu", "déj", true},  // accented letters belong to words
      {"naïve", "ïve", false},
      {"tail-fade", "fade", true},
      {"x2y", "2y", false},  // digits belong to words too
  };
  for (const Case& c : cases)
    EXPECT_EQ(search::has_word_starting(c.text, c.prefix), c.expected)
        << "'" << c.text << "' / '" << c.prefix << "'";
}

TEST(CatalogSearch, SettingNames) {
  using Names = std::vector<std::string_view>;
  EXPECT_EQ(search::setting_names(catalog::phasor()),
            (Names{"offset", "Offset", "speed_hz", "Speed", "spread", "Spread", "Wrap", "unbounded",
                   "BPM Sync", "bpm_sync", "Rate", "bpm_sync_rate"}));
  // The kind, then each port variant.
  EXPECT_EQ(search::setting_names(qg::NodeKind(kinds::Color{qg::ColorSpace::Hsv})),
            (Names{"channel_0", "Hue", "channel_1", "Sat", "channel_2", "Value", "Space", "space",  //
                   "channel_0", "Hue", "channel_1", "Sat", "channel_2", "Light", "Space", "space",  //
                   "channel_0", "R",   "channel_1", "G",   "channel_2", "B",     "Space", "space"}));
  EXPECT_EQ(search::setting_names(catalog::audio_input()),
            (Names{"gain",      "Gain",      "freq_low",
                   "Freq Low",  "freq_high", "Freq High",
                   "Mode",      "params",    "mode",
                   "Channel",   "params",    "channel",
                   "Fall",      "params",    "fall",
                   "Gain",      "params",    "gain",
                   "Freq Low",  "params",    "freq_low",
                   "Freq High", "params",    "freq_high",
                   "Window",    "params",    "waveform_window_ms"}));
  EXPECT_TRUE(search::setting_names(catalog::bpm()).empty());
}

TEST(CatalogSearch, Aliases) {
  EXPECT_EQ(std::vector<std::string_view>(search::aliases(catalog::colorize()).begin(),
                                          search::aliases(catalog::colorize()).end()),
            (std::vector<std::string_view>{"tint", "gradient", "rainbow", "hue"}));
  std::size_t with_aliases = 0;
  for (const catalog::CatalogEntry& e : catalog::entries())
    if (!search::aliases(e.constructor()).empty()) ++with_aliases;
  EXPECT_EQ(with_aliases, 8u);
}

}  // namespace graph_search_test
