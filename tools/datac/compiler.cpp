#include "compiler.h"

#include <filesystem>

#include "engine/base/error.h"

namespace lexmira::datac {

void CompileDataSet(const std::string& sourceDir, DataSet&) {
  if (!std::filesystem::is_directory(sourceDir)) {
    throw Error("not a source directory: " + sourceDir);
  }
}

}  // namespace lexmira::datac
