#pragma once
// The factory buildings' prefabs: "Factory" and "DeliveryFactory". Until the
// factory's own parts exist they are facilities with the factory's look.
namespace farm {
void RegisterFactoryPrefabs();
}
