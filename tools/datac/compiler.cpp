#include "compiler.h"

#include <filesystem>

#include "engine/base/error.h"
#include "tools/datac/compile_attributes.h"
#include "tools/datac/compile_context.h"

namespace lexmira::datac {

void CompileDataSet(const std::string& sourceDir, DataSet& out) {
  if (!std::filesystem::is_directory(sourceDir)) {
    throw Error("not a source directory: " + sourceDir);
  }
  CompileContext context(sourceDir.back() == '/' ? sourceDir : sourceDir + "/", out);
  // Attributes first: every other source names attribute values.
  CompileAttributes(context);
  // Then, in this order: inflexions and words, collocations, relations and context data.
}

}  // namespace lexmira::datac
