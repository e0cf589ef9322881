#include "platform/physics/layers.h"

#include <array>

#include "platform/log/log.h"

namespace eng {

namespace {

std::array<std::string, Layers::kCount>& Table() {
  static std::array<std::string, Layers::kCount> t;
  static bool init = false;
  if (!init) {
    init = true;
    t[0] = "Default";
    t[1] = "TransparentFX";
    t[Layers::kIgnoreRaycast] = "Ignore Raycast";
    t[4] = "Water";
    t[Layers::kUI] = "UI";
  }
  return t;
}

const std::string kEmpty;

}  // namespace

int Layers::NameToLayer(const std::string& name) {
  if (name.empty()) return -1;
  const auto& t = Table();
  for (int i = 0; i < kCount; ++i)
    if (t[static_cast<size_t>(i)] == name) return i;
  return -1;
}

const std::string& Layers::LayerToName(int layer) {
  if (layer < 0 || layer >= kCount) return kEmpty;
  return Table()[static_cast<size_t>(layer)];
}

bool Layers::SetLayerName(int layer, const std::string& name) {
  if (layer < kFirstFree || layer >= kCount) {
    Log::Error("Layers: slot " + std::to_string(layer) + " is not a free layer slot (" + std::to_string(kFirstFree) +
               ".." + std::to_string(kCount - 1) + ")");
    return false;
  }
  int other = NameToLayer(name);
  if (other >= 0 && other != layer) {
    Log::Error("Layers: name '" + name + "' is already layer " + std::to_string(other));
    return false;
  }
  Table()[static_cast<size_t>(layer)] = name;
  return true;
}

void Layers::ResetNames() {
  auto& t = Table();
  for (int i = kFirstFree; i < kCount; ++i) t[static_cast<size_t>(i)].clear();
}

uint32_t LayerMask::GetMask(std::initializer_list<const char*> names) {
  uint32_t m = 0;
  for (const char* n : names) {
    int l = n ? Layers::NameToLayer(n) : -1;
    if (l < 0) {
      Log::Warning(std::string("LayerMask: unknown layer '") + (n ? n : "") + "'");
      continue;
    }
    m |= 1u << l;
  }
  return m;
}

}  // namespace eng
