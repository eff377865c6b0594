#include "engine/clip/modulation/routings.hpp"

#include <array>
#include <span>

#include "engine/json/lenient.hpp"
#include "engine/json/record.hpp"

namespace quorvexia::engine::clip {

namespace {

// The slot as one hash: the owner and canonical parameter, then the layer
// scope; finished so that the low bits the table uses are well mixed.
std::size_t slot_hash(const ModulationRouting& r) {
  const ParameterOwner& owner = r.target.owner;
  std::uint64_t h = hash_value(ModulationTarget{owner, canonical_parameter(owner, r.target.param)});
  h ^= r.layer_id ? (*r.layer_id + 0x9e3779b97f4a7c15ull) * 0xff51afd7ed558ccdull : 0x2545f4914f6cdd1dull;
  h ^= h >> 31;
  h *= 0xbf58476d1ce4e5b9ull;
  h ^= h >> 29;
  return static_cast<std::size_t>(h);
}

// Lists up to half this size hash into a table on the stack; longer ones use
// a per-thread table kept for the next call.
constexpr std::size_t kStackTableSize = 256;

// An empty open-addressing table of at least twice `n` entries, a power of
// two; an entry holds a routing's index + 1, 0 when free.
std::span<std::uint32_t> empty_table(std::size_t n, std::array<std::uint32_t, kStackTableSize>& local) {
  std::size_t size = 8;
  while (size < 2 * n) size *= 2;
  if (size <= local.size()) {
    std::fill_n(local.begin(), size, 0u);
    return {local.data(), size};
  }
  thread_local std::vector<std::uint32_t> table;
  if (table.size() < size) table.resize(size);
  std::fill_n(table.begin(), size, 0u);
  return {table.data(), size};
}

}  // namespace

bool same_slot(const ModulationRouting& a, const ModulationRouting& b) {
  return a.layer_id == b.layer_id && a.target.owner == b.target.owner &&
         canonical_parameter(a.target.owner, a.target.param) ==
             canonical_parameter(b.target.owner, b.target.param);
}

void keep_last_per_slot(std::vector<ModulationRouting>& routings) {
  const std::size_t n = routings.size();
  if (n < 2) return;
  std::array<std::uint32_t, kStackTableSize> local;
  const std::span<std::uint32_t> table = empty_table(n, local);
  const std::size_t mask = table.size() - 1;
  // From the end: a routing whose slot a later one already holds goes.
  std::vector<bool> dropped;  // made at the first conflict only
  for (std::size_t i = n; i-- > 0;) {
    const ModulationRouting& routing = routings[i];
    std::size_t at = slot_hash(routing) & mask;
    bool held = false;
    for (; table[at] != 0; at = (at + 1) & mask) {
      if (same_slot(routings[table[at] - 1], routing)) {
        held = true;
        break;
      }
    }
    if (!held) {
      table[at] = static_cast<std::uint32_t>(i + 1);
      continue;
    }
    if (dropped.empty()) dropped.assign(n, false);
    dropped[i] = true;
  }
  if (dropped.empty()) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (dropped[i]) continue;
    if (kept != i) routings[kept] = std::move(routings[i]);
    ++kept;
  }
  routings.erase(routings.begin() + static_cast<std::ptrdiff_t>(kept), routings.end());
}

// ---- JSON ---------------------------------------------------------------------

namespace {

using json::field;

bool is_off(const bool& v) { return !v; }

const auto kRoutingRecord = json::record<ModulationRouting>(
    "ModulationRouting",                                           //
    field("id", &ModulationRouting::id),                           //
    field("source_id", &ModulationRouting::source_id).required(),  //
    field("target", &ModulationRouting::target).required(),        //
    field("layer_id", &ModulationRouting::layer_id),               //
    field("amount", &ModulationRouting::amount).required(),        //
    field("invert", &ModulationRouting::invert).skip_if(&is_off),
    field("curve", &ModulationRouting::curve).skip_if(&json::is_none<RemapCurve>));

}  // namespace

json::Status deserialize_routings(json::Reader& r, json::Node v, std::vector<ModulationRouting>& out) {
  QV_JSON_TRY(json::read_lenient(r, v, out, "quorvexia_engine::clip"));
  keep_last_per_slot(out);
  return {};
}

json::Status read_json(json::Reader& r, json::Node v, ModulationRouting& out) {
  return json::read_record(r, v, out, kRoutingRecord);
}

void write_json(json::Writer& w, const ModulationRouting& v) { json::write_record(w, v, kRoutingRecord); }

}  // namespace quorvexia::engine::clip
