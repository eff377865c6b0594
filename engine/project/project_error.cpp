// Display texts of project errors.
#include "engine/project/project_error.hpp"

#include <fmt/format.h>

namespace quorvexia::engine::project {

std::string ProjectError::to_string() const {
  struct Text {
    std::string operator()(const Io& e) const { return "IO error: " + e.text; }
    std::string operator()(const Parse& e) const { return "Failed to parse project: " + e.text; }
    std::string operator()(const EmptyFile& e) const {
      if (!e.path)
        return "The project file is empty. It may not have been saved correctly; restore it from a backup.";
      return fmt::format(
          "The project file \"{}\" is empty. It may not have been saved correctly; restore it from a backup.",
          *e.path);
    }
    std::string operator()(const TooNew& e) const {
      return fmt::format(
          "This project file requires a newer version of Quorvexia (file version {}, this app supports up to "
          "{}). Please update Quorvexia to open it.",
          e.version, e.supported);
    }
    std::string operator()(const NoMigration& e) const {
      return fmt::format("No migration available from project version {} to {}.", e.from,
                         kCurrentProjectVersion);
    }
  };
  return std::visit(Text{}, value);
}

}  // namespace quorvexia::engine::project
