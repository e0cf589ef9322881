#pragma once
// What the engine learns about this game before anything else runs: its name
// (program, window title, data folder), version and source-tree assets, its
// pictures in the sprite library and the names of its collision layers.

namespace farm {

// Safe to call any number of times (every test world does).
void RegisterGameIdentity();

}  // namespace farm
