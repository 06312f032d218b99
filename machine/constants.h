// The texts of a program's constants, found by index in storage that the
// program keeps alive: a module's constants stay in the module's bytes, so a
// program costs no heap text per constant, whatever count its file claims.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace solvane::machine {

class Constants {
 public:
  using Find = std::function<std::string_view(std::size_t)>;

  Constants() = default;
  // Texts held here, as a compiled source's few constants are.
  Constants(std::vector<std::string> texts);
  // `count` texts that `find` gives from storage that `keep` holds alive.
  Constants(std::size_t count, Find find, std::shared_ptr<const void> keep)
      : count_(count), find_(std::move(find)), keep_(std::move(keep)) {}

  std::size_t size() const { return count_; }
  // The text of constant `index`, below size().
  std::string_view operator[](std::size_t index) const { return find_(index); }

 private:
  std::size_t count_ = 0;
  Find find_;
  std::shared_ptr<const void> keep_;
};

}  // namespace solvane::machine
