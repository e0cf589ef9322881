#pragma once
// The worker centres' prefabs: "KeeperCenter" and "GathererCenter". Until the
// centres' own parts exist they are facilities with the centres' look.
namespace farm {
void RegisterWorkerCenterPrefabs();
}
