/*
 * Builds small WAVE files in memory and checks what WavClips makes of them: the levels it decodes,
 * the reason it gives for refusing a file, and the clips it registers from a folder. Wave()
 * assembles the bytes through Put16 and Put32; the tests pass them straight to Decode or write
 * them to disk for LoadFolder. The folder test uses the shared AudioClips registry, so it clears
 * it before loading and again at the end.
 */
#include "engine/audio/wav_clips.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/audio/audio_clips.h"
#include "engine/log/log.h"

namespace torvane::engine {
namespace {

// Appends the low 16 bits, low byte first, as RIFF stores numbers; 0x1234 becomes 34 12.
void Put16(std::vector<unsigned char>& b, unsigned v) {
  b.push_back(static_cast<unsigned char>(v & 0xff));
  b.push_back(static_cast<unsigned char>(v >> 8 & 0xff));
}
void Put32(std::vector<unsigned char>& b, std::uint32_t v) {
  Put16(b, v & 0xffff);
  Put16(b, v >> 16);
}

/// A WAVE file of the given format around `data`.
std::vector<unsigned char> Wave(int format, int channels, int rate, int bits, const std::vector<unsigned char>& data) {
  // The four zeros after RIFF keep room for the file size, which is known only once the data is
  // in.
  std::vector<unsigned char> b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  // 16 is the byte count of the six format fields that follow: 2 + 2 + 4 + 4 + 2 + 2.
  Put32(b, 16);
  Put16(b, static_cast<unsigned>(format));
  Put16(b, static_cast<unsigned>(channels));
  Put32(b, static_cast<std::uint32_t>(rate));
  Put32(b, static_cast<std::uint32_t>(rate * channels * bits / 8));
  Put16(b, static_cast<unsigned>(channels * bits / 8));
  Put16(b, static_cast<unsigned>(bits));
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  Put32(b, static_cast<std::uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  // The RIFF size leaves out the tag and the size field themselves: 44 header bytes and 4 data
  // bytes give 48 - 8 = 40.
  const auto riff = static_cast<std::uint32_t>(b.size() - 8);
  std::memcpy(&b[4], &riff, 4);
  return b;
}

TEST(WavClipsTest, DecodesEachSampleFormatToTheSameLevels) {
  struct Case {
    const char* name;
    int format, bits;
    std::vector<unsigned char> data;  // two samples: silence, then half scale negative
  };
  float half = -0.5f;
  std::uint32_t halfBits;
  std::memcpy(&halfBits, &half, 4);
  // Every row encodes 0 and -0.5. 8-bit samples are unsigned around 128, so 64 is (64 - 128) /
  // 128; 16-bit 0xc000 is -16384 / 32768.
  const Case cases[] = {
      {"8-bit", 1, 8, {128, 64}},
      {"16-bit", 1, 16, {0, 0, 0x00, 0xc0}},
      {"24-bit", 1, 24, {0, 0, 0, 0x00, 0x00, 0xc0}},
      {"float", 3, 32, {0, 0, 0, 0, static_cast<unsigned char>(halfBits), static_cast<unsigned char>(halfBits >> 8),
                        static_cast<unsigned char>(halfBits >> 16), static_cast<unsigned char>(halfBits >> 24)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const auto d = WavClips::Decode(Wave(c.format, 1, 8000, c.bits, c.data), error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(d->sampleRate, 8000);
    EXPECT_EQ(d->channels, 1);
    ASSERT_EQ(d->samples.size(), 2u);
    EXPECT_FLOAT_EQ(d->samples[0], 0);
    EXPECT_NEAR(d->samples[1], -0.5f, 1e-3);
  }
}

TEST(WavClipsTest, BrokenFilesAreRefusedWithTheReason) {
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    const char* reason;
  };
  auto truncated = Wave(1, 1, 8000, 16, {0, 0, 0, 0});
  // The data chunk still announces 4 bytes, but only 2 remain.
  truncated.resize(truncated.size() - 2);
  const Case cases[] = {
      {"not a wave", {'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0}, "not a RIFF WAVE"},
      {"chunk past the end", truncated, "past the end"},
      {"compressed", Wave(2, 1, 8000, 4, {0, 0}), "not supported"},
      {"no channels", Wave(1, 0, 8000, 16, {0, 0}), "out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(WavClips::Decode(c.bytes, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(WavClipsTest, AFolderRegistersItsGoodFilesAndNamesTheBadOnes) {
  const auto dir = std::filesystem::temp_directory_path() / "torvane_wav_clips_test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto write = [&](const char* name, const std::vector<unsigned char>& bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete before
    // LoadFolder reads it.
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
  };
  std::vector<unsigned char> second(16000 * 2, 0);  // one second of 16-bit silence at 16 kHz
  write("test_beep.wav", Wave(1, 1, 16000, 16, second));
  write("test_broken.wav", {'n', 'o', 'p', 'e'});
  write("notes.txt", {'x'});
  AudioClips::Clear();
  // Only test_beep.wav counts: the broken file is refused and notes.txt adds nothing.
  EXPECT_EQ(WavClips::LoadFolder(dir), 1);
  const auto clip = AudioClips::Find("test_beep");
  ASSERT_TRUE(clip);
  EXPECT_DOUBLE_EQ(clip->length, 1.0);
  EXPECT_FALSE(AudioClips::Find("test_broken"));
  EXPECT_TRUE(Log::Contains("test_broken.wav is not loaded"));
  AudioClips::Clear();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace torvane::engine
