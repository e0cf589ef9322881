#pragma once
// The feed unit a barn's bays make: a small sack of grain.
namespace farm {
namespace looks {

constexpr const char* kFeedPrefab = "Prefab\\Item\\Feed";
// Registers kFeedPrefab unless something is registered there already.
void RegisterFeedLook();

}  // namespace looks
}  // namespace farm
