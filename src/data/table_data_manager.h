#pragma once
// The scene's holder of the design tables: the one loader of the start-up chain
// and the answer to every table lookup (see TableData for the lookups).
#include <string>

#include "core/scene_singleton.h"
#include "data/table_data.h"

namespace farm {

class TableDataManager : public SceneSingleton<TableDataManager>, public TableData {
 public:
  // Loader hook: reads every table from TablesDir(). On success calls `finish`.
  // On a data error it logs the message, keeps it in lastError() and hands it
  // to Application::Fail instead: start-up stops there, with the loading cover
  // up and a way to quit in a window, with a failed exit headless.
  void Load(Action finish) override;

  // Where the CSV files are read from. Default: the source tree's assets/tables.
  void SetTablesDir(const std::string& dir);
  const std::string& TablesDir() const { return dir_; }
  static std::string DefaultTablesDir();

  // The last data error of Load, empty when it succeeded.
  const std::string& lastError() const { return lastError_; }

 private:
  std::string dir_ = DefaultTablesDir();
  std::string displayDir_ = "assets/tables";
  std::string lastError_;
};

}  // namespace farm
