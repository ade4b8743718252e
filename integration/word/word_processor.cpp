// SPDX-License-Identifier: GPL-3.0-or-later

#include "integration/word/word_processor.h"

#include <dlfcn.h>

#include <mutex>

#include "integration/word/writer/writer_module.h"

namespace lexmira {

namespace {

constexpr char kWriterModule[] = "lexmira_writer.so";

// Loaded once and never unloaded: the UNO runtime does not survive being taken out again. A
// module that did not load is tried again next time, so LibreOffice installed meanwhile counts.
WriterSelectionFunction LoadModule(const std::string& programDir, std::string* error) {
  static std::mutex mutex;
  static WriterSelectionFunction function = nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  if (function != nullptr) return function;
  const std::string path = programDir + kWriterModule;
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* reason = dlerror();
    if (error != nullptr) *error = reason != nullptr ? reason : path;
    return nullptr;
  }
  function = reinterpret_cast<WriterSelectionFunction>(dlsym(module, kWriterSelectionSymbol));
  if (function == nullptr && error != nullptr) *error = path + ": no " + kWriterSelectionSymbol;
  return function;
}

}  // namespace

std::unique_ptr<WordSelection> OpenWordSelection(const std::string& programDir,
                                                 const std::string& pipe, std::string* error) {
  WriterSelectionFunction open = LoadModule(programDir, error);
  if (open == nullptr) return nullptr;
  const std::string connection = "pipe,name=" + pipe;
  return std::unique_ptr<WordSelection>(open(connection.c_str(), error));
}

}  // namespace lexmira
