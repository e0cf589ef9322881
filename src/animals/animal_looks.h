#pragma once
// The animals' prefabs and looks: every animal kind as a low-poly model whose
// animator states drive its motion, the products and the feed unit, and the
// pens themselves with their boards, buckets, level objects and product stack.
#include <string>
#include <vector>

namespace eng {
class GameObject;
}

namespace farm {

class AnimalHouse;

// Registers the animal, product, feed and pen prefabs (again after a registry clear).
void RegisterAnimalPrefabs();

namespace looks {
// The boards, level objects, buckets, stack and raid areas of a pen for its kinds.
void BuildPenContents(AnimalHouse& house, const std::vector<int>& kinds);
// A board's picture of the kind named `kindName` (its table Name), drawn once.
void DrawAnimalPicture(eng::GameObject& image, const std::string& kindName);
}  // namespace looks

}  // namespace farm
