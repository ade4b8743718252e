// SPDX-License-Identifier: GPL-3.0-or-later
// The "Преведи" button: our extension installed into a fresh Writer profile (twice, as a user
// who installs again would), Writer started with it, and the button's macro reaching the pipe
// the translator listens on.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "integration/word/word_processor.h"
#include "integration/word/word_request_pipe.h"
#include "tests/word/headless_writer.h"

namespace lexmira {
namespace {

bool WaitFor(const std::atomic<int>& value, int wanted) {
  for (int i = 0; i < 100 && value.load() < wanted; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return value.load() >= wanted;
}

TEST(WriterButtonTest, OneButtonWriterAcceptsOnOurPipeAndTheMacroReachesTheTranslator) {
  testing::HeadlessWriter writer(testing::HeadlessWriter::kWithOurExtension);
  std::atomic<int> requests{0};
  WordRequestPipe pipe(kRequestPipe, [&] { ++requests; });
  ASSERT_TRUE(pipe.Listen());

  // Reaching Writer at all goes through the pipe the extension makes it accept on.
  EXPECT_EQ(writer.Buttons(), nlohmann::json::array({"Преведи"}));
  writer.RunMacro();
  EXPECT_TRUE(WaitFor(requests, 1));
  writer.RunMacro();
  EXPECT_TRUE(WaitFor(requests, 2));
}

TEST(WordRequestPipeTest, OnlyTheSameUserIsHeard) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  std::atomic<int> requests{0};
  WordRequestPipe pipe("lexmira_test_request_" + std::to_string(getpid()), [&] { ++requests; });
  ASSERT_TRUE(pipe.Listen());
  const auto connectAs = [&](uid_t uid) {
    const pid_t child = fork();
    if (child == 0) {
      if (uid != 0 && (setresgid(uid, uid, uid) != 0 || setresuid(uid, uid, uid) != 0)) _exit(2);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, pipe.Path().c_str(), sizeof address.sun_path - 1);
      const int s = socket(AF_UNIX, SOCK_STREAM, 0);
      const int rc = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
      close(s);
      _exit(rc == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
  };
  connectAs(testing::kNobody);
  connectAs(0);
  EXPECT_TRUE(WaitFor(requests, 1));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(requests.load(), 1);
}

}  // namespace
}  // namespace lexmira
