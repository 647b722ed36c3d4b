// What a response shows on the screen, read from the screen's pixels: the
// control's area compared with its own drawing ticked and unticked. Window
// tests of the run and of NuvraEntry wait on it for the tick that a person
// answering would see.
#pragma once

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>

#include <cstdlib>
#include <string>

#include "authoring/screens/controls/ControlResponse.h"
#include "authoring/screens/controls/ControlResponseBlock.h"
#include "platform/ui/testing/KeepPicture.h"

namespace nuvtest {

// 'x' ticked, '.' unticked, '?' when the screen shows neither drawing
// (not painted yet, or covered).
inline char ShownTick(duvodi::CControlResponse& response) {
  const wxSize size = response.GetSize();
  if (size.x < 4 || size.y < 4 || !response.IsShownOnScreen()) return '?';
  auto drawn = [&](bool ticked) {
    wxBitmap bitmap(size.x, size.y, 24);
    {
      wxMemoryDC dc(bitmap);
      response.DrawResponse(dc, size, ticked);
    }
    return bitmap.ConvertToImage();
  };
  wxBitmap shot(size.x, size.y, 24);
  {
    wxScreenDC screen;
    ForgetScreenCopy(screen);
    wxMemoryDC memory(shot);
    const wxPoint at = response.GetScreenPosition();
    memory.Blit(0, 0, size.x, size.y, &screen, at.x, at.y);
  }
  const wxImage seen = shot.ConvertToImage(), ticked = drawn(true), unticked = drawn(false);
  auto differing = [&](const wxImage& image) {
    int count = 0;
    for (int y = 0; y < size.y; ++y)
      for (int x = 0; x < size.x; ++x) {
        const int d = std::abs(seen.GetRed(x, y) - image.GetRed(x, y)) +
                      std::abs(seen.GetGreen(x, y) - image.GetGreen(x, y)) +
                      std::abs(seen.GetBlue(x, y) - image.GetBlue(x, y));
        if (d > 48) ++count;
      }
    return count;
  };
  const int fromTicked = differing(ticked), fromUnticked = differing(unticked);
  if (fromTicked == fromUnticked) return '?';
  return fromTicked < fromUnticked ? 'x' : '.';
}

// The ticks a block shows for the response panes of `position`, in pane
// order: from the live controls, or from the screen's pixels.
inline std::string BlockTicks(const duvodi::CControlResponseBlock& block, int position, bool fromPixels) {
  std::string ticks;
  for (int pane = 0; pane < block.ChildCount(); ++pane) {
    const duvodi::SBlockPane& info = block.Pane(pane);
    auto* response = dynamic_cast<duvodi::CControlResponse*>(block.Child(pane));
    if (!response || info.m_position != position || (info.m_kind != 2 && info.m_kind != 3)) continue;
    ticks += fromPixels ? ShownTick(*response) : (response->IsTicked() ? 'x' : '.');
  }
  return ticks;
}

}  // namespace nuvtest
