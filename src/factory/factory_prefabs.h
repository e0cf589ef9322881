#pragma once
// The factory buildings' prefabs: "Factory" (a store with walking customers)
// and "DeliveryFactory" (a car store with its truck). Each has its material
// storage (bays come from the scene file) and its counter in front.
namespace farm {
void RegisterFactoryPrefabs();
}
