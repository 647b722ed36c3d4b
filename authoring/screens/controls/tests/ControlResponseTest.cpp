// The response control's indicators as drawn, and its clicks.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "authoring/screens/controls/ControlResponse.h"
#include "authoring/screens/controls/ResponseGeometry.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::CControlResponse;
using duvodi::SResponseLook;

namespace {

// Draws the response into an off-screen bitmap, with the tick and the size given here and not the
// control's own. One control can thus be drawn in both states without being changed, and no window
// needs to be shown.
wxImage Drawn(const CControlResponse& control, bool ticked, wxSize size = wxSize(160, 30)) {
  wxBitmap bitmap(size, 24);
  wxMemoryDC dc(bitmap);
  control.DrawResponse(dc, size, ticked);
  // Releases the bitmap from the DC before its pixels are read.
  dc.SelectObject(wxNullBitmap);
  return bitmap.ConvertToImage();
}
// Dark means that the three channels add up to less than 200 out of 765. A middle grey of 128
// gives 384 and does not count, so a grey filling is not taken for a mark.
bool Dark(const wxImage& image, int x, int y) {
  return image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 200;
}
// Whether the dot or the tick shows: a dark pixel near the box's centre.
bool MarkShown(const wxImage& image) {
  // Columns 6 to 10 and rows 12 to 17 lie well inside the 12-pixel box, so its dark outline is
  // never counted as a mark.
  for (int x = 6; x <= 10; ++x)
    for (int y = 12; y <= 17; ++y)
      if (Dark(image, x, y)) return true;
  return false;
}

TEST(ControlResponse, IndicatorsTickedUntickedAndReadOnly) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "responses");
  const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  // 200 twips: a 12-pixel box at (2, 9); its centre is (8, 15).
  const struct {
    const char* what;
    int style;
    bool readOnly, ticked;
    bool centreDark;
  } cases[] = {
      {"radio ticked", 0, false, true, true},          {"radio unticked", 0, false, false, false},
      {"radio read-only ticked", 0, true, true, false}, {"check box ticked", 1, false, true, true},
      {"check box unticked", 1, false, false, false},  {"check box read-only ticked", 1, true, true, false},
  };
  for (const auto& c : cases) {
    // The window made from this look is a child of the frame and goes when the frame is destroyed
    // at the end.
    SResponseLook look;
    look.m_style = c.style;
    look.m_readOnly = c.readOnly;
    look.m_caption = "Oui";
    auto* control = new CControlResponse(frame, 1002, wxRect(0, 0, 160, 30), look);
    const wxImage image = Drawn(*control, c.ticked);
    EXPECT_EQ(MarkShown(image), c.centreDark) << c.what;
    if (c.readOnly) {
      // The pixel (6, 12) is inside the box but off its centre, so it shows the filling: the
      // button face colour when read-only.
      EXPECT_EQ(wxColour(image.GetRed(6, 12), image.GetGreen(6, 12), image.GetBlue(6, 12)), face)
          << c.what << ": grey inside";
    }
  }
  // The frame style: a 4-pixel frame in the frame colour when ticked only.
  SResponseLook framed;
  framed.m_style = 2;
  // Red is in the lowest byte, as in the system's colour values.
  framed.m_frameColour = 0x0000FF;  // red
  framed.m_caption = "Image";
  auto* control = new CControlResponse(frame, 1003, wxRect(0, 0, 160, 30), framed);
  const wxImage ticked = Drawn(*control, true), unticked = Drawn(*control, false);
  // Row 3 is the last row of a 4-pixel frame that covers rows 0 to 3, so a thinner frame would
  // fail here. Column 80 is the middle of the width, away from the corners.
  EXPECT_EQ(ticked.GetRed(80, 3), 255);
  EXPECT_EQ(ticked.GetGreen(80, 3), 0);
  // Red alone would not tell the two apart, since white has red 255 too; green is 0 in the frame
  // and 255 on white.
  EXPECT_EQ(unticked.GetGreen(80, 3), 255) << "no frame at all";
  if (const char* dir = std::getenv("NUV_SCREENSHOT_DIR"); dir && *dir) {
    // Six samples, three styles unticked and ticked, each 22 high and 23 apart, take 138 of the
    // 140 rows.
    wxBitmap sheet(170, 140, 24);
    wxMemoryDC dc(sheet);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    int y = 0;
    for (int style : {0, 1, 2}) {
      for (bool t : {false, true}) {
        SResponseLook look;
        look.m_style = style;
        look.m_caption = t ? "<b>Oui</b>, coch\xC3\xA9" : "Non";
        look.m_prefixWithCode = true;
        look.m_entryCode = t ? "1" : "2";
        auto* sample = new CControlResponse(frame, 1004, wxRect(0, 0, 160, 22), look);
        wxBitmap one(160, 22, 24);
        {
          // This DC has to be gone before the sample's bitmap is drawn onto the sheet, hence the
          // inner block.
          wxMemoryDC part(one);
          sample->DrawResponse(part, wxSize(160, 22), t);
        }
        dc.DrawBitmap(one, 5, y);
        y += 23;
      }
    }
    dc.SelectObject(wxNullBitmap);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    sheet.SaveFile(std::string(dir) + "/duvodi-screen-responses.png", wxBITMAP_TYPE_PNG);
  }
  frame->Destroy();
  nuvtest::PumpRounds(3);
}

// The sizes are compared first, and the bytes only if they agree: with a smaller second image the
// comparison would read past its data. Each pixel has three bytes.
bool SameImage(const wxImage& a, const wxImage& b) {
  return a.GetSize() == b.GetSize() &&
         std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
}
// A rough measure of how much text is drawn, used to tell a long caption from a short one.
int DarkPixels(const wxImage& image) {
  int n = 0;
  for (int x = 0; x < image.GetWidth(); ++x)
    for (int y = 0; y < image.GetHeight(); ++y) n += Dark(image, x, y) ? 1 : 0;
  return n;
}

// A paint keeps the caption's layout; a new caption or a new size lays it out
// again: each paint draws what a fresh drawing of the control draws.
// The radio's ring is whole on any background: walking out from the box's
// centre in each of eight directions meets a pixel of another colour than
// the background just inside the box's edge.
TEST(ControlResponse, TheRadioRingShowsInEightDirectionsOnWhiteAndOnDark) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "ring");
  const duvodi::SResponseGeometry g = duvodi::ResponseGeometry(200, 160, 30, true, 0, 0);
  // The right and bottom edges lie just past the last pixel, hence the - 1. For a box from 2 to 14
  // the centre is 7.5 and the radius 6.
  const double cx = (g.m_boxLeft + g.m_boxRight - 1) / 2.0, cy = (g.m_boxTop + g.m_boxBottom - 1) / 2.0;
  const double r = (g.m_boxRight - g.m_boxLeft) / 2.0;
  // White, and a dark blue: with red in the lowest byte, 0x400000 is blue 64 alone.
  for (std::uint32_t back : {0xFFFFFFu, 0x400000u}) {
    SResponseLook look;
    look.m_caption = "Oui";
    look.m_backColour = back;
    auto* control = new CControlResponse(frame, 1002, wxRect(0, 0, 160, 30), look);
    for (bool ticked : {false, true}) {
      const wxImage image = Drawn(*control, ticked);
      const int br = back & 0xFF, bg = (back >> 8) & 0xFF, bb = (back >> 16) & 0xFF;
      for (int direction = 0; direction < 8; ++direction) {
        const double angle = direction * 3.14159265358979 / 4;
        bool seen = false;
        // Samples from 1.5 pixels inside the radius to half a pixel outside, in quarter steps: 4.5
        // to 6.5 for a radius of 6. Starting close to the edge keeps the dot in the middle from
        // passing for the ring.
        for (double d = r - 1.5; d <= r + 0.5; d += 0.25) {
          const int x = static_cast<int>(std::lround(cx + d * std::cos(angle)));
          // The sine is subtracted because rows count downwards, so 90 degrees points up.
          const int y = static_cast<int>(std::lround(cy - d * std::sin(angle)));
          const int diff = std::abs(image.GetRed(x, y) - br) + std::abs(image.GetGreen(x, y) - bg) +
                           std::abs(image.GetBlue(x, y) - bb);
          // The differences of the three channels are added and must exceed 40, so a barely tinted
          // pixel does not count as the ring.
          seen = seen || diff > 40;
        }
        EXPECT_TRUE(seen) << "background " << std::hex << back << std::dec << ", direction " << direction * 45
                          << (ticked ? ", ticked" : "");
      }
    }
  }
  frame->Destroy();
}

TEST(ControlResponse, ThePaintedCaptionFollowsANewCaptionAndANewSize) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "responses");
  SResponseLook look;
  look.m_caption = "Oui";
  auto* control = new CControlResponse(frame, 1002, wxRect(0, 0, 300, 40), look);
  // Paints through PaintResponse, which uses the control's own tick, and reads the client size
  // afresh at each call, so it follows SetSize. Drawn goes through DrawResponse and serves as the
  // reference.
  const auto painted = [&] {
    wxBitmap bitmap(control->GetClientSize(), 24);
    wxMemoryDC dc(bitmap);
    control->PaintResponse(dc);
    dc.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
  };
  const wxImage first = painted();
  EXPECT_TRUE(SameImage(first, Drawn(*control, false, control->GetClientSize())));
  // The second paint can use the layout kept by the first, and must give the same pixels.
  EXPECT_TRUE(SameImage(painted(), first)) << "painted again the same";
  // The last literal is split because e is a hexadecimal digit: joined to the escape before it, it
  // would be read as part of the character's code.
  control->SetCaption("Oui, tout \xC3\xA0 fait d'accord avec cette id\xC3\xA9" "e");
  const wxImage longer = painted();
  EXPECT_TRUE(SameImage(longer, Drawn(*control, false, control->GetClientSize()))) << "the new caption";
  // Guards the comparison above, which would also hold if both drawings still showed the old short
  // caption.
  EXPECT_GT(DarkPixels(longer), 3 * DarkPixels(first));
  control->SetSize(wxSize(120, 40));
  const wxImage narrow = painted();
  EXPECT_TRUE(SameImage(narrow, Drawn(*control, false, control->GetClientSize()))) << "wrapped to the new width";
  // Set on the control itself, since PaintResponse takes no tick; the reference gets the same
  // state as an argument.
  control->SetTicked(true);
  EXPECT_TRUE(SameImage(painted(), Drawn(*control, true, control->GetClientSize()))) << "ticked";
  frame->Destroy();
  nuvtest::PumpRounds(3);
}

TEST(ControlResponse, AClickIsReportedAndTheOwnerDecidesTheTick) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "responses", wxPoint(0, 0), wxSize(300, 200));
  wxPanel* screen = new wxPanel(frame);
  std::vector<unsigned> messages;
  // Bound on the panel because the control reports to its parent. The range is wider than the two
  // messages expected, so another one from it would show up in the list.
  platform::ui::BindMessageRange(*screen, 1036, 1043, [&](unsigned message, platform::ui::WPARAM, platform::ui::LPARAM) {
    messages.push_back(message);
    return platform::ui::LRESULT(0);
  });
  SResponseLook look;
  look.m_caption = "Oui";
  auto* control = new CControlResponse(screen, 1002, wxRect(10, 10, 160, 30), look);
  frame->Show();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return frame->IsShownOnScreen(); }, 3000));
  nuvtest::PumpRounds(10);
  wxUIActionSimulator mouse;
  // The point (8, 15) is the centre of the box in a control 30 pixels high.
  mouse.MouseMove(control->ClientToScreen(wxPoint(8, 15)));
  nuvtest::PumpRounds(5);
  mouse.MouseClick();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return !messages.empty(); }, 2000));
  // A left click sends 1038, once.
  EXPECT_EQ(messages, (std::vector<unsigned>{1038}));
  EXPECT_FALSE(control->IsTicked()) << "the click only reports";
  control->SetTicked(true);
  EXPECT_TRUE(control->IsTicked());
  // The pointer has not moved, so the right click lands on the same control; it sends 1043 and no
  // second 1038.
  mouse.MouseClick(wxMOUSE_BTN_RIGHT);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return messages.size() == 2; }, 2000));
  EXPECT_EQ(messages.back(), 1043u);
  frame->Destroy();
  nuvtest::PumpRounds(5);
}

}  // namespace
