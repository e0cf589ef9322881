#pragma once
// The hired workers' models ("Prefab\Worker\AnimalKeeper", "Prefab\Worker\Gatherer"):
// a carrier with its hand and back points, contact zone, walking agent and
// stun icon.
namespace farm {
void RegisterWorkerLooks();
}
