// The declared tagged unions read and write exactly as the hand-written
// forms they replaced: the dark-run setting (internally tagged), the
// parameter owner (unit and tuple variants) and the deck's column limit
// (unit and newtype variants). The hand-written readers and writers are kept
// here as the reference; every input is read on all three paths, and
// straight from its text, and the results, messages, paths and offsets
// compared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/clip/modulation/parameter.hpp"
#include "engine/frame/frame.hpp"
#include "engine/json/record.hpp"
#include "engine/show/beam_view.hpp"

namespace qj = quorvexia::engine::json;

namespace json_union_forms_test {

using quorvexia::engine::DarkRunSplitting;
using quorvexia::engine::MaxColumns;
using quorvexia::engine::clip::ModulatorType;
using quorvexia::engine::clip::OwnerKind;
using quorvexia::engine::clip::ParameterOwner;

namespace {

// ---- the hand-written forms, as they were ----------------------------------

constexpr std::string_view kModeNames[] = {"Off", "On"};

qj::Status reference_read(qj::Reader& r, const qj::Value& v, DarkRunSplitting& out) {
  const qj::Object* obj = v.object();
  if (obj == nullptr)
    return r.fail(v, qj::invalid_type(qj::describe(v), "internally tagged enum DarkRunSplitting"));
  const qj::Value* tag = nullptr;
  for (const qj::Member& m : *obj) {
    if (m.key != "mode") continue;
    if (tag != nullptr) return r.fail(v, qj::duplicate_field("mode"));
    tag = &m.value;
  }
  if (tag == nullptr) return r.fail(v, qj::missing_field("mode"));
  std::uint32_t variant = 0;
  {
    qj::PathScope scope(r, "mode");
    const std::string* name = tag->string();
    if (name == nullptr) return r.fail(*tag, qj::invalid_type(qj::describe(*tag), "variant identifier"));
    if (*name == "Off")
      variant = 0;
    else if (*name == "On")
      variant = 1;
    else
      return r.fail(*tag, qj::unknown_variant(*name, kModeNames));
  }
  if (variant == 0) {
    for (const qj::Member& m : *obj)
      if (m.key != "mode") r.report_unknown(m.key);
    out.value = DarkRunSplitting::Off{};
    return {};
  }
  DarkRunSplitting::On on;
  bool seen_min_run = false;
  for (const qj::Member& m : *obj) {
    if (m.key == "mode") continue;
    if (m.key != "min_run") {
      r.report_unknown(m.key);
      continue;
    }
    if (seen_min_run) return r.fail(v, qj::duplicate_field("min_run"));
    seen_min_run = true;
    qj::PathScope scope(r, "min_run");
    QV_JSON_TRY(qj::read_json(r, m.value, on.min_run));
  }
  out.value = on;
  return {};
}

void reference_write(qj::Writer& w, const DarkRunSplitting& setting) {
  w.begin_object();
  w.key("mode");
  if (const auto* on = std::get_if<DarkRunSplitting::On>(&setting.value)) {
    w.string("On");
    w.key("min_run");
    w.unsigned_integer(on->min_run);
  } else {
    w.string("Off");
  }
  w.end_object();
}

const std::vector<qj::Alias> kOwnerAliases = {{"Output", static_cast<std::uint32_t>(OwnerKind::Transform)}};
const std::vector<qj::Alias> kModulatorAliases = {{"Lfo", 0}};

qj::Status reference_read(qj::Reader& r, const qj::Value& v, ParameterOwner& out) {
  using quorvexia::engine::clip::kModulatorTypeAcceptedNames;
  using quorvexia::engine::clip::kModulatorTypeNames;
  using quorvexia::engine::clip::kOwnerAcceptedNames;
  using quorvexia::engine::clip::kOwnerKindNames;
  const qj::EnumSpec owner_spec{kOwnerKindNames, kOwnerAliases, kOwnerAcceptedNames};
  const qj::EnumSpec modulator_spec{kModulatorTypeNames, kModulatorAliases, kModulatorTypeAcceptedNames};
  qj::Tagged t;
  QV_JSON_TRY(qj::read_tag(r, v, owner_spec, t));
  const auto kind = static_cast<OwnerKind>(t.index);
  if (kind != OwnerKind::Modulator) {
    QV_JSON_TRY(qj::read_unit_payload(r, v, t));
    out = ParameterOwner::of(kind);
    return {};
  }
  if (!t.payload) return r.fail(v, qj::invalid_type("unit variant", "tuple variant"));
  const qj::Value& payload = *t.payload.tree();  // read from trees only
  qj::PathScope scope(r, t.name);
  const qj::Array* items = payload.array();
  if (!items) return r.fail(payload, qj::invalid_type(qj::describe(payload), "tuple variant"));
  if (items->size() < 2)
    return r.fail(payload, qj::invalid_length(items->size(),
                                              "tuple variant ParameterOwner::Modulator with 2 elements"));
  ModulatorType type{};
  std::uint64_t position = 0;
  {
    qj::PathScope element(r, std::size_t{0});
    QV_JSON_TRY(qj::read_enum(r, (*items)[0], modulator_spec, type));
  }
  {
    qj::PathScope element(r, std::size_t{1});
    QV_JSON_TRY(qj::read_json(r, (*items)[1], position));
  }
  QV_JSON_TRY(qj::detail::check_sequence_end(r, payload, 2));
  out = ParameterOwner::modulator(type, position);
  return {};
}

void reference_write(qj::Writer& w, const ParameterOwner& o) {
  if (!o.is_modulator()) {
    w.string(name(o.kind));
    return;
  }
  w.begin_object();
  w.key("Modulator");
  w.begin_array();
  w.string(name(o.modulator_type));
  w.unsigned_integer(o.modulator_position);
  w.end_array();
  w.end_object();
}

constexpr std::string_view kMaxColumnsNames[] = {"Limit", "Unlimited"};

qj::Status reference_read(qj::Reader& r, const qj::Value& v, MaxColumns& out) {
  const qj::EnumSpec spec{kMaxColumnsNames};
  qj::Tagged t;
  QV_JSON_TRY(qj::read_tag(r, v, spec, t));
  if (t.index != 0) {
    QV_JSON_TRY(qj::read_unit_payload(r, v, t));
    out = MaxColumns::unlimited();
    return {};
  }
  QV_JSON_TRY(qj::expect_newtype_payload(r, v, t));
  qj::PathScope scope(r, t.name);
  std::uint64_t count = 0;
  QV_JSON_TRY(qj::read_json(r, t.payload, count));
  out = MaxColumns::limit(count);
  return {};
}

void reference_write(qj::Writer& w, const MaxColumns& m) {
  if (const auto* l = std::get_if<MaxColumns::Limit>(&m.value)) {
    w.begin_object();
    w.key("Limit");
    qj::write_json(w, l->count);
    w.end_object();
    return;
  }
  w.string("Unlimited");
}

// ---- comparison --------------------------------------------------------------

// Everything a read shows: the value written back (or the error with its
// path and offset) and the unknown keys reported.
template <class T, bool Reference>
std::string outcome(const qj::Value& v, qj::Source source) {
  std::string unknown;
  qj::Reader r(source, [&](std::string_view parent, std::string_view key) {
    unknown += std::string(parent) + "|" + std::string(key) + ";";
  });
  T out{};
  qj::Status s;
  if constexpr (Reference)
    s = reference_read(r, v, out);
  else
    s = read_json(r, v, out);
  if (!s) return s.error().message + " @" + s.error().path + " #" + std::to_string(s.error().offset);
  qj::TextWriter w;
  if constexpr (Reference)
    reference_write(w, out);
  else
    write_json(w, out);
  return w.take() + " " + unknown;
}

// The same, read straight from the text (the parser's tape, or the tree when
// the read fails).
template <class T>
std::string outcome_from_text(const std::string& text) {
  std::string unknown;
  auto read = qj::from_text<T>(text, [&](std::string_view parent, std::string_view key) {
    unknown += std::string(parent) + "|" + std::string(key) + ";";
  });
  if (!read)
    return read.error().message + " @" + read.error().path + " #" + std::to_string(read.error().offset);
  qj::TextWriter w;
  write_json(w, *read);
  return w.take() + " " + unknown;
}

template <class T>
void expect_same_on_every_path(const std::vector<std::string>& inputs) {
  for (const std::string& text : inputs) {
    auto parsed = qj::parse(text);
    ASSERT_TRUE(parsed) << text;
    const qj::Value tree = qj::to_tree(*parsed);
    EXPECT_EQ((outcome<T, false>(tree, qj::Source::Tree)), (outcome<T, true>(tree, qj::Source::Tree)))
        << text;
    EXPECT_EQ((outcome<T, false>(*parsed, qj::Source::Buffered)),
              (outcome<T, true>(*parsed, qj::Source::Buffered)))
        << text;
    EXPECT_EQ((outcome<T, false>(*parsed, qj::Source::Text)), (outcome<T, true>(*parsed, qj::Source::Text)))
        << text;
    EXPECT_EQ(outcome_from_text<T>(text), (outcome<T, true>(*parsed, qj::Source::Text))) << text;
  }
}

template <class T>
void expect_same_bytes(const std::vector<T>& values) {
  for (const T& v : values) {
    qj::TextWriter ref;
    reference_write(ref, v);
    EXPECT_EQ(qj::to_json_text(v), ref.text());
    qj::TreeWriter ref_tree;
    reference_write(ref_tree, v);
    EXPECT_EQ(qj::to_json_tree(v), ref_tree.take());
  }
}

TEST(JsonUnionForms, DarkRunSplittingMatchesTheHandWrittenForm) {
  expect_same_on_every_path<DarkRunSplitting>({
      R"({"mode":"Off"})",
      R"({"mode":"On"})",
      R"({"min_run":3,"mode":"On","x":1})",
      R"({"mode":"Off","min_run":3,"y":[1]})",
      R"({"min_run":3})",
      R"({"mode":"on"})",
      R"({"mode":1})",
      R"({"mode":null})",
      R"({"mode":"On","min_run":-1})",
      R"({"mode":"On","min_run":1.5})",
      R"({"mode":"On","min_run":"8"})",
      R"({"mode":"On","min_run":1,"min_run":2})",
      R"({"mode":"On","mode":"Off"})",
      R"("On")",
      "[]",
      "null",
      "5",
      R"({"mode":{"On":null}})",
  });
  expect_same_bytes<DarkRunSplitting>({DarkRunSplitting{}, DarkRunSplitting{DarkRunSplitting::On{}},
                                       DarkRunSplitting{DarkRunSplitting::On{0}}});
}

TEST(JsonUnionForms, ParameterOwnerMatchesTheHandWrittenForm) {
  expect_same_on_every_path<ParameterOwner>({
      R"("Color")",
      R"("Output")",
      R"({"Draw":null})",
      R"({"Draw":{}})",
      R"({"Draw":1})",
      R"({"Modulator":["Lfo",2]})",
      R"({"Modulator":["Noise",0]})",
      R"("Modulator")",
      R"({"Modulator":null})",
      R"({"Modulator":"Audio"})",
      R"({"Modulator":{}})",
      R"({"Modulator":["Audio"]})",
      R"({"Modulator":[]})",
      R"({"Modulator":["Audio",1,2]})",
      R"({"Modulator":[1,"Audio"]})",
      R"({"Modulator":["Audio",-1]})",
      R"({"Modulator":["Radio",1]})",
      R"("Nope")",
      "{}",
      R"({"Color":null,"Draw":null})",
      "7",
      "null",
  });
  expect_same_bytes<ParameterOwner>({ParameterOwner::of(OwnerKind::Color),
                                     ParameterOwner::of(OwnerKind::Draw),
                                     ParameterOwner::modulator(ModulatorType::Envelope, 3)});
}

TEST(JsonUnionForms, ColumnLimitMatchesTheHandWrittenForm) {
  expect_same_on_every_path<MaxColumns>({
      R"({"Limit":12})",
      R"({"Limit":0})",
      R"("Unlimited")",
      R"({"Unlimited":null})",
      R"({"Unlimited":{}})",
      R"({"Unlimited":3})",
      R"("Limit")",
      R"({"Limit":null})",
      R"({"Limit":-3})",
      R"({"Limit":1.5})",
      R"({"Limit":[12]})",
      R"("Custom")",
      "{}",
      "12",
      "true",
  });
  expect_same_bytes<MaxColumns>({MaxColumns{}, MaxColumns::limit(24), MaxColumns::unlimited()});
}

}  // namespace
}  // namespace json_union_forms_test
