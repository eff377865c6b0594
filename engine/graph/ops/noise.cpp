#include "engine/graph/ops/noise.hpp"

#include <bit>
#include <cmath>
#include <numbers>

#include "engine/graph/ops/random.hpp"
#include "engine/graph/ops/vector_math.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::graph {
namespace {

constexpr std::array<std::uint8_t, 256> kPermutation = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,
    69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,
    94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136,
    171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122,
    60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161,
    1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,
    164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126,
    255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213,
    119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253,
    19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193,
    238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,
    222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

constexpr std::array<std::uint8_t, 512> make_perm() {
  std::array<std::uint8_t, 512> p{};
  for (std::size_t i = 0; i < 512; ++i) p[i] = kPermutation[i & 255u];
  return p;
}

inline float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
inline float lerp(float t, float a, float b) { return a + t * (b - a); }

constexpr std::array<std::array<float, 3>, 12> kGradients = {{{1, 1, 0},
                                                              {-1, 1, 0},
                                                              {1, -1, 0},
                                                              {-1, -1, 0},
                                                              {1, 0, 1},
                                                              {-1, 0, 1},
                                                              {1, 0, -1},
                                                              {-1, 0, -1},
                                                              {0, 1, 1},
                                                              {0, -1, 1},
                                                              {0, 1, -1},
                                                              {0, -1, -1}}};

// The gradient of each hash, looked up once per corner instead of through
// the permutation and the remainder by twelve; one table per axis, as the
// vector units gather single values only.
constexpr std::array<float, 512> make_corner_gradients(std::size_t axis) {
  std::array<float, 512> g{};
  for (std::size_t h = 0; h < 512; ++h) g[h] = kGradients[kPermutation[h & 255u] % 12u][axis];
  return g;
}
constexpr std::array<float, 512> kCornerGradientX = make_corner_gradients(0);
constexpr std::array<float, 512> kCornerGradientY = make_corner_gradients(1);
constexpr std::array<float, 512> kCornerGradientZ = make_corner_gradients(2);

// The permutation twice over in 32-bit entries, for the same reason.
constexpr std::array<std::int32_t, 512> make_perm32() {
  std::array<std::int32_t, 512> p{};
  for (std::size_t i = 0; i < 512; ++i) p[i] = kPermutation[i & 255u];
  return p;
}
constexpr std::array<std::int32_t, 512> kPerm32 = make_perm32();

inline float corner(std::int32_t h, float x, float y, float z) {
  return kCornerGradientX[h] * x + kCornerGradientY[h] * y + kCornerGradientZ[h] * z;
}

// Lattice cell of a coordinate, taken modulo 256, of the coordinate
// converted to 32 bits with saturation (NaN gives 0), without a branch.
inline std::int32_t cell(float floored) {
  constexpr float kLimit = 2147483648.0f;  // 2^31
  const bool in_range = std::fabs(floored) < kLimit;
  const std::int32_t truncated = static_cast<std::int32_t>(select_bits(in_range, floored, 0.0f));
  // The largest 32-bit integer is 255 modulo 256, the smallest 0; chosen
  // by mask, as the compiler does not vectorise a conditional here.
  const std::int32_t saturated = static_cast<std::int32_t>(floored > 0.0f) * 255;
  const std::int32_t mask = -static_cast<std::int32_t>(in_range);
  return ((truncated & mask) | (saturated & ~mask)) & 255;
}

constexpr double kZWrap = 1'000'000.0;

}  // namespace

const std::array<std::uint8_t, 512> PERM = make_perm();

const std::array<std::array<float, 3>, 12> GRAD = kGradients;

NoiseOffsets seed_offset_3d(std::uint32_t s) {
  constexpr float scale = 2.3283064365386963e-10f;  // 2^-32
  return NoiseOffsets{static_cast<float>(hash32(s)) * scale * 1000.0f,
                      static_cast<float>(hash32(s + 1u)) * scale * 1000.0f,
                      static_cast<float>(hash32(s + 2u)) * scale * 1000.0f};
}

namespace {

// The third axis of a lattice lookup: the same for every point of a frame.
struct ZCell {
  std::int32_t z = 0;
  float fz = 0.0f;
  float w = 0.0f;
};

ZCell z_cell(float z) {
  const float flz = std::floor(z);
  const float fz = z - flz;
  return ZCell{cell(flz), fz, fade(fz)};
}

[[gnu::always_inline]] inline float perlin_at(float x, float y, const ZCell& zc) {
  const float flx = floor_exact(x);
  const float fly = floor_exact(y);
  const std::int32_t X = cell(flx);
  const std::int32_t Y = cell(fly);
  const std::int32_t Z = zc.z;
  const float fx = x - flx;
  const float fy = y - fly;
  const float fz = zc.fz;
  const float u = fade(fx);
  const float v = fade(fy);
  const float w = zc.w;
  const std::int32_t A = kPerm32[X] + Y;
  const std::int32_t AA = kPerm32[A] + Z;
  const std::int32_t AB = kPerm32[A + 1] + Z;
  const std::int32_t B = kPerm32[X + 1] + Y;
  const std::int32_t BA = kPerm32[B] + Z;
  const std::int32_t BB = kPerm32[B + 1] + Z;

  const float x00 = lerp(u, corner(AA, fx, fy, fz), corner(BA, fx - 1.0f, fy, fz));
  const float x10 = lerp(u, corner(AB, fx, fy - 1.0f, fz), corner(BB, fx - 1.0f, fy - 1.0f, fz));
  const float x01 = lerp(u, corner(AA + 1, fx, fy, fz - 1.0f), corner(BA + 1, fx - 1.0f, fy, fz - 1.0f));
  const float x11 =
      lerp(u, corner(AB + 1, fx, fy - 1.0f, fz - 1.0f), corner(BB + 1, fx - 1.0f, fy - 1.0f, fz - 1.0f));
  return lerp(w, lerp(v, x00, x10), lerp(v, x01, x11));
}

// Cosine and sine of the sampling circle's angle at each point. They depend
// only on the point count and the position override, so a table is kept per
// thread and recomputed only when those change.
class CircleTable {
 public:
  void prepare(std::size_t n, std::optional<float> point_position) {
    const std::uint64_t key =
        point_position ? std::uint64_t{std::bit_cast<std::uint32_t>(*point_position)} : 1ULL << 32;
    if (n == n_ && key == key_ && cos_.size() == n) return;
    constexpr float two_pi = 2.0f * std::numbers::pi_v<float>;
    n_ = n;
    key_ = key;
    cos_.resize(n);
    sin_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      const float angle = two_pi * point_position_at(i, n, point_position);
      cos_[i] = std::cos(angle);
      sin_[i] = std::sin(angle);
    }
  }
  const float* cos() const { return cos_.data(); }
  const float* sin() const { return sin_.data(); }

 private:
  std::size_t n_ = 0;
  std::uint64_t key_ = 0;
  std::vector<float> cos_, sin_;
};

}  // namespace

float perlin3d(float x, float y, float z) { return perlin_at(x, y, z_cell(z)); }

float noise_shape(float v) { return 50.0f * v * v * v; }

std::uint32_t noise_seed(float seed_input, std::uint32_t laser_index, bool sync_across_lasers) {
  std::uint32_t s = saturating_cast<std::uint32_t>(seed_input);
  if (!sync_across_lasers) s += laser_index;
  return s;
}

void advance_noise(NoiseState& state, double time_seconds, float time_scale, float shaped_speed) {
  double dt = time_seconds - state.last_time;
  if (!(dt > 0.0)) dt = 0.0;
  state.last_time = time_seconds;
  double z =
      std::fmod(state.z + dt * static_cast<double>(time_scale) * static_cast<double>(shaped_speed), kZWrap);
  if (z < 0.0) z += kZWrap;
  if (!(z < kZWrap)) z = 0.0;  // also a non-finite distance starts over
  state.z = z;
}

float noise_z_coordinate(double z, float seed_offset_z) {
  return static_cast<float>(std::fmod(z + static_cast<double>(seed_offset_z), 256.0));
}

std::optional<float> eval_noise(const NoiseInputs& in, std::size_t n, bool sync_across_lasers,
                                const NoiseContext& ctx, NoiseState& state, std::vector<float>& out) {
  const float speed = noise_shape(in.speed);
  const std::uint32_t seed = noise_seed(in.seed, ctx.laser_index, sync_across_lasers);
  advance_noise(state, ctx.time_seconds, ctx.time_scale, speed);
  const NoiseOffsets off = seed_offset_3d(seed);
  const float zz = noise_z_coordinate(state.z, off.z);

  if (in.detail.is_uniform() && noise_shape(in.detail.first()) == 0.0f) {
    const float v = perlin3d(off.x, off.y, zz);
    if (in.level.is_uniform()) return v * in.level.first();
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = v * in.level.at(i);
    return std::nullopt;
  }
  thread_local CircleTable circle;
  circle.prepare(n, ctx.point_position);
  const float* cosines = circle.cos();
  const float* sines = circle.sin();
  const ZCell zc = z_cell(zz);
  out.resize(n);
  if (in.detail.is_uniform() && in.level.is_uniform()) {
    const float detail = noise_shape(in.detail.first());
    const float level = in.level.first();
    float* values = out.data();
#pragma omp simd
    for (std::size_t i = 0; i < n; ++i) {
      values[i] = perlin_at(cosines[i] * detail + off.x, sines[i] * detail + off.y, zc) * level;
    }
    return std::nullopt;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const float detail = noise_shape(in.detail.at(i));
    out[i] = perlin_at(cosines[i] * detail + off.x, sines[i] * detail + off.y, zc) * in.level.at(i);
  }
  return std::nullopt;
}

}  // namespace quorvexia::engine::graph
