// NUV_SCREENSHOT_DIR=<folder> keeps a picture of a window shown by a test.
#pragma once

#include <dlfcn.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/ui/WxPrompter.h"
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

// A message box as the program shows it (the toolkit's own box, through the
// program's prompter), kept under `name` and then closed. The test prompter
// answers boxes without drawing them; a test passes it what was asked
// (`Prompter().History()`). GTK runs its box in a loop of its own: the box's
// window is read and the box answered through GTK, asked for at run time as
// cairo is above.
inline void KeepMessagePicture(const std::string& text, const std::string& caption, unsigned type,
                               const std::string& name) {
  const char* folder = std::getenv("NUV_SCREENSHOT_DIR");
  if (!folder || !*folder) return;
  using GetWindow = void* (*)(void*);
  using IsMapped = int (*)(void*);
  struct SRect {
    int x, y, width, height;
  };
  using FrameExtents = void (*)(void*, SRect*);
  using Respond = void (*)(void*, int);
  auto getWindow = reinterpret_cast<GetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
  auto mapped = reinterpret_cast<IsMapped>(dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
  auto extents = reinterpret_cast<FrameExtents>(dlsym(RTLD_DEFAULT, "gdk_window_get_frame_extents"));
  auto respond = reinterpret_cast<Respond>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
  if (!getWindow || !mapped || !extents || !respond) return;
  class CBoxNote : public wxModalDialogHook {
   public:
    wxDialog* box = nullptr;

   protected:
    int Enter(wxDialog* dialog) override {
      if (dynamic_cast<wxMessageDialogBase*>(dialog)) box = dialog;
      return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
  } note;
  note.Register();
  // GTK draws on its frame clock: the box is read a moment after it maps.
  int ticksShown = 0;
  bool answered = false;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    void* widget = note.box ? static_cast<void*>(note.box->GetHandle()) : nullptr;
    if (answered || !widget || !mapped(widget) || !getWindow(widget) || ++ticksShown < 30) return;
    SRect r{};
    extents(getWindow(widget), &r);
    KeepScreenArea(wxRect(r.x, r.y, r.width, r.height), name);
    answered = true;
    respond(widget, -4);  // GTK_RESPONSE_DELETE_EVENT: as if closed from its title bar
  });
  timer.Start(50);
  platform::ui::CWxPrompter().MessageBox(text, caption, type);
  timer.Stop();
  note.Unregister();
}

}  // namespace nuvtest
