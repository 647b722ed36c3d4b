/*
 * Maps a command id to a toolbar icon in two steps. CommandIcon first looks for a standard art id
 * and asks wxArtProvider for it; when there is none, or the provider has no such picture, GlyphOf
 * picks a glyph and Drawn paints it on a 16x16 bitmap. The background colour is then turned into
 * the transparent part. Nothing is cached, so each call makes its icon anew.
 */
#include "authoring/shell/frame/CommandIcons.h"

#include <wx/artprov.h>
#include <wx/bmpbndl.h>
#include <wx/dcmemory.h>


namespace duvodi {

namespace {

// The side of the square in pixels. The shapes in DrawGlyph use fixed coordinates made for 16 and
// do not scale with this constant; only the letters are centred by it.
constexpr int kSize = 16;

// A drawn glyph: lines and boxes on a transparent 16x16 square.
enum class Glyph { AlignLeft, AlignTop, SameWidth, SameHeight, SpaceAcross, SpaceDown, Library, Properties,
                   Compile, Screen, Web, Zelphi, Test, QuestionMode, RoutingMode, ScreenMode, Bold, Italic,
                   Underline, TextColour, BackColour, None };

// An id without a case gives None, which draws nothing and so ends as a fully transparent icon. A
// new command needs a case here as well as one in DrawGlyph.
Glyph GlyphOf(unsigned id) {
  switch (id) {
    case 32783: return Glyph::AlignLeft;
    case 32784: return Glyph::AlignTop;
    case 32787: return Glyph::SameWidth;
    case 32788: return Glyph::SameHeight;
    case 32791: return Glyph::SpaceAcross;
    case 32792: return Glyph::SpaceDown;
    case 32947: return Glyph::Library;
    case 32773: return Glyph::Properties;
    case 33131: return Glyph::Compile;
    case 32804: return Glyph::Screen;
    case 32811: return Glyph::Web;
    case 33120: return Glyph::Zelphi;
    case 32809: return Glyph::Test;
    case 32837: return Glyph::QuestionMode;
    case 32846: return Glyph::RoutingMode;
    case 32838: return Glyph::ScreenMode;
    case 33050: return Glyph::Bold;
    case 33051: return Glyph::Italic;
    case 33052: return Glyph::Underline;
    case 33053: return Glyph::TextColour;
    case 33054: return Glyph::BackColour;
    default: return Glyph::None;
  }
}

void DrawLetter(wxDC& dc, const char* text, const wxColour& colour, wxFontStyle style = wxFONTSTYLE_NORMAL,
                bool underline = false) {
  wxFont font(wxFontInfo(9).Family(wxFONTFAMILY_SWISS).Bold().Style(style).Underlined(underline));
  dc.SetFont(font);
  dc.SetTextForeground(colour);
  // The text is measured with the font just set, then centred: an extent of 8 by 14 puts it at x =
  // (16 - 8) / 2 = 4 and y = (16 - 14) / 2 = 1.
  const wxSize extent = dc.GetTextExtent(text);
  dc.DrawText(text, (kSize - extent.x) / 2, (kSize - extent.y) / 2);
}

void DrawGlyph(wxDC& dc, Glyph glyph) {
  const wxColour ink(40, 60, 110);
  const wxColour accent(60, 140, 60);
  // The default pen and brush for every shape; cases that need other colours set their own, which
  // is harmless to later icons since each drawing gets a new DC.
  dc.SetPen(wxPen(ink, 1));
  dc.SetBrush(wxBrush(wxColour(170, 200, 240)));
  switch (glyph) {
    case Glyph::AlignLeft:
      dc.DrawLine(2, 1, 2, 15);
      dc.DrawRectangle(3, 3, 10, 4);
      dc.DrawRectangle(3, 9, 6, 4);
      break;
    case Glyph::AlignTop:
      dc.DrawLine(1, 2, 15, 2);
      dc.DrawRectangle(3, 3, 4, 10);
      dc.DrawRectangle(9, 3, 4, 6);
      break;
    case Glyph::SameWidth:
      dc.DrawRectangle(2, 2, 12, 4);
      dc.DrawRectangle(2, 9, 12, 4);
      break;
    case Glyph::SameHeight:
      dc.DrawRectangle(2, 2, 4, 12);
      dc.DrawRectangle(9, 2, 4, 12);
      break;
    case Glyph::SpaceAcross:
      // Bars 4 wide starting at 1, 6 and 11 cover 1-4, 6-9 and 11-14, leaving one free pixel
      // between neighbours. SpaceDown does the same with rows.
      for (int x : {1, 6, 11}) dc.DrawRectangle(x, 4, 4, 8);
      break;
    case Glyph::SpaceDown:
      for (int y : {1, 6, 11}) dc.DrawRectangle(4, y, 8, 4);
      break;
    case Glyph::Library:
      // Steps of 4 with a width of 4 make the three boxes touch, unlike the spaced bars above.
      for (int x : {2, 6, 10}) dc.DrawRectangle(x, 2, 4, 12);
      break;
    case Glyph::Properties:
      dc.DrawRectangle(2, 2, 12, 12);
      for (int y : {5, 8, 11}) dc.DrawLine(4, y, 12, y);
      break;
    case Glyph::Compile: DrawLetter(dc, "C", ink); break;
    case Glyph::Screen:
      dc.DrawRectangle(1, 2, 14, 10);
      dc.DrawLine(5, 14, 11, 14);
      break;
    case Glyph::Web:
      dc.DrawCircle(8, 8, 6);
      dc.DrawLine(2, 8, 14, 8);
      dc.DrawLine(8, 2, 8, 14);
      break;
    case Glyph::Zelphi: DrawLetter(dc, "Z", accent); break;
    case Glyph::Test: {
      dc.SetBrush(wxBrush(accent));
      const wxPoint play[] = {{4, 2}, {13, 8}, {4, 14}};
      dc.DrawPolygon(3, play);
      break;
    }
    case Glyph::QuestionMode: DrawLetter(dc, "Q", ink); break;
    case Glyph::RoutingMode: DrawLetter(dc, "F", ink); break;
    case Glyph::ScreenMode: DrawLetter(dc, "E", ink); break;
    case Glyph::Bold: DrawLetter(dc, "G", *wxBLACK); break;
    case Glyph::Italic: DrawLetter(dc, "I", *wxBLACK, wxFONTSTYLE_ITALIC); break;
    case Glyph::Underline: DrawLetter(dc, "S", *wxBLACK, wxFONTSTYLE_NORMAL, true); break;
    case Glyph::TextColour:
      DrawLetter(dc, "A", *wxBLACK);
      // Without a pen the red bar has no outline; it fills rows 13 to 15, the bottom of the
      // square, over whatever the letter drew there.
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.SetBrush(*wxRED_BRUSH);
      dc.DrawRectangle(2, 13, 12, 3);
      break;
    case Glyph::BackColour:
      dc.SetBrush(*wxYELLOW_BRUSH);
      dc.DrawRectangle(2, 2, 12, 12);
      break;
    case Glyph::None: break;
  }
}

// Drawn over the command bars' mask colour, which becomes transparent.
wxBitmap Drawn(Glyph glyph) {
  // Each pixel of exactly this grey turns transparent, so a glyph must not use it as a colour of
  // its own.
  const wxColour mask(192, 192, 192);
  wxBitmap bitmap(kSize, kSize, 24);
  {
    // The inner block ends the DC's hold on the bitmap before the mask is computed from it;
    // wxWidgets expects a bitmap to be free of any DC by then.
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(mask));
    dc.Clear();
    DrawGlyph(dc, glyph);
  }
  // The bitmap takes ownership of the mask, so it is not deleted here.
  bitmap.SetMask(new wxMask(bitmap, mask));
  return bitmap;
}

}  // namespace

wxBitmapBundle CommandIcon(unsigned id) {
  wxArtID art;
  switch (id) {
    case 57600: art = wxART_NEW; break;
    case 57601: art = wxART_FILE_OPEN; break;
    case 57603: art = wxART_FILE_SAVE; break;
    case 57643: art = wxART_UNDO; break;
    case 57644: art = wxART_REDO; break;
    case 57664: art = wxART_HELP; break;
    default: break;
  }
  // An art id left empty means the command has no standard picture, and the provider is not asked.
  if (!art.empty()) {
    wxBitmapBundle themed = wxArtProvider::GetBitmapBundle(art, wxART_TOOLBAR, wxSize(kSize, kSize));
    if (themed.IsOk()) return themed;
  }
  return wxBitmapBundle(Drawn(GlyphOf(id)));
}

}  // namespace duvodi
