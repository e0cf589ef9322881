#pragma once
// The pens' part of the autoplay report: live animals per kind, products laid
// and taken, feed poured. Captured with the run's snapshot at quit.
#include <string>

namespace eng {
class Scene;
}

namespace farm {

// Remembers the pens' figures of `scene` (at quit, while the pens still exist).
void CaptureAnimalSnapshot(eng::Scene* scene);
void ClearAnimalSnapshot();
// `"animals": {...}, "productsLaid": n, "productsTaken": n, "feedPoured": n` (no braces).
std::string AnimalReportFields();

}  // namespace farm
