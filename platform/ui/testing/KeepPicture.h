// NUV_SCREENSHOT_DIR=<folder> keeps a picture of a window shown by a test.
#pragma once

#include <dlfcn.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/ui/testing/DialogUser.h"

namespace nuvtest {

// GTK keeps one cairo surface for the root window from one screen DC to the
// next, and cairo keeps the copy of the screen it read for the first blit:
// a later picture would be that first copy again. Marking the surface
// dirty makes cairo read the screen anew. (Asked for at run time: no cairo
// header is needed; without cairo there is nothing to forget.)
inline void ForgetScreenCopy(wxScreenDC& screen) {
#if wxUSE_GRAPHICS_CONTEXT
  wxGraphicsContext* gc = screen.GetGraphicsContext();
  if (!gc || !gc->GetNativeContext()) return;
  using Target = void* (*)(void*);
  using MarkDirty = void (*)(void*);
  auto target = reinterpret_cast<Target>(dlsym(RTLD_DEFAULT, "cairo_get_target"));
  auto dirty = reinterpret_cast<MarkDirty>(dlsym(RTLD_DEFAULT, "cairo_surface_mark_dirty"));
  if (target && dirty) dirty(target(gc->GetNativeContext()));
#else
  (void)screen;
#endif
}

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
    ForgetScreenCopy(screen);
    wxMemoryDC memory(shot);
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
  }
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  shot.ConvertToImage().SaveFile(wxString::FromUTF8(std::string(folder) + "/" + name + ".png"),
                                 wxBITMAP_TYPE_PNG);
}

// A part of the screen as it shows now, with whatever menus are open over
// it (called while they are open).
inline void KeepScreenArea(const wxRect& rect, const std::string& name) {
  const char* folder = std::getenv("NUV_SCREENSHOT_DIR");
  if (!folder || !*folder) return;
  wxBitmap shot(rect.width, rect.height, 24);
  {
    wxScreenDC screen;
    ForgetScreenCopy(screen);
    wxMemoryDC memory(shot);
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
  }
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  shot.ConvertToImage().SaveFile(wxString::FromUTF8(std::string(folder) + "/" + name + ".png"),
                                 wxBITMAP_TYPE_PNG);
}

}  // namespace nuvtest
