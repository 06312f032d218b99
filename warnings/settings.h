// Which warnings a run reports and which of them fail it, as the flags -WNAME,
// -Wno-NAME, -Wall, -Werror, -Werror=NAME, -Wno-error=NAME and -w set them,
// each flag over the ones before it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "warnings/catalogue.h"

namespace solvane::warnings {

class WarningSettings {
 public:
  WarningSettings();

  // Takes one flag; what is wrong with it, or nothing. False in `taken` when
  // the argument is no warning flag at all.
  std::optional<std::string> take(std::string_view flag, bool& taken);

  bool enabled(WarningKind kind) const { return !silenced_ && on_[index(kind)]; }
  bool isError(WarningKind kind) const {
    return enabled(kind) && (allErrors_ || error_[index(kind)]);
  }
  // Whether any warning is on, so that a run without one need not look.
  bool anyEnabled() const;

 private:
  static std::size_t index(WarningKind kind) { return static_cast<std::size_t>(kind); }

  std::array<bool, kWarnings.size()> on_{};
  std::array<bool, kWarnings.size()> error_{};
  bool allErrors_ = false;
  bool silenced_ = false;
};

}  // namespace solvane::warnings
