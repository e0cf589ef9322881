#pragma once
// The 32 collision layers: a process-wide name table, and masks built from names.
// The engine names its fixed slots; the game names the layers it uses at start-up.
#include <cstdint>
#include <initializer_list>
#include <string>

namespace eng {

class Layers {
 public:
  static constexpr int kCount = 32;
  // Fixed slots (Default, TransparentFX, Ignore Raycast, 3 unnamed, Water, UI);
  // everything from kFirstFree up is free for the game to name.
  static constexpr int kDefault = 0;
  static constexpr int kIgnoreRaycast = 2;
  static constexpr int kUI = 5;
  static constexpr int kFirstFree = 6;

  // -1 for an unknown or empty name.
  static int NameToLayer(const std::string& name);
  // Empty for an unnamed slot or an index out of range.
  static const std::string& LayerToName(int layer);
  // Names a free slot (kFirstFree..31); naming a slot again with its own name
  // is fine. Fixed slots, out-of-range indices and a name already used by
  // another slot are refused with a logged error.
  static bool SetLayerName(int layer, const std::string& name);
  // Back to the fixed slots' names only (tests).
  static void ResetNames();
};

class LayerMask {
 public:
  static constexpr uint32_t kEverything = 0xffffffffu;
  // Every layer except "Ignore Raycast": what a query uses when the caller has no mask.
  static constexpr uint32_t kDefaultRaycastLayers = ~(1u << Layers::kIgnoreRaycast);

  // Unknown names are skipped with a logged warning, so a typo shows up in the log
  // instead of silently matching nothing.
  static uint32_t GetMask(std::initializer_list<const char*> names);
  static uint32_t GetMask(const std::string& name) { return GetMask({name.c_str()}); }
  static constexpr uint32_t Of(int layer) { return layer >= 0 && layer < Layers::kCount ? 1u << layer : 0u; }
  static constexpr bool Contains(uint32_t mask, int layer) { return (mask & Of(layer)) != 0; }
};

}  // namespace eng
