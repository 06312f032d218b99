/*
 * Keeps one on flag and one error flag per warning kind, plus two flags for the whole run. The
 * constructor loads the catalogue's defaults, then take applies the arguments one at a time, so
 * their order matters. The queries combine these flags only when asked.
 */
#include "warnings/settings.h"

namespace solvane::warnings {

WarningSettings::WarningSettings() {
  for (const WarningInfo& info : kWarnings) on_[index(info.kind)] = info.onByDefault;
}

bool WarningSettings::anyEnabled() const {
  if (silenced_) return false;
  for (const bool on : on_) {
    if (on) return true;
  }
  return false;
}

std::optional<std::string> WarningSettings::take(std::string_view flag, bool& taken) {
  taken = true;
  if (flag == "-w") {
    // Nothing here resets this, so after -w a later -Wall fills on_ yet enabled still answers
    // false.
    silenced_ = true;
    return std::nullopt;
  }
  if (!flag.starts_with("-W")) {
    taken = false;
    return std::nullopt;
  }
  const std::string_view rest = flag.substr(2);
  if (rest == "all") {
    on_.fill(true);
    return std::nullopt;
  }
  if (rest == "error") {
    allErrors_ = true;
    return std::nullopt;
  }
  if (rest == "no-error") {
    allErrors_ = false;
    error_.fill(false);
    return std::nullopt;
  }
  bool on = true;
  bool error = false;
  std::string_view name = rest;
  // The longer no-error= must be tried before no-, or -Wno-error=NAME would look up error=NAME as
  // a warning.
  if (name.starts_with("error=")) {
    error = true;
    name.remove_prefix(6);
  } else if (name.starts_with("no-error=")) {
    error = true;
    on = false;
    name.remove_prefix(9);
  } else if (name.starts_with("no-")) {
    on = false;
    name.remove_prefix(3);
  }
  const std::optional<WarningKind> kind = findWarning(name);
  if (!kind) return "unknown warning '" + std::string(name) + "' in '" + std::string(flag) + "'";
  if (error) {
    // As in other compilers, -Werror=NAME also turns the warning on.
    error_[index(*kind)] = on;
    if (on) on_[index(*kind)] = true;
  } else {
    on_[index(*kind)] = on;
  }
  return std::nullopt;
}

}  // namespace solvane::warnings
