#include "data/table_data_manager.h"

#include "platform/app/application.h"
#include "platform/log/log.h"

#ifndef FARM_SOURCE_DIR
#define FARM_SOURCE_DIR "."
#endif

namespace farm {

std::string TableDataManager::DefaultTablesDir() { return FARM_SOURCE_DIR "/assets/tables"; }

void TableDataManager::SetTablesDir(const std::string& dir) {
  dir_ = dir;
  displayDir_ = dir;
}

void TableDataManager::Load(Action finish) {
  std::string error;
  if (!LoadFrom(dir_, &error, displayDir_)) {
    // There is no farm without its tables: the run ends here (headless), or the
    // loading cover stays with the reason and a way to quit (window).
    lastError_ = error;
    eng::Log::Error("TableDataManager Load failed: " + error);
    eng::Application::Fail(error);
    return;
  }
  lastError_.clear();
  if (finish) finish();
}

}  // namespace farm
