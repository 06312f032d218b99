/*
 * Lets a table own its texts behind the same lookup as outside storage.
 */
#include "machine/constants.h"

namespace solvane::machine {

Constants::Constants(std::vector<std::string> texts) {
  auto held = std::make_shared<const std::vector<std::string>>(std::move(texts));
  count_ = held->size();
  // The pointer outlives moves and copies because keep_ shares the vector.
  find_ = [texts = held.get()](std::size_t index) { return std::string_view((*texts)[index]); };
  keep_ = std::move(held);
}

}  // namespace solvane::machine
