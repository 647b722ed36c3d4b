// A picture of a window for the README, kept only when asked for.
#pragma once

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/window.h>

#include <cstdlib>
#include <string>

#include "platform/ui/testing/DialogUser.h"

// NUV_SCREENSHOT_DIR=<folder> keeps a picture of the window.
inline void KeepPicture(wxWindow& window, const std::string& name) {
  const char* folder = std::getenv("NUV_SCREENSHOT_DIR");
  if (!folder || !*folder) return;
  nuvtest::PumpRounds(20);
  const wxRect rect(window.GetScreenPosition(), window.GetSize());
  wxBitmap shot(rect.width, rect.height, 24);
  {
    wxScreenDC screen;
    wxMemoryDC memory(shot);
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
  }
  shot.ConvertToImage().SaveFile(wxString::FromUTF8(std::string(folder) + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
}
