// Lenient lists: a JSON array read element by element, where an element that
// cannot be read is dropped with a warning instead of failing the list (a
// clip's routings, the parameters of a macro link). Include only from the
// .cpp files that read such a list.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/json/reader.hpp"

namespace quorvexia::engine::json {

namespace detail {
// Logs the drop of element `index` of the list at `r`'s position under
// `logger_name`: "Dropped unrecoverable project data while loading:
// routings[1]: missing field `amount`" (nothing is built when warnings are
// off).
void warn_dropped(std::string_view logger_name, const Reader& r, std::size_t index, const Error& error);
}  // namespace detail

// Reads `v` as a list of T into `out`, keeping the elements that read, in
// their order. The value itself must be an array ("invalid type: ...,
// expected a sequence" otherwise, which fails the read). Each element is read
// on its own from the same kind of source; keys it does not know are not
// reported (an element is taken whole or dropped), and a failing element is
// dropped with a warning naming its place and the error.
template <class T, class A>
Status read_lenient(Reader& r, Node v, std::vector<T, A>& out, std::string_view logger_name) {
  QV_JSON_TRY(expect_sequence(r, v));
  const Node::Items items = v.items();
  out.clear();
  out.reserve(items.size());
  std::size_t i = 0;
  for (Node element_value : items) {
    Reader element(r.source());
    T item{};
    if (auto status = read_json(element, element_value, item); !status) {
      detail::warn_dropped(logger_name, r, i++, status.error());
      continue;
    }
    ++i;
    out.push_back(std::move(item));
  }
  return {};
}

}  // namespace quorvexia::engine::json
