#pragma once
// The worker centres' prefabs ("KeeperCenter", "GathererCenter") and the
// workers' models they hire.
namespace farm {
void RegisterWorkerCenterPrefabs();
}
