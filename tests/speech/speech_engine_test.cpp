// SPDX-License-Identifier: GPL-3.0-or-later
// Real synthesis through espeak-ng into WAV files: the Bulgarian voice, the English voice, the
// mark-up fallback, stopping, and the audio device that is not there.

#include "integration/speech/speech_engine.h"

#include <gtest/gtest.h>

#include <atomic>

#include "tests/speech/wav_file.h"
#include "tests/support/temp_dir.h"

namespace lexmira {
namespace {

using testing::ReadWav;
using testing::TempDir;
using testing::WavFile;

class SpeechEngineTest : public ::testing::Test {
 protected:
  // Speaks to the end and reads the file back. The output object still exists when ReadWav runs,
  // so Speak has to close the file before it returns. A second call in the same test writes to the
  // same path. The check is an EXPECT because a fatal assertion cannot be used in a function that
  // returns a value.
  WavFile Read(std::u16string_view text, const SpeechVoices& voices = {}) {
    const std::string path = (dir_.path() / "speech.wav").string();
    WavFileOutput output(path);
    std::atomic<bool> stop{false};
    EXPECT_EQ(Speak(text, output, stop, voices), SpeechEnd::kFinished);
    return ReadWav(path);
  }

  TempDir dir_;
};

// A sentence of five to eight words takes one to six seconds to say, most of it sounding.
void ExpectSpeech(const WavFile& wav) {
  // A failure here leaves this helper, not the calling test, and skips the measurements that need
  // a readable file.
  ASSERT_TRUE(wav.valid);
  EXPECT_EQ(wav.channels, 1);
  EXPECT_EQ(wav.bitsPerSample, 16);
  EXPECT_GT(wav.sampleRate, 8000u);
  EXPECT_GT(wav.Seconds(), 1.0);
  EXPECT_LT(wav.Seconds(), 6.0);
  // Length alone would also accept a file of silence.
  EXPECT_GT(wav.LoudShare(), 0.3);
}

// Needs espeak-ng with its Bulgarian and English voices on the machine that runs the tests.
TEST_F(SpeechEngineTest, EspeakOffersTheVoicesTheProgramReadsWith) {
  EXPECT_GT(CountVoices(), 0);
  EXPECT_TRUE(VoiceInstalled("bg"));
  EXPECT_TRUE(VoiceInstalled("en"));
  EXPECT_FALSE(VoiceInstalled("no-such-voice"));
}

TEST_F(SpeechEngineTest, EachLanguageGoesToItsVoiceAsEscapedText) {
  // The second argument says whether a Bulgarian voice is available. "&" and "<" are escaped
  // because they could begin mark-up; a lone ">" may stay.
  const SpeechPlan bulgarian = PlanSpeech(u"Котката спи <тук> & там.", true);
  EXPECT_EQ(bulgarian.voice, "bg");
  EXPECT_EQ(bulgarian.input, "Котката спи &lt;тук> &amp; там.");
  EXPECT_FALSE(bulgarian.phonemeInput);
  EXPECT_FALSE(bulgarian.markupFallback);

  const SpeechPlan english = PlanSpeech(u"The cat [[sleeps]] here.", true);
  EXPECT_EQ(english.voice, "en");
  EXPECT_EQ(english.input, "The cat [[sleeps]] here.");
  // Double brackets typed by the user are ordinary text. They mean phonemes only when this flag is
  // set, as in the fallback below.
  EXPECT_FALSE(english.phonemeInput);

  const SpeechPlan fallback = PlanSpeech(u"Котката спи.", false);
  EXPECT_EQ(fallback.voice, "en");
  EXPECT_TRUE(fallback.phonemeInput);
  EXPECT_TRUE(fallback.markupFallback);
  // Searching backwards from position 0 can match at the very start alone, so this checks a
  // prefix.
  EXPECT_EQ(fallback.input.rfind("[[", 0), 0u) << fallback.input;
}

TEST_F(SpeechEngineTest, ABulgarianSentenceIsSpokenByTheBulgarianVoice) {
  ExpectSpeech(Read(u"Утре сутринта ще отидем на пазара за плодове."));
}

TEST_F(SpeechEngineTest, AnEnglishSentenceIsSpokenByTheEnglishVoice) {
  ExpectSpeech(Read(u"Tomorrow morning we will go to the market for fruit."));
}

TEST_F(SpeechEngineTest, WithoutABulgarianVoiceTheMarkupIsSpokenAsPhonemes) {
  ExpectSpeech(
      Read(u"Утре сутринта ще отидем на пазара за плодове.", SpeechVoices{"no-such-voice", "en"}));
}

TEST_F(SpeechEngineTest, TheUsersMarkupIsReadAsTextNotObeyed) {
  // Obeyed, the break would add ten seconds of silence.
  const WavFile wav = Read(u"One <break time=\"10s\"/> two &amp; three.");
  ASSERT_TRUE(wav.valid);
  EXPECT_LT(wav.Seconds(), 6.0);
  const WavFile bulgarian = Read(u"Едно <break time=\"10s\"/> две.");
  ASSERT_TRUE(bulgarian.valid);
  EXPECT_LT(bulgarian.Seconds(), 6.0);
}

// Raises the stop flag once the first sound has arrived, as a second Read does.
class StoppingOutput : public WavFileOutput {
 public:
  // Keeps a reference to the flag, so the flag has to be declared before the output and outlive
  // it.
  StoppingOutput(std::string path, std::atomic<bool>& stop)
      : WavFileOutput(std::move(path)), stop_(stop) {}
  // The samples are stored before the flag goes up, so the stopped file still holds the first
  // buffer.
  void Write(const std::int16_t* samples, std::size_t count) override {
    WavFileOutput::Write(samples, count);
    stop_ = true;
  }
  bool stoppedClose = false;
  void Close(bool stopped) override {
    stoppedClose = stopped;
    WavFileOutput::Close(stopped);
  }

 private:
  std::atomic<bool>& stop_;
};

// Speak has to look at the flag between buffers, report kStopped and pass the stop on to Close.
// Less than half a second of sound shows that the long sentence was cut off early.
TEST_F(SpeechEngineTest, ARaisedStopFlagEndsTheReadingWithinABuffer) {
  const std::string path = (dir_.path() / "stopped.wav").string();
  std::atomic<bool> stop{false};
  StoppingOutput output(path, stop);
  const std::u16string text =
      u"Това е дълъг текст, който би се чел цяла минута, ако никой не го спре навреме.";
  EXPECT_EQ(Speak(text, output, stop), SpeechEnd::kStopped);
  EXPECT_TRUE(output.stoppedClose);
  const WavFile wav = ReadWav(path);
  ASSERT_TRUE(wav.valid);
  EXPECT_LT(wav.Seconds(), 0.5);

  // Stopped before it began: nothing is opened, nothing is said.
  const std::string never = (dir_.path() / "never.wav").string();
  WavFileOutput unused(never);
  // The flag is still raised from the first reading.
  EXPECT_EQ(Speak(text, unused, stop), SpeechEnd::kStopped);
  EXPECT_FALSE(std::filesystem::exists(never));
}

TEST_F(SpeechEngineTest, AMissingAudioDeviceIsReportedNotWaitedFor) {
  AudioDeviceOutput output("lexmira-no-such-device");
  std::atomic<bool> stop{false};
  EXPECT_THROW(Speak(u"Hello.", output, stop), NoAudioDevice);
}

TEST_F(SpeechEngineTest, AnUnwritableFileIsAnError) {
  // The constructor does not open the file, so the missing directory first shows up inside Speak,
  // where the exception is expected.
  WavFileOutput output((dir_.path() / "no-such-dir" / "x.wav").string());
  std::atomic<bool> stop{false};
  EXPECT_THROW(Speak(u"Hello.", output, stop), Error);
}

}  // namespace
}  // namespace lexmira
