// What the screen controls draw in common (background and border, the
// element's picture, the HTML caption) and the two simplest controls: the
// label (kind 1, CControlStatic) and the push button (kinds 15 and 17,
// CControlButton). A label whose media is a sound or an animation gets a
// play button at its right; its click goes to the parent as 1034 with the
// element index. A push button's click goes to the parent as 1046.
#pragma once

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/control.h>

#include <cstdint>
#include <string>

#include "nuvcmn/Police.h"
#include "nuvcmn/draw/HTMLDrawer.h"

class wxDC;

namespace duvodi {

struct SElementLook {
  std::uint32_t m_backColour = 0xFFFFFF;  // 0x00BBGGRR
  std::uint32_t m_textColour = 0;
  bool m_transparent = false;
  int m_borderStyle = 0;  // 0 none, 1 flat, 2 and -1 sunken, 3 raised
  std::string m_caption;
  CPolice m_font{"Arial", 10};
  int m_textFormat = CHTMLDrawer::kLeft | CHTMLDrawer::kWordBreak;
  wxBitmap m_picture;            // the element's picture, when it has one
  bool m_stretch = false, m_keepProportions = false;
  int m_imageAlignment = 0;  // 0 centre, 1 left, 2 right
  int m_mediaType = -1;      // the media resource's type; -1 none
};

// A caption laid out once and drawn again while its text, font, colour,
// format and box stay: paints come again and again (ticks, drags, scrolls).
struct SCaptionCache {
  CHTMLLayout m_layout;
  std::string m_text;
  CPolice m_font;
  std::uint32_t m_colour = 0;
  int m_format = 0;
  CRectPixels m_rect;
  bool m_laidOut = false;
};
// The HTML caption in `rect`, through `cache` when there is one.
void DrawCaptionText(wxDC& dc, const std::string& text, const CPolice& font, std::uint32_t colour,
                     const CRectPixels& rect, int format, SCaptionCache* cache);

void DrawElementBackground(wxDC& dc, const wxSize& size, const SElementLook& look);
void DrawElementImage(wxDC& dc, const SElementLook& look, const wxRect& box);
void DrawElementCaption(wxDC& dc, const SElementLook& look, const wxSize& size, int left, const std::string& text,
                        bool hasPlayButton, SCaptionCache* cache = nullptr);
// A label as CControlStatic paints it: background, picture, caption.
void DrawLabel(wxDC& dc, const wxSize& size, const SElementLook& look, bool hasPlayButton,
               SCaptionCache* cache = nullptr);

class CControlStatic : public wxControl {
 public:
  enum : unsigned { kMsgPlay = 1034 };
  CControlStatic(wxWindow* parent, int elementIndex, const wxRect& rect, SElementLook look);

  wxWindow* GetPlayButton() const { return m_playButton; }
  void DrawLabel(wxDC& dc, const wxSize& size) const;
  const SElementLook& GetLook() const { return m_look; }
  // A dynamic caption filled again; repaints.
  void SetCaption(const std::string& caption);

 private:
  void OnPaint(wxPaintEvent&);
  int m_elementIndex;
  SElementLook m_look;
  wxWindow* m_playButton = nullptr;
};

class CControlButton : public wxButton {
 public:
  enum : unsigned { kMsgClicked = 1046 };
  CControlButton(wxWindow* parent, int elementIndex, const wxRect& rect, const std::string& caption);
};

}  // namespace duvodi
