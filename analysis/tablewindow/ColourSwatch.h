// CColourSwatch: a frame painted with one colour of a presentation; a double
// click inside it, or its page's "..." button (Choose), asks the colour
// dialog for another, stored at once.
#pragma once

#include <wx/dcbuffer.h>
#include <wx/panel.h>

#include <cstdint>
#include <functional>

#include "platform/ui/Prompter.h"

namespace zizuzoz {

class CColourSwatch : public wxPanel {
 public:
  // `colour` is the presentation's field the swatch shows and sets.
  CColourSwatch(wxWindow* parent, int id, std::function<std::uint32_t*()> colour, std::function<void()> changed)
      : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE),
        m_colour(std::move(colour)),
        m_changed(std::move(changed)) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxAutoBufferedPaintDC dc(this);
      const std::uint32_t c = *m_colour();
      dc.SetBackground(wxBrush(wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF)));
      dc.Clear();
    });
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { Choose(); });
  }
  // The colour dialog on the colour; OK stores it and tells the dialog.
  void Choose() {
    std::uint32_t c = *m_colour();
    if (!platform::ui::Prompter().ColourDialog(c)) return;
    *m_colour() = c & 0xFFFFFF;
    Refresh();
    m_changed();
  }

 private:
  std::function<std::uint32_t*()> m_colour;
  std::function<void()> m_changed;
};

}  // namespace zizuzoz
