#pragma once
// The bays of a factory's material storage: a pallet for each bay in use, and
// for the one that can be bought next a faint plot with a pad and a price
// board. The storage lays its pile on the bay in use.
#include <vector>

namespace eng {
class GameObject;
}

namespace farm {

class StorageFactoryLevel;

namespace looks {

// Builds `bays` bays in a row under a "Bays" child of `storage` (bay 1 first,
// 2 units apart along x) and returns them in order.
std::vector<StorageFactoryLevel*> BuildFactoryStorageBays(eng::GameObject& storage, int bays);

}  // namespace looks
}  // namespace farm
