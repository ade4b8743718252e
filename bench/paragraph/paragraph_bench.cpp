// SPDX-License-Identifier: GPL-3.0-or-later
// lexmira-bench-paragraph [--data DIR] [--eval DIR] [--to bg|en]
// Translates one paragraph of 10,000, 40,000 and 160,000 words with TranslateText and reports the
// time per word: building the output must stay linear in its length, however long the paragraph.
// The paragraph is the evaluation sources' sentences joined by spaces, with no line break, taken
// in order and from the start again once they run out (the English sources hold about 53,000
// words), so the longer cases repeat text; the figure that matters is how the time per word moves
// from one length to the next. One process, one thread, the data set loaded once.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "engine/engine_state.h"
#include "engine/load_database.h"
#include "engine/service.h"

namespace {

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::string Paragraph(const std::vector<std::string>& sentences, long words) {
  std::string text;
  long count = 0;
  for (std::size_t i = 0; count < words; i = (i + 1) % sentences.size()) {
    const std::string& s = sentences[i];
    for (std::size_t at = 0; at < s.size() && count < words;) {
      std::size_t end = s.find(' ', at);
      if (end == std::string::npos) end = s.size();
      if (!text.empty()) text += ' ';
      text.append(s, at, end - at);
      ++count;
      at = end + 1;
    }
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::string data = std::string(LEXMIRA_BIN_DIR) + "/";
  std::string eval = LEXMIRA_EVAL_DIR;
  std::string to = "bg";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--data")
      data = std::string(argv[i + 1]) + "/";
    else if (option == "--eval")
      eval = argv[i + 1];
    else if (option == "--to")
      to = argv[i + 1];
    else {
      std::fprintf(stderr,
                   "usage: lexmira-bench-paragraph [--data DIR] [--eval DIR] [--to bg|en]\n");
      return 2;
    }
  }
  const bool toEnglish = to == "en";
  std::vector<std::string> sentences;
  for (const char* set : {"flores-dev", "tatoeba-dev"}) {
    for (std::string& line : ReadLines(eval + "/" + set + (toEnglish ? ".bul" : ".eng"))) {
      sentences.push_back(std::move(line));
    }
  }
  if (sentences.empty()) {
    std::fprintf(stderr, "no sentences under %s\n", eval.c_str());
    return 1;
  }
  lexmira::LoadTranslator(data);
  lexmira::TargetLanguage = toEnglish ? lexmira::kEnglish : lexmira::kBulgarian;
  std::printf("| words in the paragraph | seconds | microseconds per word |\n|---|---|---|\n");
  for (long words : {10000L, 40000L, 160000L}) {
    const std::u16string text = lexmira::Utf8ToWide(Paragraph(sentences, words));
    lexmira::ResetEngine();
    const auto start = std::chrono::steady_clock::now();
    const std::u16string out = lexmira::TranslateText(text);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("| %ld | %.2f | %.1f |\n", words, seconds,
                1e6 * seconds / static_cast<double>(words));
    if (out.empty()) return 1;
  }
  return 0;
}
