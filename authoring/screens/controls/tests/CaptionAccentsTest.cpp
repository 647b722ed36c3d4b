// Accented capitals at the top of a caption box: the accent's ink stays
// inside the control, in the live label and response as the screen shows
// them and in the designer's drawing of the same elements.
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/fontenum.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "authoring/screens/controls/ControlBase.h"
#include "authoring/screens/controls/ControlResponse.h"
#include "authoring/screens/controls/ControlResponseBlock.h"
#include "authoring/screens/controls/ControlStatic.h"
#include "authoring/screens/controls/ElementPreview.h"
#include "authoring/screens/controls/ResponseGeometry.h"
#include "nuvcmn/draw/HTMLDrawer.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::CaptionRect;

namespace {

bool Inked(const wxImage& image, int x, int y) {
  return image.GetRed(x, y) < 250 || image.GetGreen(x, y) < 250 || image.GetBlue(x, y) < 250;
}

// The first row, from `top`, holding ink between columns `left` and `right`; -1 when none.
int FirstInkedRow(const wxImage& image, int top, int bottom, int left, int right) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (Inked(image, x, y)) return y;
  return -1;
}

// The caption's pieces drawn alone, on a window of the screen with `above`
// pixels of room over the control's top and no clip: where its ink truly
// reaches on that screen.
wxWindow* DrawnAlone(wxWindow* parent, wxPoint at, const std::string& text, const CPolice& font,
                     const CRectPixels& box, int format, wxSize size, int above) {
  auto* alone = new wxWindow(parent, wxID_ANY, at, wxSize(size.x, size.y + 2 * above), wxBORDER_NONE);
  alone->SetBackgroundStyle(wxBG_STYLE_PAINT);
  alone->Bind(wxEVT_PAINT, [=](wxPaintEvent&) {
    wxPaintDC dc(alone);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const CHTMLLayout layout = CHTMLDrawer::Layout(platform::ui::CWxTextMeasurer(dc), text, font, 0, box, format);
    dc.SetTextForeground(*wxBLACK);
    for (const CHTMLPiece& p : layout.m_pieces) {
      dc.SetFont(CHTMLDrawer::MakeFont(p.m_font));
      dc.DrawText(wxString::FromUTF8(p.m_text), box.left + p.m_x, above + box.top + p.m_y);
    }
  });
  return alone;
}

// The same on a bitmap, as the designer's drawing of an element is made.
wxImage DrawnAloneOnBitmap(const std::string& text, const CPolice& font, const CRectPixels& box, int format,
                           wxSize size, int above) {
  wxBitmap page(size.x, size.y + 2 * above, 24);
  wxMemoryDC dc(page);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  const CHTMLLayout layout = CHTMLDrawer::Layout(platform::ui::CWxTextMeasurer(dc), text, font, 0, box, format);
  dc.SetTextForeground(*wxBLACK);
  for (const CHTMLPiece& p : layout.m_pieces) {
    dc.SetFont(CHTMLDrawer::MakeFont(p.m_font));
    dc.DrawText(wxString::FromUTF8(p.m_text), box.left + p.m_x, above + box.top + p.m_y);
  }
  dc.SelectObject(wxNullBitmap);
  return page.ConvertToImage();
}

// The control as the screen shows it.
wxImage Read(wxWindow& window) {
  const wxRect rect(window.GetScreenPosition(), window.GetSize());
  wxBitmap shot(rect.width, rect.height, 24);
  {
    wxScreenDC screen;
    nuvtest::ForgetScreenCopy(screen);
    wxMemoryDC dc(shot);
    dc.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
  }
  return shot.ConvertToImage();
}

// The control once it has painted and the screen shows it: two reads alike,
// with ink in the caption's columns.
wxImage Shown(wxWindow& window, int left, int right) {
  auto painted = std::make_shared<int>(0);
  window.Bind(wxEVT_PAINT, [painted](wxPaintEvent& event) {
    ++*painted;
    event.Skip();
  });
  window.Refresh();
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return *painted > 0; }, 3000)) << "never painted";
  wxImage last;
  nuvtest::PumpUntil([&] {
    wxImage now = Read(window);
    const bool settled = last.IsOk() && FirstInkedRow(now, 0, now.GetHeight(), left, right) >= 0 &&
                         std::equal(now.GetData(), now.GetData() + now.GetWidth() * now.GetHeight() * 3, last.GetData());
    last = now;
    return settled;
  }, 3000);
  return last;
}

wxImage Drawn(wxSize size, const std::function<void(wxDC&)>& draw) {
  wxBitmap bitmap(size, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  draw(dc);
  dc.SelectObject(wxNullBitmap);
  return bitmap.ConvertToImage();
}

// Each caption in labels and responses of the fonts below, each as tall as
// a line of its font needs: the test's sans face, its serif face (whose
// large capitals ink above their line) and a bold face; with the second
// family, "Arial" is a face whose capitals' accents rise 3 to 6 pixels. On screen and in the
// designer's drawing, the first inked row of the caption is the one the
// caption drawn alone reaches, and that row is inside the control.
TEST(CaptionAccents, AccentedCapitalsAreWholeAtTheBoxTop) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  const std::string second = nuvtest::EnvValue("NUV_TEST_FONTS");
  if (second == "second" && !wxFontEnumerator::IsValidFacename("Nimbus Sans"))
    GTEST_SKIP() << "the second family (fonts-urw-base35) is not installed";
  struct Font {
    const char* face;
    double points;
    bool bold;
  } fonts[] = {{"Arial", 10, false}, {"Arial", 8, false}, {"DejaVu Serif", 20, false},
               {"DejaVu Serif", 10, false}, {"Times New Roman", 16, true}, {"DejaVu Serif", 30, false},
               {"Georgia", 40, true}};
  const char* captions[] = {"\xC3\x89tiquette 7", "\xC3\x8Ele-de-France", "\xC3\x80 quelle fr\xC3\xA9quence",
                            "\xC3\x87" "a va", "\xC3\x85land"};
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "accents", wxPoint(0, 0), wxSize(640, 240));
  wxPanel* screen = new wxPanel(frame);
  screen->SetBackgroundColour(*wxWHITE);
  frame->Show();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return frame->IsShownOnScreen(); }, 3000));
  int rising = 0;
  for (const Font& f : fonts) {
    const CPolice font(f.face, f.points, f.bold);
    wxBitmap scratch(1, 1, 24);
    wxMemoryDC measureDc(scratch);
    const platform::ui::CWxTextMeasurer measurer(measureDc);
    const int ink = CHTMLDrawer::InkAbove(measurer, font);
    if (ink > 1) ++rising;
    const int line = measurer.LineHeight({f.face, f.points, f.bold, false, false});
    const wxSize size(300, std::max(20, line + CaptionRect(0, 0, 0, false, ink).top + 1));
    for (const char* caption : captions) {
      const std::string where = std::string(caption) + " in " + f.face + " " + std::to_string(f.points);
      duvodi::SElementLook label;
      label.m_caption = caption;
      label.m_font = font;
      duvodi::SResponseLook response;
      response.m_caption = caption;
      response.m_font = font;
      const int responseLeft = duvodi::ResponseGeometry(200, size.x, size.y, true, 0, 0).m_captionX;
      auto* liveLabel = new duvodi::CControlStatic(screen, 1, wxRect(wxPoint(10, 10), size), label);
      auto* liveResponse = new duvodi::CControlResponse(screen, 1002, wxRect(wxPoint(320, 10), size), response);
      const CRectPixels labelBox = CaptionRect(10, size.x, size.y, false, ink);
      const CRectPixels responseBox = CaptionRect(responseLeft, size.x, size.y, false, ink);
      struct Kind {
        const char* name;
        wxImage picture;
        int left, format;
        bool onScreen;
      } kinds[] = {
          {"label", Shown(*liveLabel, labelBox.left, labelBox.right), 10, label.m_textFormat, true},
          {"response", Shown(*liveResponse, responseBox.left, responseBox.right), responseLeft,
           CHTMLDrawer::kLeft | CHTMLDrawer::kWordBreak | CHTMLDrawer::kVCenter, true},
          {"designer label", Drawn(size, [&](wxDC& dc) { duvodi::DrawStaticTracker(dc, size, label); }), 10,
           label.m_textFormat, false},
          {"designer response", Drawn(size, [&](wxDC& dc) { duvodi::DrawResponseTracker(dc, size, response); }),
           responseLeft, CHTMLDrawer::kLeft | CHTMLDrawer::kWordBreak | CHTMLDrawer::kVCenter, false},
      };
      for (const Kind& k : kinds) {
        const CRectPixels box = CaptionRect(k.left, size.x, size.y, false, ink);
        constexpr int kAbove = 20;
        wxImage alone;
        if (k.onScreen) {
          wxWindow* window = DrawnAlone(screen, wxPoint(10, 80), caption, font, box, k.format, size, kAbove);
          alone = Shown(*window, box.left, box.right);
          window->Destroy();
        } else {
          alone = DrawnAloneOnBitmap(caption, font, box, k.format, size, kAbove);
        }
        const int reach = FirstInkedRow(alone, 0, kAbove + size.y, box.left, box.right);
        ASSERT_GE(reach, 0) << where;
        EXPECT_GE(reach, kAbove) << k.name << ": \"" << where << "\" inks " << kAbove - reach
                                 << " pixels above the control";
        // The caption's first line, row by row, as it reaches on its own.
        const int rows = std::min(size.y, box.top + line);
        int unlike = 0;
        for (int y = 0; y < rows; ++y)
          for (int x = box.left; x < box.right; ++x)
            if (Inked(k.picture, x, y) != Inked(alone, x, y + kAbove)) ++unlike;
        EXPECT_EQ(unlike, 0) << k.name << ": \"" << where << "\", first ink at row "
                             << FirstInkedRow(k.picture, 0, size.y, box.left, box.right) << " for " << reach - kAbove;
      }
      liveLabel->Destroy();
      liveResponse->Destroy();
    }
  }
  EXPECT_GT(rising, 0) << "no font of the table inks above its line: the rows test nothing the old box cut";
  frame->Destroy();
  nuvtest::PumpRounds(5);
}

// A response block's header row, as REGION's block shows its regions: each
// header label's accents are whole at the top of its pane.
TEST(CaptionAccents, BlockHeadersKeepTheirAccents) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  if (nuvtest::EnvValue("NUV_TEST_FONTS") == "second" && !wxFontEnumerator::IsValidFacename("Nimbus Sans"))
    GTEST_SKIP() << "the second family (fonts-urw-base35) is not installed";
  const char* headers[] = {"\xC3\x8Ele-de-France", "\xC3\x89tranger", "\xC3\x80 l'ouest"};
  std::vector<duvodi::SBlockCell> cells;
  for (int column = 0; column < 3; ++column) {
    duvodi::SBlockCell header;
    header.m_pane.m_row = 0;
    header.m_pane.m_column = column;
    header.m_pane.m_kind = 1;
    header.m_pane.m_hasControl = true;
    header.m_text = headers[column];
    cells.push_back(header);
    duvodi::SBlockCell response;
    response.m_pane.m_row = 1;
    response.m_pane.m_column = column;
    response.m_pane.m_kind = 2;
    response.m_pane.m_position = 1;
    response.m_pane.m_code = column + 1;
    response.m_pane.m_hasControl = true;
    cells.push_back(response);
  }
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "block", wxPoint(0, 0), wxSize(640, 240));
  wxPanel* screen = new wxPanel(frame);
  screen->SetBackgroundColour(*wxWHITE);
  auto* block = new duvodi::CControlResponseBlock(screen, 3, wxPoint(10, 10), cells, {0, 16, 36}, {0, 140, 280, 420},
                                                  duvodi::SBlockScreen{});
  frame->Show();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return frame->IsShownOnScreen(); }, 3000));
  const CPolice font("Arial", 10);  // the panes' labels draw in it
  wxBitmap scratch(1, 1, 24);
  wxMemoryDC measureDc(scratch);
  const int ink = CHTMLDrawer::InkAbove(platform::ui::CWxTextMeasurer(measureDc), font);
  for (int column = 0; column < 3; ++column) {
    wxWindow* pane = block->Child(2 * column);
    ASSERT_NE(pane, nullptr);
    const wxSize size = pane->GetClientSize();
    const CRectPixels box = CaptionRect(10, size.x, size.y, false, ink);
    constexpr int kAbove = 20;
    const wxImage shown = Shown(*pane, box.left, box.right);
    wxWindow* window = DrawnAlone(screen, wxPoint(10, 120), headers[column], font, box,
                                  CHTMLDrawer::kLeft | CHTMLDrawer::kWordBreak, size, kAbove);
    const wxImage alone = Shown(*window, box.left, box.right);
    window->Destroy();
    const int reach = FirstInkedRow(alone, 0, kAbove + size.y, box.left, box.right);
    EXPECT_GE(reach, kAbove) << headers[column] << " inks " << kAbove - reach << " pixels above its pane";
    EXPECT_EQ(FirstInkedRow(shown, 0, size.y, box.left, box.right), reach - kAbove) << headers[column];
  }
  frame->Destroy();
  nuvtest::PumpRounds(5);
}

}  // namespace
