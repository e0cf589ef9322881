#pragma once
// A late-game farm for measuring: every building of the three stages open,
// the pens full of animals, two workers in every worker centre and the
// factories' stores stocked up to their largest capacity (their customers
// queue as soon as the farm loads). It is played into being through the
// game's own operations and saved by its own record code, so it loads like
// any player's farm.
#include <string>

namespace farm {

struct LateFarmCounts {
  int stagesOpen = 0;
  int animals = 0;
  int workers = 0;
  int goods = 0;  // stocked in the factories' stores
};

// Builds the farm into dataDir (an empty folder, or one to overwrite) with
// the shipped tables and scene. Runs a game of its own: call it with no other
// game running. False with the reason in *error.
bool MakeLateFarm(const std::string& dataDir, std::string* error, LateFarmCounts* counts = nullptr);

// The open store holds a farm MakeLateFarm made. It opens on the follow view
// with no opening shot, so that its screenshots line up from run to run.
bool IsLateFarmRecord();

}  // namespace farm
