// Declarations of the arithmetic kinds. Every one is read per point and
// varies exactly when an input does; sums, differences, products and
// quotients of uniform values keep double precision when an operand has it.
#include "engine/graph/kinds/arithmetic.hpp"

#include <array>
#include <cmath>

#include "engine/graph/eval/node_eval.hpp"
#include "engine/graph/eval/point_map.hpp"
#include "engine/graph/kinds/kind_info.hpp"
#include "engine/graph/kinds/port_builders.hpp"
#include "engine/graph/node_kind.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::graph::kinds {
namespace {

using namespace ports;
using namespace point_map;

constexpr float kTau = 6.2831855f;
constexpr float kDivisorZero = 1e-10f;
constexpr double kDivisorZero64 = 1e-10;

float safe_div(float a, float b) { return std::fabs(b) < kDivisorZero ? 0.0f : a / b; }
double safe_div64(double a, double b) { return std::fabs(b) < kDivisorZero64 ? 0.0 : a / b; }
float safe_mod(float a, float b) {
  if (std::fabs(b) < kDivisorZero) return 0.0f;
  // fmod(a, ±1) is fmod_unit(a) bit for bit, without the library call.
  return std::fabs(b) == 1.0f ? fmod_unit(a) : std::fmod(a, b);
}
float nan_min(float a, float b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return b < a ? b : a;
}
float nan_max(float a, float b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return b > a ? b : a;
}
float clamp_either_order(float v, float lo_in, float hi_in) {
  const float lo = nan_min(lo_in, hi_in);
  const float hi = nan_max(lo_in, hi_in);
  if (std::isnan(v)) return lo;
  float r = v < lo ? lo : v;
  return r > hi ? hi : r;
}
float mix(float a, float b, float t) {
  const float tc = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return a + (b - a) * tc;
}

constexpr InputRates kAllPoint{InputRates::Mode::AllPoint};

// ---- two operands: Add, Subtract, Multiply, Divide, Power, Min, Max, Mod ----

constexpr std::array kBinaryIn{num("a", "A", 0.0f), num("b", "B", 0.0f)};
constexpr auto kBinaryRows = input_rows(kBinaryIn);
constexpr NodeSchema kBinarySchema = tables(kBinaryIn, kOutScalar, kBinaryRows);

struct BinaryIn {
  static constexpr std::size_t a = input_index(kBinaryIn, "a");
  static constexpr std::size_t b = input_index(kBinaryIn, "b");
};

constexpr std::array kPowerIn{num("base", "Base", 0.0f), num("exponent", "Exponent", 2.0f)};
constexpr auto kPowerRows = input_rows(kPowerIn);

struct PowerIn {
  static constexpr std::size_t base = input_index(kPowerIn, "base");
  static constexpr std::size_t exponent = input_index(kPowerIn, "exponent");
};

template <class F32, class F64>
Scalar precise_binary(NodeEval& e, std::size_t n, F32 f, F64 d) {
  const Scalar a = e.scalar(BinaryIn::a, n), b = e.scalar(BinaryIn::b, n);
  return arith2(e, a, b, n, f, d);
}

template <class F>
Scalar binary(NodeEval& e, std::size_t n, F f) {
  const Scalar a = e.scalar(BinaryIn::a, n), b = e.scalar(BinaryIn::b, n);
  return map2(e, a, b, n, f);
}

Scalar eval_add(NodeEval& e, std::size_t, std::size_t n) {
  return precise_binary(
      e, n, [](float x, float y) { return x + y; }, [](double x, double y) { return x + y; });
}
Scalar eval_subtract(NodeEval& e, std::size_t, std::size_t n) {
  return precise_binary(
      e, n, [](float x, float y) { return x - y; }, [](double x, double y) { return x - y; });
}
Scalar eval_multiply(NodeEval& e, std::size_t, std::size_t n) {
  return precise_binary(
      e, n, [](float x, float y) { return x * y; }, [](double x, double y) { return x * y; });
}
Scalar eval_divide(NodeEval& e, std::size_t, std::size_t n) {
  return precise_binary(
      e, n, [](float x, float y) { return safe_div(x, y); },
      [](double x, double y) { return safe_div64(x, y); });
}
Scalar eval_min(NodeEval& e, std::size_t, std::size_t n) {
  return binary(e, n, [](float x, float y) { return nan_min(x, y); });
}
Scalar eval_max(NodeEval& e, std::size_t, std::size_t n) {
  return binary(e, n, [](float x, float y) { return nan_max(x, y); });
}
Scalar eval_mod(NodeEval& e, std::size_t, std::size_t n) {
  return binary(e, n, [](float x, float y) { return safe_mod(x, y); });
}
Scalar eval_power(NodeEval& e, std::size_t, std::size_t n) {
  const Scalar a = e.scalar(PowerIn::base, n), b = e.scalar(PowerIn::exponent, n);
  return map2(e, a, b, n, [](float x, float y) { return std::pow(x, y); });
}

// ---- one operand: Sin, Cos, Abs ----

constexpr std::array kUnaryIn{num("value", "Value", 0.0f)};
constexpr auto kUnaryRows = input_rows(kUnaryIn);
constexpr NodeSchema kUnarySchema = tables(kUnaryIn, kOutScalar, kUnaryRows);
constexpr std::size_t kUnaryValue = input_index(kUnaryIn, "value");

Scalar eval_sin(NodeEval& e, std::size_t, std::size_t n) {
  const Scalar v = e.scalar(kUnaryValue, n);
  return map1(e, v, n, [](float x) { return std::sin(kTau * x); });
}
Scalar eval_cos(NodeEval& e, std::size_t, std::size_t n) {
  const Scalar v = e.scalar(kUnaryValue, n);
  return map1(e, v, n, [](float x) { return std::cos(kTau * x); });
}
Scalar eval_abs(NodeEval& e, std::size_t, std::size_t n) {
  const Scalar v = e.scalar(kUnaryValue, n);
  return map1(e, v, n, [](float x) { return std::fabs(x); });
}

// ---- Multiply Add, Clamp, Mix ----

constexpr std::array kMultiplyAddIn{
    num("value", "Value", 0.0f),
    num("multiply", "Multiply", 1.0f, "Scale factor."),
    num("add", "Add", 0.0f, "Offset added after scaling."),
};
constexpr auto kMultiplyAddRows = input_rows(kMultiplyAddIn);
constexpr std::array<std::string_view, 1> kMultiplyAddOlderNames{"Scale"};

struct MultiplyAddIn {
  static constexpr std::size_t value = input_index(kMultiplyAddIn, "value");
  static constexpr std::size_t multiply = input_index(kMultiplyAddIn, "multiply");
  static constexpr std::size_t add = input_index(kMultiplyAddIn, "add");
};

Scalar eval_multiply_add(NodeEval& e, std::size_t, std::size_t n) {
  using In = MultiplyAddIn;
  const Scalar v = e.scalar(In::value, n), m = e.scalar(In::multiply, n), a = e.scalar(In::add, n);
  if (!v.is_varying() && !m.is_varying() && !a.is_varying() &&
      (is_precise(v) || is_precise(m) || is_precise(a))) {
    return Scalar::uniform_precise(*v.as_double() * *m.as_double() + *a.as_double(), n);
  }
  return map3(e, v, m, a, n, [](float x, float y, float z) { return x * y + z; });
}

constexpr std::array kClampIn{num("value", "Value", 0.0f), num("min", "Min", 0.0f), num("max", "Max", 1.0f)};
constexpr auto kClampRows = input_rows(kClampIn);

struct ClampIn {
  static constexpr std::size_t value = input_index(kClampIn, "value");
  static constexpr std::size_t min = input_index(kClampIn, "min");
  static constexpr std::size_t max = input_index(kClampIn, "max");
};

Scalar eval_clamp(NodeEval& e, std::size_t, std::size_t n) {
  const Scalar v = e.scalar(ClampIn::value, n), lo = e.scalar(ClampIn::min, n),
               hi = e.scalar(ClampIn::max, n);
  return map3(e, v, lo, hi, n, [](float x, float l, float h) { return clamp_either_order(x, l, h); });
}

constexpr std::array kMixIn{
    num("a", "A", 0.0f),
    num("b", "B", 0.0f),
    num("t", "T", 0.0f, 0.0f, 1.0f, 0.001f, "Blend factor, clamped to 0–1: 0 returns A, 1 returns B."),
};
constexpr auto kMixRows = input_rows(kMixIn);

struct MixIn {
  static constexpr std::size_t a = input_index(kMixIn, "a");
  static constexpr std::size_t b = input_index(kMixIn, "b");
  static constexpr std::size_t t = input_index(kMixIn, "t");
};

Scalar eval_mix(NodeEval& e, std::size_t, std::size_t n) {
  const Scalar a = e.scalar(MixIn::a, n), b = e.scalar(MixIn::b, n), t = e.scalar(MixIn::t, n);
  return map3(e, a, b, t, n, [](float x, float y, float z) { return mix(x, y, z); });
}

// ---- Scalar Switch ----

constexpr std::array kScalarSwitchIn{
    num("selector", "Selector", 0.0f, 0.0f, 1.0f, 0.001f, "Below 0.5 outputs A, 0.5 and above outputs B."),
    num("a", "A", 0.0f),
    num("b", "B", 0.0f),
};
constexpr auto kScalarSwitchRows = input_rows(kScalarSwitchIn);

struct ScalarSwitchIn {
  static constexpr std::size_t selector = input_index(kScalarSwitchIn, "selector");
  static constexpr std::size_t a = input_index(kScalarSwitchIn, "a");
  static constexpr std::size_t b = input_index(kScalarSwitchIn, "b");
};

// Evaluates only the inputs the selector picks somewhere along the frame.
Scalar eval_scalar_switch(NodeEval& e, std::size_t, std::size_t n) {
  using In = ScalarSwitchIn;
  const Scalar sel = e.scalar(In::selector, n);
  // Below 0.5 picks a; 0.5 or more (and NaN) picks b.
  const auto picks_a = [](float v) { return v < 0.5f; };
  if (!sel.is_varying()) return picks_a(sel.first()) ? e.scalar(In::a, n) : e.scalar(In::b, n);
  std::vector<float> ss;
  const Lane ls = lane(sel, n, ss);
  bool any_a = false, any_b = false;
  for (std::size_t i = 0; i < n; ++i) (picks_a(ls[i]) ? any_a : any_b) = true;
  if (!any_b) return e.scalar(In::a, n);
  if (!any_a) return e.scalar(In::b, n);
  const Scalar a = e.scalar(In::a, n), b = e.scalar(In::b, n);
  std::vector<float> sa, sb;
  const Lane la = lane(a, n, sa), lb = lane(b, n, sb);
  std::vector<float> out = e.buffer(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = picks_a(ls[i]) ? la[i] : lb[i];
  return Scalar::varying(std::move(out));
}

// One declaration per arithmetic kind; they differ in names, ports and
// evaluation only.
constexpr KindInfo arithmetic(std::string_view name, std::string_view title, std::string_view description,
                              NodeSchema schema, NodeKind (*make)(),
                              Scalar (*evaluate)(NodeEval&, std::size_t, std::size_t)) {
  return KindInfo{.name = name,
                  .title = title,
                  .description = description,
                  .schema = schema,
                  .input_rates = kAllPoint,
                  .output_rate = OutputRate::Inputs,
                  .make = make,
                  .evaluation = {.scalar = evaluate}};
}

}  // namespace

constinit const KindInfo Add::kInfo =
    arithmetic(kName, "Add", "Sum of two values.", kBinarySchema, &starting_default<Add>, &eval_add);
constinit const KindInfo Subtract::kInfo =
    arithmetic(kName, "Subtract", "Difference of two values.", kBinarySchema, &starting_default<Subtract>,
               &eval_subtract);
constinit const KindInfo Multiply::kInfo = arithmetic(
    kName, "Multiply", "Product of two values.", kBinarySchema, &starting_default<Multiply>, &eval_multiply);
constinit const KindInfo Divide::kInfo = arithmetic(kName, "Divide", "Division with zero guard.",
                                                    kBinarySchema, &starting_default<Divide>, &eval_divide);
constinit const KindInfo Sin::kInfo =
    arithmetic(kName, "Sin", "Sine of input (in turns).", kUnarySchema, &starting_default<Sin>, &eval_sin);
constinit const KindInfo Cos::kInfo =
    arithmetic(kName, "Cos", "Cosine of input (in turns).", kUnarySchema, &starting_default<Cos>, &eval_cos);
constinit const KindInfo Abs::kInfo =
    arithmetic(kName, "Abs", "Absolute value.", kUnarySchema, &starting_default<Abs>, &eval_abs);
constinit const KindInfo Power::kInfo =
    arithmetic(kName, "Power", "Raise base to exponent.", tables(kPowerIn, kOutScalar, kPowerRows),
               &starting_default<Power>, &eval_power);
constinit const KindInfo Min::kInfo =
    arithmetic(kName, "Min", "Minimum of two values.", kBinarySchema, &starting_default<Min>, &eval_min);
constinit const KindInfo Max::kInfo =
    arithmetic(kName, "Max", "Maximum of two values.", kBinarySchema, &starting_default<Max>, &eval_max);
constinit const KindInfo Mod::kInfo =
    arithmetic(kName, "Mod", "Remainder after division.", kBinarySchema, &starting_default<Mod>, &eval_mod);
constinit const KindInfo Clamp::kInfo =
    arithmetic(kName, "Clamp", "Constrain value between min and max.",
               tables(kClampIn, kOutScalar, kClampRows), &starting_default<Clamp>, &eval_clamp);
constinit const KindInfo Mix::kInfo =
    arithmetic(kName, "Mix", "Linear blend: a + t·(b − a).", tables(kMixIn, kOutScalar, kMixRows),
               &starting_default<Mix>, &eval_mix);
constinit const KindInfo ScalarSwitch::kInfo =
    arithmetic(kName, "Scalar Switch", "Select A below 0.5, otherwise B.",
               tables(kScalarSwitchIn, kOutScalar, kScalarSwitchRows), &starting_default<ScalarSwitch>,
               &eval_scalar_switch);

constinit const KindInfo MultiplyAdd::kInfo{
    .name = kName,
    .title = "Multiply Add",
    .older_names = kMultiplyAddOlderNames,
    .description = "Multiply and add a scalar value.",
    .schema = tables(kMultiplyAddIn, kOutScalar, kMultiplyAddRows),
    .input_rates = kAllPoint,
    .output_rate = OutputRate::Inputs,
    .make = &starting_default<MultiplyAdd>,
    .evaluation = {.scalar = &eval_multiply_add},
};

}  // namespace quorvexia::engine::graph::kinds
