#include "autoplay/autoplay_animals.h"

#include <map>

#include "animals/animal.h"
#include "animals/animal_house.h"
#include "animals/animal_manager.h"
#include "platform/core/scene.h"

namespace farm {

namespace {

struct AnimalFigures {
  bool have = false;
  std::map<int, int> animals;  // kind index -> live animals
  int laid = 0, taken = 0, poured = 0;
};

AnimalFigures& Saved() {
  static AnimalFigures f;
  return f;
}

AnimalFigures Read(AnimalManager* m) {
  AnimalFigures f;
  if (!m) return f;
  f.have = true;
  f.laid = m->productsLaid;
  f.taken = m->productsTaken;
  f.poured = m->feedPoured;
  for (const auto& h : m->houses())
    if (AnimalHouse* house = h.get())
      for (const auto& a : house->animalList)
        if (Animal* animal = a.get()) ++f.animals[animal->animalIndex];
  return f;
}

}  // namespace

void CaptureAnimalSnapshot(eng::Scene* scene) {
  AnimalManager* m = AnimalManager::Find();
  if (!m && scene) m = scene->FindObjectOfType<AnimalManager>(true);
  Saved() = Read(m);
}

void ClearAnimalSnapshot() { Saved() = AnimalFigures{}; }

std::string AnimalReportFields() {
  AnimalManager* m = AnimalManager::Find();
  const AnimalFigures f = m ? Read(m) : Saved();
  std::string j = "\"animals\": {";
  bool first = true;
  for (const auto& [kind, n] : f.animals) {
    j += (first ? "\"" : ", \"") + std::to_string(kind) + "\": " + std::to_string(n);
    first = false;
  }
  j += "}, \"productsLaid\": " + std::to_string(f.laid) + ", \"productsTaken\": " + std::to_string(f.taken) +
       ", \"feedPoured\": " + std::to_string(f.poured);
  return j;
}

}  // namespace farm
