#include "engine/input/svg/path_data.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>

#include <fmt/format.h>

namespace quorvexia::engine::input::svg {

namespace {

using Kind = PathSegment::Kind;

bool is_command(char c) {
  switch (c) {
    case 'M':
    case 'm':
    case 'L':
    case 'l':
    case 'H':
    case 'h':
    case 'V':
    case 'v':
    case 'C':
    case 'c':
    case 'S':
    case 's':
    case 'Q':
    case 'q':
    case 'T':
    case 't':
    case 'A':
    case 'a':
    case 'Z':
    case 'z':
      return true;
    default:
      return false;
  }
}

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == ','; }

// Reads numbers and flags from path data, keeping the offset for messages.
class Scanner {
 public:
  explicit Scanner(std::string_view d) : d_(d) {}

  std::size_t offset() const { return i_; }
  bool at_end() {
    skip_space();
    return i_ >= d_.size();
  }
  void skip_space() {
    while (i_ < d_.size() && is_separator(d_[i_])) ++i_;
  }
  // The next non-separator character, or 0 at the end.
  char peek() {
    skip_space();
    return i_ < d_.size() ? d_[i_] : '\0';
  }
  void advance() { ++i_; }
  bool number_follows() {
    const char c = peek();
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
  }

  std::optional<float> number() {
    skip_space();
    // A number ends where a second '.' or a sign not after an exponent begins.
    std::size_t j = i_;
    if (j < d_.size() && (d_[j] == '+' || d_[j] == '-')) ++j;
    bool digits = false, dot = false;
    while (j < d_.size()) {
      const char c = d_[j];
      if (c >= '0' && c <= '9') {
        digits = true;
      } else if (c == '.' && !dot) {
        dot = true;
      } else {
        break;
      }
      ++j;
    }
    if (!digits) return std::nullopt;
    if (j < d_.size() && (d_[j] == 'e' || d_[j] == 'E')) {
      std::size_t k = j + 1;
      if (k < d_.size() && (d_[k] == '+' || d_[k] == '-')) ++k;
      if (k < d_.size() && d_[k] >= '0' && d_[k] <= '9') {
        while (k < d_.size() && d_[k] >= '0' && d_[k] <= '9') ++k;
        j = k;
      }
    }
    std::size_t from = i_;
    if (d_[from] == '+') ++from;  // from_chars takes no plus sign
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(d_.data() + from, d_.data() + j, v);
    if (ec == std::errc::invalid_argument || ptr != d_.data() + j) return std::nullopt;
    i_ = j;
    return static_cast<float>(v);
  }

  std::optional<bool> flag() {
    const char c = peek();
    if (c != '0' && c != '1') return std::nullopt;
    ++i_;
    return c == '1';
  }

  // Moves to the next command letter (or the end).
  void skip_to_command() {
    while (i_ < d_.size() && !is_command(d_[i_])) ++i_;
  }

 private:
  std::string_view d_;
  std::size_t i_ = 0;
};

struct Pen {
  Vec2 current;
  Vec2 start;
  Vec2 last_control;  // the previous curve's last control point
  char last = '\0';   // the previous command, upper case
};

}  // namespace

void append_arc(std::vector<PathSegment>& out, Vec2 from, float rx_in, float ry_in, float rotation_deg,
                bool large_arc, bool sweep, Vec2 to) {
  // A non-finite end, radius or angle (a number beyond the float range reads
  // as infinity) drops the arc, as the flattener drops other curves with
  // non-finite points; the arithmetic below would turn it into NaN.
  const auto finite = [](Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); };
  if (!finite(from) || !finite(to) || !std::isfinite(rx_in) || !std::isfinite(ry_in) ||
      !std::isfinite(rotation_deg))
    return;
  if (from == to) return;
  double rx = std::fabs(static_cast<double>(rx_in)), ry = std::fabs(static_cast<double>(ry_in));
  if (rx == 0.0 || ry == 0.0) {
    out.push_back({Kind::LineTo, {}, {}, to});
    return;
  }
  const double phi = static_cast<double>(rotation_deg) * std::numbers::pi / 180.0;
  const double cs = std::cos(phi), sn = std::sin(phi);
  const double hx = (static_cast<double>(from.x) - to.x) / 2.0,
               hy = (static_cast<double>(from.y) - to.y) / 2.0;
  const double x1 = cs * hx + sn * hy, y1 = -sn * hx + cs * hy;
  const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
  if (lambda > 1.0) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  double coef = den > 0.0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
  if (large_arc == sweep) coef = -coef;
  const double cxp = coef * rx * y1 / ry, cyp = -coef * ry * x1 / rx;
  const double cx = cs * cxp - sn * cyp + (static_cast<double>(from.x) + to.x) / 2.0;
  const double cy = sn * cxp + cs * cyp + (static_cast<double>(from.y) + to.y) / 2.0;
  const auto angle = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  const double theta = angle(1.0, 0.0, (x1 - cxp) / rx, (y1 - cyp) / ry);
  double delta = angle((x1 - cxp) / rx, (y1 - cyp) / ry, (-x1 - cxp) / rx, (-y1 - cyp) / ry);
  if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
  if (sweep && delta < 0) delta += 2 * std::numbers::pi;
  // At most a full turn: one to four quarter-turn pieces. Extreme finite
  // inputs can still overflow into NaN on the way; such an arc is dropped.
  const double quarter_turns = std::ceil(std::fabs(delta) / (std::numbers::pi / 2) - 1e-9);
  if (!std::isfinite(theta) || !std::isfinite(quarter_turns)) return;
  const int pieces = static_cast<int>(std::clamp(quarter_turns, 1.0, 4.0));
  const double step = delta / pieces;
  const double t = 4.0 / 3.0 * std::tan(step / 4.0);
  const auto map = [&](double ux, double uy) {
    const double x = rx * ux, y = ry * uy;
    return Vec2{static_cast<float>(cs * x - sn * y + cx), static_cast<float>(sn * x + cs * y + cy)};
  };
  for (int k = 0; k < pieces; ++k) {
    const double a0 = theta + step * k, a1 = a0 + step;
    const double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    PathSegment seg{Kind::CubicTo, map(c0 - t * s0, s0 + t * c0), map(c1 + t * s1, s1 - t * c1), map(c1, s1)};
    if (k == pieces - 1) seg.p = to;
    out.push_back(seg);
  }
}

void parse_path_data(std::string_view d, std::vector<PathSegment>& out, bool resume,
                     const std::function<void(const PathDataError&)>& on_error) {
  Scanner s(d);
  Pen pen;
  char command = '\0';
  bool first = true;
  while (!s.at_end()) {
    const char c = s.peek();
    const std::size_t segment_start = s.offset();
    if (is_command(c)) {
      command = c;
      s.advance();
    } else if (command == '\0' || command == 'Z' || command == 'z' || !s.number_follows()) {
      // Numbers must follow a command that takes them.
      command = '\0';
    }
    std::optional<std::string> error;
    const char upper = static_cast<char>(command & ~0x20);
    if (command == '\0') {
      error = fmt::format("unexpected character '{}'", c);
    } else if (first && upper != 'M') {
      error = "path data must start with a move-to";
    } else {
      const bool rel = command >= 'a';
      const Vec2 base = rel ? pen.current : Vec2{};
      auto num = [&] { return s.number(); };
      auto point = [&]() -> std::optional<Vec2> {
        auto x = num();
        if (!x) return std::nullopt;
        auto y = num();
        if (!y) return std::nullopt;
        return Vec2{*x, *y} + base;
      };
      const auto reflected = [&](char kinds) {
        return pen.last == kinds || (kinds == 'C' && pen.last == 'S') || (kinds == 'Q' && pen.last == 'T')
                   ? pen.current * 2.0f - pen.last_control
                   : pen.current;
      };
      switch (upper) {
        case 'M': {
          auto p = point();
          if (!p) break;
          out.push_back({Kind::MoveTo, {}, {}, *p});
          pen.current = pen.start = *p;
          // Further pairs after a move-to are line-tos.
          command = rel ? 'l' : 'L';
          pen.last = 'M';
          first = false;
          continue;
        }
        case 'L': {
          auto p = point();
          if (!p) break;
          out.push_back({Kind::LineTo, {}, {}, *p});
          pen.current = *p;
          pen.last = 'L';
          continue;
        }
        case 'H':
        case 'V': {
          auto v = num();
          if (!v) break;
          Vec2 p = pen.current;
          (upper == 'H' ? p.x : p.y) = *v + (rel ? (upper == 'H' ? pen.current.x : pen.current.y) : 0.0f);
          out.push_back({Kind::LineTo, {}, {}, p});
          pen.current = p;
          pen.last = 'L';
          continue;
        }
        case 'C':
        case 'S': {
          std::optional<Vec2> c1;
          if (upper == 'C') {
            c1 = point();
            if (!c1) break;
          } else {
            c1 = reflected('C');
          }
          auto c2 = point();
          if (!c2) break;
          auto p = point();
          if (!p) break;
          out.push_back({Kind::CubicTo, *c1, *c2, *p});
          pen.current = *p;
          pen.last_control = *c2;
          pen.last = upper;
          continue;
        }
        case 'Q':
        case 'T': {
          std::optional<Vec2> c1;
          if (upper == 'Q') {
            c1 = point();
            if (!c1) break;
          } else {
            c1 = reflected('Q');
          }
          auto p = point();
          if (!p) break;
          out.push_back({Kind::QuadTo, *c1, {}, *p});
          pen.current = *p;
          pen.last_control = *c1;
          pen.last = upper;
          continue;
        }
        case 'A': {
          auto rx = num();
          if (!rx) break;
          auto ry = num();
          if (!ry) break;
          auto rot = num();
          if (!rot) break;
          auto large = s.flag();
          if (!large) break;
          auto sweep = s.flag();
          if (!sweep) break;
          auto p = point();
          if (!p) break;
          append_arc(out, pen.current, *rx, *ry, *rot, *large, *sweep, *p);
          pen.current = *p;
          pen.last = 'A';
          continue;
        }
        case 'Z': {
          out.push_back({Kind::Close, {}, {}, pen.start});
          pen.current = pen.start;
          pen.last = 'Z';
          continue;
        }
        default:
          break;
      }
      error = fmt::format("malformed '{}' segment", command);
    }
    if (on_error)
      on_error(PathDataError{segment_start, fmt::format("{} at offset {}", *error, segment_start)});
    if (!resume) return;
    if (s.offset() == segment_start) s.advance();
    s.skip_to_command();
    command = '\0';
  }
}

}  // namespace quorvexia::engine::input::svg
