// lexmira-bench-translate [--words N] [--cli PATH] [--data DIR] [--to bg|en] [--text FILE]
//                         [--output FILE]
// Writes an English text of N words (100,000 by default) made of short everyday sentences, runs
// `lexmira-cli translate` on it as a child process and reports words per second and the child's
// peak memory. Single thread, as the command line translates. --text and --output keep the text
// and its translation, so that two builds can be checked for identical output.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// A fixed vocabulary and a fixed seed: every run translates the same text.
const std::vector<std::vector<std::string>> kSentenceParts = {
    {"the", "a", "this", "my", "our", "every"},
    {"big", "small", "old", "new", "red", "good", "long"},
    {"house", "dog", "city", "river", "book", "friend", "road", "table", "child", "tree"},
    {"is", "was", "has", "sees", "likes", "needs", "finds", "opens"},
    {"the", "a", "his", "her", "their"},
    {"window", "garden", "letter", "car", "door", "school", "bank", "water"},
};

std::string MakeText(long words) {
  std::mt19937 rng(20261221);
  std::string text;
  long count = 0;
  while (count < words) {
    std::string sentence;
    for (const auto& choices : kSentenceParts) {
      const std::string& w = choices[rng() % choices.size()];
      if (!sentence.empty()) sentence += ' ';
      sentence += w;
      ++count;
    }
    sentence[0] = static_cast<char>(sentence[0] - 32);
    text += sentence + ".";
    text += count % 60 < 6 ? "\n" : " ";
  }
  return text + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  long words = 100000;
  std::string cli = "lexmira-cli", data, to = "bg", keepText, keepOutput;
  // By default the command line of the same build.
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    std::string dir(self, static_cast<std::size_t>(n));
    dir = dir.substr(0, dir.find_last_of('/'));
    cli = dir + "/../bin/lexmira-cli";
  }
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--words") words = std::atol(argv[i + 1]);
    else if (option == "--cli") cli = argv[i + 1];
    else if (option == "--data") data = argv[i + 1];
    else if (option == "--to") to = argv[i + 1];
    else if (option == "--text") keepText = argv[i + 1];
    else if (option == "--output") keepOutput = argv[i + 1];
  }

  const std::string scratch = "/tmp/lexmira-bench-" + std::to_string(getpid()) + ".txt";
  const std::string input = keepText.empty() ? scratch : keepText;
  const std::string output = keepOutput.empty() ? scratch + ".out" : keepOutput;
  std::ofstream(input) << MakeText(words);

  std::vector<std::string> args = {cli, "translate", "--to", to, "-o", output};
  if (!data.empty()) args.insert(args.end(), {"--data", data});
  args.push_back(input);
  std::vector<char*> argvChild;
  for (std::string& a : args) argvChild.push_back(a.data());
  argvChild.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execv(argvChild[0], argvChild.data());
    std::perror("exec");
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (keepText.empty()) std::remove(input.c_str());
  if (keepOutput.empty()) std::remove(output.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "lexmira-cli translate failed (status %d)\n", status);
    return 1;
  }
  std::printf("| words | seconds | words/s | peak memory |\n|---|---|---|---|\n");
  std::printf("| %ld | %.2f | %.0f | %.1f MB |\n", words, seconds, words / seconds, usage.ru_maxrss / 1024.0);
  return 0;
}
