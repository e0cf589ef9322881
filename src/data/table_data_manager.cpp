#include "data/table_data_manager.h"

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
    lastError_ = error;
    eng::Log::Error("TableDataManager Load failed: " + error);
    return;
  }
  lastError_.clear();
  if (finish) finish();
}

}  // namespace farm
