#pragma once
// The daily-mission board's prefab, "MissionBoard". Until the missions exist
// it is a facility with the board's look.
namespace farm {
void RegisterMissionBoardPrefab();
}
