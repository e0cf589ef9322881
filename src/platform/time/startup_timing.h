#pragma once
// Where the time from process start to the first frame goes. Phases are
// named scopes opened during start-up; they nest, and a name used again adds
// to its row. Once the first frame is marked, scopes cost a flag test and the
// report stays as it was, so work done later (a stage's rebuild) never blurs it.
#include <cstdint>
#include <string>

namespace eng {

class StartupTiming {
 public:
  // Seconds since the process started. The origin is taken at the engine's
  // first static initialiser, moved back by the CPU time the process had used
  // by then (loading and linking the program, which run on the CPU).
  static double SinceStart();

  class Scope {
   public:
    // `name` must outlive the run (a literal).
    explicit Scope(const char* name);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    int row_ = -1;
    double start_ = 0;
  };

  // The end of the first frame; later calls do nothing.
  static void MarkFirstFrame();
  static bool firstFrameMarked();
  // Seconds from process start to the end of the first frame; < 0 before it.
  static double firstFrameSeconds();
  // Seconds from process start to the engine's first static initialiser.
  static double beforeEngineSeconds();

  struct Row {
    const char* name = "";
    int depth = 0;    // scopes open around it when it first opened
    int calls = 0;
    double seconds = 0;  // inclusive of the rows nested in it
  };
  static int rowCount();
  static const Row& row(int i);
  // The first frame's time and every row (over 0.1 ms) as indented lines of
  // milliseconds, in the order the phases first opened.
  static std::string Report();

  // Empties the rows and clears the first-frame mark (tests; a new run in the
  // same process). The origin stays.
  static void Reset();
};

}  // namespace eng
