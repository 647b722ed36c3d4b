// NUV_SCREENSHOT_DIR=<folder> keeps a picture of a window shown by a test.
#pragma once

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/ui/testing/DialogUser.h"

namespace nuvtest {

inline void KeepPicture(wxWindow& window, const std::string& name) {
  const char* folder = std::getenv("NUV_SCREENSHOT_DIR");
  if (!folder || !*folder) return;
  // GTK draws on its frame clock: the loop runs for a moment of real time
  // before the screen is read.
  window.Refresh();
  window.Update();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  while (std::chrono::steady_clock::now() < until) {
    nuvtest::PumpRounds(1);
    wxMilliSleep(10);
  }
  const wxRect rect(window.GetScreenPosition(), window.GetSize());
  wxBitmap shot(rect.width, rect.height, 24);
  {
    wxScreenDC screen;
    wxMemoryDC memory(shot);
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
  }
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  shot.ConvertToImage().SaveFile(wxString::FromUTF8(std::string(folder) + "/" + name + ".png"),
                                 wxBITMAP_TYPE_PNG);
}

}  // namespace nuvtest
