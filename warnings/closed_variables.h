// The function of each variable of a function that has ended. Only a qualified
// name such as "g@x" still reaches such a variable, so the finder asks rarely
// but is told of every variable of a source: the variables are appended as
// their functions end, and sorted only when one is asked for. The sorted runs
// are merged as in a binary counter, each run at least twice the size of the
// one after it, so that a source that asks after every function still costs
// n log n in all, and one that never asks costs an append per variable.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <vector>

namespace solvane {
struct Definition;
}

namespace solvane::warnings {

class ClosedVariables {
 public:
  static constexpr int kNone = -1;

  void add(const Definition* variable, int function) { recent_.push_back({variable, function}); }

  // The function of `variable`, or kNone. Of a variable added twice, the later
  // function is found.
  int find(const Definition* variable) {
    if (!recent_.empty()) sortRecent();
    for (auto run = runs_.rbegin(); run != runs_.rend(); ++run) {
      const auto found = std::lower_bound(run->begin(), run->end(), variable, byVariable);
      if (found != run->end() && found->variable == variable) return found->function;
    }
    return kNone;
  }

 private:
  struct Entry {
    const Definition* variable;
    int function;
  };

  static bool byVariable(const Entry& entry, const Definition* variable) {
    return std::less<const Definition*>()(entry.variable, variable);
  }
  static bool ordered(const Entry& a, const Entry& b) {
    return std::less<const Definition*>()(a.variable, b.variable);
  }

  // The newest entry of a variable stands in the newest run; within a run, a
  // stable sort and merge keep the newer after the older, and the search finds
  // the first, so a run keeps only the newest of each variable.
  void sortRecent() {
    std::stable_sort(recent_.begin(), recent_.end(), ordered);
    runs_.push_back(newest(std::vector<Entry>(recent_.begin(), recent_.end())));
    recent_.clear();
    while (runs_.size() >= 2 && runs_[runs_.size() - 2].size() < 2 * runs_.back().size()) {
      std::vector<Entry> newer = std::move(runs_.back());
      runs_.pop_back();
      std::vector<Entry> merged;
      merged.reserve(runs_.back().size() + newer.size());
      std::merge(runs_.back().begin(), runs_.back().end(), newer.begin(), newer.end(),
                 std::back_inserter(merged), ordered);
      runs_.back() = newest(std::move(merged));
    }
  }

  // A sorted run with the last entry of each variable only.
  static std::vector<Entry> newest(std::vector<Entry> run) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < run.size(); ++i) {
      if (i + 1 < run.size() && run[i + 1].variable == run[i].variable) continue;
      run[kept++] = run[i];
    }
    run.resize(kept);
    return run;
  }

  std::deque<Entry> recent_;              // in blocks, as it holds every variable until asked
  std::vector<std::vector<Entry>> runs_;  // sorted, oldest first
};

}  // namespace solvane::warnings
