#pragma once
// The game's collision layers. The engine keeps the slots by number; these
// names go into its table at start-up (RegisterGameIdentity).

namespace farm {

inline constexpr int kLayerFloor = 6;
inline constexpr int kLayerWall = 7;
inline constexpr int kLayerPlayer = 8;

struct GameLayer {
  int slot;
  const char* name;
};
inline constexpr GameLayer kGameLayers[] = {{kLayerFloor, "Floor"}, {kLayerWall, "Wall"}, {kLayerPlayer, "Player"}};

}  // namespace farm
