#include "engine/json/lenient.hpp"

#include "engine/util/log.hpp"

namespace quorvexia::engine::json::detail {

void warn_dropped(std::string_view logger_name, const Reader& r, std::size_t index, const Error& error) {
  const log::Logger& logger = log::get(logger_name);
  if (!logger.enabled(log::Level::Warn)) return;
  // Where the dropped element sat: the list's path, its index, and the path
  // of the failing value inside the element.
  std::string where = r.parent_path() + "[" + std::to_string(index) + "]";
  if (error.path != ".") {
    if (error.path.front() != '[') where += '.';
    where += error.path;
  }
  logger.warn("Dropped unrecoverable project data while loading: {}: {}", where, error.message);
}

}  // namespace quorvexia::engine::json::detail
