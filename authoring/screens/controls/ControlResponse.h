// CControlResponse: one response on a screen (exclusive response, kind 2;
// non-exclusive, kind 3; no-answer button, kind 20): a radio, a check box or
// a frame, then the caption (HTML), with the entry code in front when asked.
// It draws the ticked state its owner keeps and reports a click to the
// parent (1038, lParam this) without changing it; a right click sends 1043.
// Its picture sits between the indicator and the caption; a sound or an
// animation gets a play button whose click goes to the parent as 1034.
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>

#include <cstdint>
#include <memory>
#include <string>

#include "nuvcmn/Police.h"
#include "nuvcmn/RectDouble.h"
#include "nuvcmn/draw/HTMLDrawer.h"

class wxDC;

namespace duvodi {

struct SResponseLook {
  int m_style = 0;             // 0 radio, 1 and 3 check box, 2 frame
  int m_indicatorTwips = 200;  // the indicator's size
  int m_alignment = 0;         // of an indicator without text
  std::uint32_t m_frameColour = 0x0000FF;  // 0x00BBGGRR
  std::uint32_t m_textColour = 0;
  std::uint32_t m_backColour = 0xFFFFFF;
  bool m_readOnly = false;
  bool m_prefixWithCode = false;
  std::string m_caption, m_entryCode;
  CPolice m_font{"Arial", 10};
  // The element's picture and media.
  wxBitmap m_picture;
  bool m_stretch = false, m_keepProportions = false;
  int m_imageAlignment = 0;  // 0 centre, 1 left, 2 right
  int m_mediaType = -1;      // a sound or an animation gets a play button
  int m_elementIndex = 0;    // told to the parent when it is clicked
};

struct SCaptionCache;
// The whole response as its control paints it, ticked or not, without a
// window: the designer draws its responses through it too.
void DrawResponseLook(wxDC& dc, const wxSize& size, const SResponseLook& look, bool ticked, bool hasPlayButton,
                      SCaptionCache* cache = nullptr);

class CControlResponse : public wxControl {
 public:
  enum : unsigned { kMsgPlay = 1034, kMsgClicked = 1038, kMsgContextMenu = 1043 };
  CControlResponse(wxWindow* parent, int id, const wxRect& rect, SResponseLook look);
  ~CControlResponse() override;

  bool IsTicked() const { return m_ticked; }
  void SetTicked(bool ticked);  // the owner's; repaints
  const SResponseLook& GetLook() const { return m_look; }
  // A dynamic caption filled again; repaints.
  void SetCaption(const std::string& caption) {
    m_look.m_caption = caption;
    Refresh(false);
  }
  wxWindow* GetPlayButton() const { return m_playButton; }
  // The whole control, ticked or not (the pressed look is drawn ticked).
  void DrawResponse(wxDC& dc, const wxSize& size, bool ticked) const;
  // What a paint draws. Paints come again and again (ticks, presses,
  // scrolling): the caption is laid out once for its text and rectangle.
  void PaintResponse(wxDC& dc) const;

 private:
  void OnPaint(wxPaintEvent&);
  void OnLeftDown(wxMouseEvent&);
  void OnLeftUp(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent&);
  SResponseLook m_look;
  bool m_ticked = false;
  bool m_pressed = false;
  wxWindow* m_playButton = nullptr;
  std::unique_ptr<SCaptionCache> m_caption;
};

}  // namespace duvodi
