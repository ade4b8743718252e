// SPDX-License-Identifier: GPL-3.0-or-later

#include "compiler.h"

#include <filesystem>

#include "base/error.h"
#include "tools/datac/compile_attributes.h"
#include "tools/datac/compile_collocations.h"
#include "tools/datac/compile_context.h"
#include "tools/datac/compile_interface.h"
#include "tools/datac/compile_relations.h"
#include "tools/datac/compile_rules.h"
#include "tools/datac/compile_words.h"

namespace lexmira::datac {

void CompileDataSet(const std::string& sourceDir, DataSet& out) {
  if (!std::filesystem::is_directory(sourceDir)) {
    throw Error("not a source directory: " + sourceDir);
  }
  CompileContext context(sourceDir.back() == '/' ? sourceDir : sourceDir + "/", out);
  // Attributes first: every other source names attribute values.
  CompileAttributes(context);
  // Then, in this order: inflexions and words, collocations, relations and context data.
  CompileWords(context);
  // Collocations name their words by dictionary form, so they follow the words; relations and
  // context data name the concepts and collocations numbered here.
  CollocationNames names = CompileCollocations(context);
  CompileRelations(context, names);
  // The grammar names collocations for its fixed expressions and required words.
  CompileRules(context, names);
  // The windows' texts name nothing of the database.
  CompileInterface(context);
}

}  // namespace lexmira::datac
