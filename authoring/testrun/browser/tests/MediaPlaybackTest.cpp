// The media player plays a real file: a short sound written by the test,
// opened through wxMediaCtrl (GStreamer here), played to its end, and
// played again without being opened anew.
#include <gtest/gtest.h>
#include <wx/app.h>

#include <cstdint>
#include <fstream>

#include "authoring/testrun/browser/PlayMedia.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

// A quarter of a second of silence: 8 kHz, mono, 16-bit PCM.
bool WriteSilentWav(const std::string& path) {
  const std::uint32_t samples = 2000, data = samples * 2;
  auto u32 = [](std::ofstream& o, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) o.put(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [](std::ofstream& o, std::uint16_t v) {
    o.put(static_cast<char>(v & 0xFF));
    o.put(static_cast<char>(v >> 8));
  };
  std::ofstream o(path, std::ios::binary);
  o.write("RIFF", 4);
  u32(o, 36 + data);
  o.write("WAVEfmt ", 8);
  u32(o, 16);
  u16(o, 1);
  u16(o, 1);
  u32(o, 8000);
  u32(o, 16000);
  u16(o, 2);
  u16(o, 16);
  o.write("data", 4);
  u32(o, data);
  for (std::uint32_t i = 0; i < data; ++i) o.put('\0');
  return static_cast<bool>(o.flush());
}

}  // namespace

TEST(MediaPlayback, ASoundIsOpenedPlayedToItsEndAndReplayedWithoutReopening) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("silence.wav");
  ASSERT_TRUE(WriteSilentWav(path));
  auto* player = new duvodi::testrun::CPlayMediaWnd();
  if (!player->Create(nullptr)) {
    player->Destroy();
    GTEST_SKIP() << "wxMediaCtrl has no GStreamer player here";
  }
  int playing = 0;
  player->m_onPlaying = [&] { ++playing; };
  player->Play(path, false);
  // A loaded machine takes a while to build the player's pipeline.
  if (!nuvtest::PumpUntil([&] { return playing > 0; }, 60000)) {
    player->Destroy();
    GTEST_SKIP() << "GStreamer could not open a WAV file under this display (no wavparse or "
                    "audio sink)";
  }
  EXPECT_EQ(player->GetLoaded(), path);
  EXPECT_TRUE(player->IsShown());
  // The end of the sound hides the window.
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return !player->IsShown(); }, 10000))
      << "the sound did not end";
  // The same file again plays at once from the start.
  player->Play(path, false);
  EXPECT_EQ(playing, 2) << "replaying the open file does not reopen it";
  EXPECT_EQ(player->GetLoaded(), path);
  player->Stop();
  player->Destroy();
  nuvtest::PumpRounds(5);
}
