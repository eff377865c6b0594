// Reading records straight from JSON text: the text is parsed once into the
// parser's tape, and records read their values from it through nodes, so no
// tree is built and no key or string is copied until a record keeps it.
#include <simdjson.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/json/record.hpp"

namespace quorvexia::engine::json {

namespace {

// One parser per thread, its buffers reused from text to text. A read that
// starts while another is still reading on this thread (a record that reads
// JSON text inside its own reading) gets a parser of its own.
struct TextParser {
  simdjson::dom::parser parser;
  bool busy = false;
};

// Buffers kept for the next text up to this size; a larger text's are freed
// once it is read, so one big file does not pin its memory to the thread.
constexpr std::size_t kKeptCapacity = std::size_t{8} << 20;

class Claim {
 public:
  Claim() {
    thread_local TextParser shared;
    if (!shared.busy) {
      parser_ = &shared;
    } else {
      own_ = std::make_unique<TextParser>();
      parser_ = own_.get();
    }
    parser_->busy = true;
  }
  ~Claim() {
    parser_->busy = false;
    if (!own_ && parser_->parser.capacity() > kKeptCapacity) parser_->parser = simdjson::dom::parser{};
  }
  Claim(const Claim&) = delete;
  Claim& operator=(const Claim&) = delete;
  simdjson::dom::parser& parser() { return parser_->parser; }

 private:
  TextParser* parser_ = nullptr;
  std::unique_ptr<TextParser> own_;
};

// Reads from the parsed text. Unknown keys are held back until the read
// succeeds: a failed read is done again from a tree (see read_text), which
// reports them itself.
bool read_parsed(std::string_view text, ReadRootFn read, void* context, const UnknownKeyFn& on_unknown) {
  // Empty text is never a document; a view of nothing may also carry a null
  // pointer, which the fast parser must not be handed.
  if (text.empty()) return false;
  Claim claim;
  simdjson::dom::parser& parser = claim.parser();
  // The nesting limit of parse(): deeper text is refused, not read.
  if (parser.capacity() < text.size() || parser.max_depth() != kMaxDepth) {
    if (parser.allocate(std::max<std::size_t>(text.size(), 4096), kMaxDepth) != simdjson::SUCCESS)
      return false;
  }
  simdjson::dom::element root;
  if (parser.parse(text.data(), text.size(), true).get(root) != simdjson::SUCCESS) return false;
  const simdjson::dom::document& parsed = parser.doc;
  const detail::Document doc{parsed.tape.get(), parsed.string_buf.get()};
  std::vector<std::pair<std::string, std::string>> held;
  UnknownKeyFn hold;
  if (on_unknown)
    hold = [&held](std::string_view parent, std::string_view key) { held.emplace_back(parent, key); };
  Reader r(Source::Text, std::move(hold));
  if (!read(context, r, Node(&doc, doc.tape + 1))) return false;
  for (const auto& [parent, key] : held) on_unknown(parent, key);
  return true;
}

}  // namespace

Status read_text(std::string_view text, ReadRootFn read, void* context, const UnknownKeyFn& on_unknown) {
  if (read_parsed(text, read, context, on_unknown)) return {};
  // Text the fast parser refuses, or a read that failed: parse() gives the
  // exact error text and position, keeps integers beyond 64 bits, and the
  // tree it builds carries the offsets that locate a record's error.
  auto parsed = parse(text);
  if (!parsed) return std::unexpected(Error{parsed.error().message, ".", Value::npos});
  Reader r(Source::Text, on_unknown);
  return read(context, r, Node(*parsed));
}

}  // namespace quorvexia::engine::json
