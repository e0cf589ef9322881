// The farm program: command line, then a window or a headless run.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/demo_scene.h"
#include "platform/app/app_options.h"
#include "platform/app/application.h"

namespace {

bool WriteReport(const std::string& path, const eng::Application& app) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  const eng::FrameStats& st = app.frameStats();
  std::fprintf(f,
               "{\n  \"gameSeconds\": %.3f,\n  \"frames\": %lld,\n"
               "  \"frameMs\": {\"median\": %.4f, \"p99\": %.4f, \"max\": %.4f}\n}\n",
               app.simulatedSeconds(), static_cast<long long>(app.frames()), st.median(), st.p99(), st.max());
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  eng::AppOptions opts;
  std::string error;
  if (!eng::ParseAppOptions(argc, argv, opts, error)) {
    std::fprintf(stderr, "farm: %s\n(farm --help lists the options)\n", error.c_str());
    return 2;
  }
  if (opts.help) {
    std::fputs(eng::AppUsage("farm").c_str(), stdout);
    return 0;
  }
  if (!opts.dataDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(opts.dataDir, ec);
    if (ec || !std::filesystem::is_directory(opts.dataDir)) {
      std::fprintf(stderr, "farm: --data-dir %s is not a usable directory\n", opts.dataDir.c_str());
      return 2;
    }
  }

  eng::Application app(opts);
  eng::Application::Hooks hooks;
  hooks.start = [&](eng::Application& a) { farm::BuildDemoScene(a.scene(), opts.autoplay); };
  int rc = app.Run(hooks);
  if (!opts.reportPath.empty() && app.frames() > 0 && !WriteReport(opts.reportPath, app)) {
    std::fprintf(stderr, "farm: could not write the report to %s\n", opts.reportPath.c_str());
    if (rc == 0) rc = 1;
  }
  return rc;
}
