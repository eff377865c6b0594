#include "engine/json/value.hpp"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace quorvexia::engine::json {

namespace od = simdjson::ondemand;

const Value* Value::find(std::string_view key) const {
  const Object* obj = object();
  if (!obj) return nullptr;
  for (auto it = obj->rbegin(); it != obj->rend(); ++it)
    if (it->key == key) return &it->value;
  return nullptr;
}

TextPosition position_of(std::string_view text, std::size_t offset) {
  TextPosition pos;
  const std::size_t end = std::min(offset, text.size());
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++pos.line;
      line_start = i + 1;
    }
  }
  pos.column = end - line_start + 1;
  return pos;
}

namespace {

struct Failure {
  std::string message;
  const char* at;
};

class Converter {
 public:
  explicit Converter(const char* base) : base_(base) {}

  std::uint32_t offset_of(const char* p) const {
    if (!p || p < base_) return Value::npos;
    return static_cast<std::uint32_t>(p - base_);
  }

  template <class V>
  bool number(V& src, Value& out) {
    od::number_type type{};
    const bool typed = src.get_number_type().get(type) == simdjson::SUCCESS;
    switch (typed ? type : od::number_type{}) {
      case od::number_type::signed_integer: {
        std::int64_t i = 0;
        if (src.get_int64().get(i) != simdjson::SUCCESS) break;  // beyond 64 bits
        out.data = i < 0 ? Value::Data(i) : Value::Data(static_cast<std::uint64_t>(i));
        return true;
      }
      case od::number_type::unsigned_integer: {
        std::uint64_t u = 0;
        if (src.get_uint64().get(u) != simdjson::SUCCESS) break;  // beyond 64 bits
        out.data = u;
        return true;
      }
      case od::number_type::floating_point_number: {
        double d = 0;
        if (src.get_double().get(d) != simdjson::SUCCESS) return fail_token(src, "invalid number");
        out.data = d;
        return true;
      }
      default:
        break;
    }
    // Integers beyond 64 bits read as the nearest floating point number
    // (reading it also moves the parser past the token).
    double d = 0;
    if (src.get_double().get(d) != simdjson::SUCCESS) return fail_token(src, "invalid number");
    out.data = d;
    out.big_integer = true;
    return true;
  }

  static std::string_view token_of(od::value& v) { return v.raw_json_token(); }
  static std::string_view token_of(od::document& d) {
    std::string_view tok;
    if (d.raw_json_token().get(tok) != simdjson::SUCCESS) return {};
    return tok;
  }

  template <class V>
  bool fail_token(V& src, std::string msg) {
    failure_ = Failure{std::move(msg), token_of(src).data()};
    return false;
  }

  bool fail(simdjson::error_code code, const char* at) {
    failure_ = Failure{describe_error(code), at};
    return false;
  }

  static std::string describe_error(simdjson::error_code code) {
    switch (code) {
      case simdjson::EMPTY:
        return "EOF while parsing a value";
      case simdjson::DEPTH_ERROR:
        return "recursion limit exceeded";
      case simdjson::UTF8_ERROR:
        return "invalid unicode code point";
      case simdjson::UNCLOSED_STRING:
        return "EOF while parsing a string";
      case simdjson::NUMBER_ERROR:
        return "invalid number";
      case simdjson::STRING_ERROR:
        return "invalid escape";
      case simdjson::T_ATOM_ERROR:
      case simdjson::F_ATOM_ERROR:
      case simdjson::N_ATOM_ERROR:
        return "expected ident";
      case simdjson::TRAILING_CONTENT:
        return "trailing characters";
      default:
        return std::string("invalid JSON: ") + simdjson::error_message(code);
    }
  }

  // Converts one value. `depth` counts enclosing arrays and objects.
  template <class V>
  bool convert(V& src, Value& out, std::size_t depth) {
    const std::string_view tok = token_of(src);
    out.offset = offset_of(tok.data());
    od::json_type type;
    if (auto err = src.type().get(type); err != simdjson::SUCCESS) return fail(err, tok.data());
    switch (type) {
      case od::json_type::object: {
        if (depth >= kMaxDepth) return fail(simdjson::DEPTH_ERROR, tok.data());
        od::object obj;
        if (auto err = src.get_object().get(obj); err != simdjson::SUCCESS) return fail(err, tok.data());
        Object members;
        for (auto field_result : obj) {
          od::field field;
          if (auto err = std::move(field_result).get(field); err != simdjson::SUCCESS)
            return fail(err, nullptr);
          std::string_view key;
          if (auto err = field.unescaped_key().get(key); err != simdjson::SUCCESS) return fail(err, nullptr);
          Member m;
          m.key.assign(key);
          od::value child = field.value();
          if (!convert(child, m.value, depth + 1)) return false;
          members.push_back(std::move(m));
        }
        out.data = std::move(members);
        return true;
      }
      case od::json_type::array: {
        if (depth >= kMaxDepth) return fail(simdjson::DEPTH_ERROR, tok.data());
        od::array arr;
        if (auto err = src.get_array().get(arr); err != simdjson::SUCCESS) return fail(err, tok.data());
        Array items;
        for (auto item_result : arr) {
          od::value item;
          if (auto err = std::move(item_result).get(item); err != simdjson::SUCCESS)
            return fail(err, nullptr);
          Value v;
          if (!convert(item, v, depth + 1)) return false;
          items.push_back(std::move(v));
        }
        out.data = std::move(items);
        return true;
      }
      case od::json_type::number:
        return number(src, out);
      case od::json_type::string: {
        std::string_view s;
        if (auto err = src.get_string().get(s); err != simdjson::SUCCESS) return fail(err, tok.data());
        out.data = std::string(s);
        return true;
      }
      case od::json_type::boolean: {
        bool b = false;
        if (auto err = src.get_bool().get(b); err != simdjson::SUCCESS) return fail(err, tok.data());
        out.data = b;
        return true;
      }
      case od::json_type::null: {
        bool is_null = false;
        if (auto err = src.is_null().get(is_null); err != simdjson::SUCCESS || !is_null)
          return fail(simdjson::N_ATOM_ERROR, tok.data());
        out.data = Null{};
        return true;
      }
    }
    return fail(simdjson::TAPE_ERROR, tok.data());
  }

  const Failure& failure() const { return failure_; }

 private:
  const char* base_;
  Failure failure_;
};

}  // namespace

std::expected<Value, ParseError> parse(std::string_view text) {
  simdjson::padded_string padded(text);
  // One parser per thread: its buffers are reused from call to call.
  thread_local od::parser parser;
  Converter conv(padded.data());
  auto make_error = [&](std::string message, const char* at) {
    std::size_t offset = text.size();
    if (at && at >= padded.data() && at <= padded.data() + text.size())
      offset = static_cast<std::size_t>(at - padded.data());
    const TextPosition pos = position_of(text, offset);
    ParseError e;
    e.line = pos.line;
    e.column = text.empty() ? 0 : pos.column;
    e.message =
        std::move(message) + " at line " + std::to_string(e.line) + " column " + std::to_string(e.column);
    return std::unexpected(std::move(e));
  };
  od::document doc;
  if (auto err = parser.iterate(padded).get(doc); err != simdjson::SUCCESS)
    return make_error(Converter::describe_error(err), nullptr);
  // Whitespace-only or empty input.
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
    return make_error("EOF while parsing a value", padded.data() + text.size());
  Value out;
  bool ok = false;
  od::json_type root_type;
  if (auto err = doc.type().get(root_type); err != simdjson::SUCCESS) {
    const char* at = nullptr;
    if (doc.current_location().get(at) != simdjson::SUCCESS) at = nullptr;
    return make_error(Converter::describe_error(err), at);
  }
  if (root_type == od::json_type::object || root_type == od::json_type::array) {
    od::value root;
    if (auto err = doc.get_value().get(root); err != simdjson::SUCCESS)
      return make_error(Converter::describe_error(err), nullptr);
    ok = conv.convert(root, out, 0);
  } else {
    ok = conv.convert(doc, out, 0);
  }
  if (!ok) return make_error(conv.failure().message, conv.failure().at);
  const char* rest = nullptr;
  if (doc.current_location().get(rest) != simdjson::OUT_OF_BOUNDS)
    return make_error("trailing characters", rest);
  return out;
}

void normalize_members(Object& obj) {
  // Stable sort keeps document order among equal keys, so the last one wins.
  std::stable_sort(obj.begin(), obj.end(), [](const Member& a, const Member& b) { return a.key < b.key; });
  Object deduped;
  deduped.reserve(obj.size());
  for (auto& m : obj) {
    if (!deduped.empty() && deduped.back().key == m.key)
      deduped.back().value = std::move(m.value);
    else
      deduped.push_back(std::move(m));
  }
  obj = std::move(deduped);
}

Value to_tree(Value v) {
  if (Object* obj = v.object()) {
    normalize_members(*obj);
    for (auto& m : *obj) m.value = to_tree(std::move(m.value));
  } else if (Array* arr = v.array()) {
    for (auto& item : *arr) item = to_tree(std::move(item));
  }
  return v;
}

}  // namespace quorvexia::engine::json
