// The label and push button of a screen, and what every control draws in
// common: background, borders, picture, play button.
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "authoring/screens/controls/ControlResponse.h"
#include "authoring/screens/controls/ControlStatic.h"
#include "nuvcmn/MediaResource.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::CControlButton;
using duvodi::CControlStatic;
using duvodi::SElementLook;

namespace {

// The label drawn over a bitmap first filled with `under`.
wxImage LabelDrawn(const CControlStatic& label, wxSize size, const wxColour& under = *wxGREEN) {
  // The depth is fixed at 24 bits, so the pixels read back do not depend on the display's own
  // depth.
  wxBitmap bitmap(size, 24);
  wxMemoryDC dc(bitmap);
  // This colour stays visible wherever the label paints nothing; the transparent cases below look
  // for its green.
  dc.SetBackground(wxBrush(under));
  dc.Clear();
  label.DrawLabel(dc, size);
  // wxWidgets wants a bitmap out of its memory DC before it is converted, so it is released first.
  dc.SelectObject(wxNullBitmap);
  return bitmap.ConvertToImage();
}
// Gives the pixel as CSS text, so a failed comparison prints a readable colour. Css() formats the
// expected colour the same way, and the match is exact, without tolerance.
std::string LabelPixel(const wxImage& image, int x, int y) {
  return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)).GetAsString(wxC2S_CSS_SYNTAX).ToStdString();
}
std::string Css(const wxColour& c) { return c.GetAsString(wxC2S_CSS_SYNTAX).ToStdString(); }
wxBitmap RedSquare(int w, int h) {
  wxImage image(w, h);
  image.SetRGB(wxRect(0, 0, w, h), 255, 0, 0);
  return wxBitmap(image);
}

// Each case draws a 60 x 20 label straight into a bitmap, so the frame is never shown. A display
// is still needed because real windows are created.
TEST(ControlStatic, BackgroundAndBordersByStyle) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "labels");
  // Read from the system at run time, so the expected edges follow the theme in use.
  const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
  const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
  const wxColour white(255, 255, 255);
  const struct {
    const char* what;
    int border;
    bool transparent;
    wxColour topLeft, bottomRight, inside;
  } cases[] = {
      {"none", 0, false, white, white, white},
      {"flat: the DC's black pen", 1, false, *wxBLACK, *wxBLACK, white},
      {"sunken", 2, false, shadow, highlight, white},
      {"-1 draws like 2", -1, false, shadow, highlight, white},
      {"raised", 3, false, highlight, shadow, white},
      {"unknown: none", 9, false, white, white, white},
      {"transparent without border draws nothing", 0, true, *wxGREEN, *wxGREEN, *wxGREEN},
      {"transparent keeps its border", 1, true, *wxBLACK, *wxBLACK, *wxGREEN},
  };
  for (const auto& c : cases) {
    SElementLook look;
    look.m_borderStyle = c.border;
    look.m_transparent = c.transparent;
    auto* label = new CControlStatic(frame, 0, wxRect(0, 0, 60, 20), look);
    const wxImage image = LabelDrawn(*label, wxSize(60, 20));
    // Pixel (0, 0) lies on both the top and left edges, (59, 19) on both the bottom and right
    // ones, so two corners are enough to tell sunken from raised.
    EXPECT_EQ(LabelPixel(image, 0, 0), Css(c.topLeft)) << c.what;
    EXPECT_EQ(LabelPixel(image, 59, 19), Css(c.bottomRight)) << c.what;
    EXPECT_EQ(LabelPixel(image, 30, 10), Css(c.inside)) << c.what;
  }
  // Destroying a frame only queues its deletion; the rounds let it happen, and the labels go with
  // it as its children.
  frame->Destroy();
  nuvtest::PumpRounds(3);
}

// The columns follow from a label 100 pixels wide: a centred picture of 10 covers columns 45 to
// 54, so 50 is red and 40 is white.
TEST(ControlStatic, ThePictureIsPlacedByItsAlignment) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "labels");
  const wxColour red(255, 0, 0), white(255, 255, 255);
  const struct {
    const char* what;
    int w, h, alignment;
    bool stretch;
    int redX, whiteX;  // a column that is red, one that is not (row 15)
  } cases[] = {
      {"centred", 10, 10, 0, false, 50, 40},
      {"left", 10, 10, 1, false, 2, 20},
      {"right", 10, 10, 2, false, 97, 80},
      {"wider than the label, right: from the left edge", 150, 10, 2, false, 0, -1},
      {"stretched", 10, 10, 0, true, 5, -1},
  };
  for (const auto& c : cases) {
    SElementLook look;
    look.m_picture = RedSquare(c.w, c.h);
    look.m_imageAlignment = c.alignment;
    look.m_stretch = c.stretch;
    auto* label = new CControlStatic(frame, 0, wxRect(0, 0, 100, 30), look);
    const wxImage image = LabelDrawn(*label, wxSize(100, 30));
    EXPECT_EQ(LabelPixel(image, c.redX, 15), Css(red)) << c.what;
    // A whiteX of -1 marks the pictures that fill the row, where no white column is left to test.
    if (c.whiteX >= 0) {
      EXPECT_EQ(LabelPixel(image, c.whiteX, 15), Css(white)) << c.what;
    }
    // A picture 10 high in a label 30 high starts at row (30 - 10) / 2 = 10. The stretched one is
    // left out, since it does not keep its own height.
    if (!c.stretch) {
      // Centred vertically whatever the alignment: rows 10 to 19.
      EXPECT_EQ(LabelPixel(image, c.redX, 9), Css(white)) << c.what;
      EXPECT_EQ(LabelPixel(image, c.redX, 10), Css(red)) << c.what;
      EXPECT_EQ(LabelPixel(image, c.redX, 19), Css(red)) << c.what;
      EXPECT_EQ(LabelPixel(image, c.redX, 20), Css(white)) << c.what;
    }
  }
  // A response's picture sits after its indicator: 200 twips put it at x = 17.
  duvodi::SResponseLook response;
  response.m_caption = "Oui";
  // Five pixels from x = 17 cover columns 17 to 21; centred in a height of 30 they cover rows 12
  // to 16.
  response.m_picture = RedSquare(5, 5);
  response.m_imageAlignment = 1;
  auto* control = new duvodi::CControlResponse(frame, 1002, wxRect(0, 0, 160, 30), response);
  wxBitmap bitmap(160, 30, 24);
  {
    // The bitmap is not filled beforehand, unlike in LabelDrawn, so the white expected beside the
    // picture has to come from DrawResponse. The inner scope releases the bitmap before it is
    // converted.
    wxMemoryDC dc(bitmap);
    control->DrawResponse(dc, wxSize(160, 30), false);
  }
  const wxImage drawn = bitmap.ConvertToImage();
  EXPECT_EQ(LabelPixel(drawn, 17, 14), Css(red));
  EXPECT_EQ(LabelPixel(drawn, 16, 14), Css(white));
  EXPECT_EQ(LabelPixel(drawn, 21, 12), Css(red));
  EXPECT_EQ(LabelPixel(drawn, 22, 14), Css(white));
  frame->Destroy();
  nuvtest::PumpRounds(3);
}

TEST(ControlStatic, SoundsGetAPlayButtonWhoseClickTheScreenHears) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "labels", wxPoint(0, 0), wxSize(400, 200));
  wxPanel* screen = new wxPanel(frame);
  std::vector<std::pair<unsigned, platform::ui::WPARAM>> messages;
  // The range takes in both numbers expected at the end, 1034 and 1046. Messages are kept in order
  // of arrival, so the final check also covers their order.
  platform::ui::BindMessageRange(*screen, 1034, 1049,
                                 [&](unsigned message, platform::ui::WPARAM w, platform::ui::LPARAM) {
                                   messages.emplace_back(message, w);
                                   return platform::ui::LRESULT(0);
                                 });
  SElementLook look;
  look.m_caption = "Ecoutez";
  look.m_mediaType = CMediaResource::kPicture;
  auto* picture = new CControlStatic(screen, 3, wxRect(10, 10, 200, 40), look);
  EXPECT_EQ(picture->GetPlayButton(), nullptr) << "a picture has no play button";
  look.m_mediaType = CMediaResource::kSound;
  auto* sound = new CControlStatic(screen, 4, wxRect(10, 60, 200, 40), look);
  ASSERT_NE(sound->GetPlayButton(), nullptr);
  // The rectangle is relative to the control: 200 - 20 - 2 = 178 across and (40 - 20) / 2 = 10
  // down. The response lower on the screen therefore expects the same one.
  EXPECT_EQ(sound->GetPlayButton()->GetRect(), wxRect(178, 10, 20, 20));
  duvodi::SResponseLook responseLook;
  responseLook.m_caption = "Oui";
  responseLook.m_mediaType = CMediaResource::kVideo;
  // This index, not the window id 1005, is the value expected with the play message.
  responseLook.m_elementIndex = 5;
  auto* response = new duvodi::CControlResponse(screen, 1005, wxRect(10, 110, 200, 40), responseLook);
  ASSERT_NE(response->GetPlayButton(), nullptr);
  EXPECT_EQ(response->GetPlayButton()->GetRect(), wxRect(178, 10, 20, 20));
  auto* button = new CControlButton(screen, 7, wxRect(220, 10, 100, 30), "Carte");
  EXPECT_EQ(button->GetId(), 1007);
  frame->Show();
  // The simulator moves the real pointer and clicks whatever is under it, so the frame has to be
  // on screen first.
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return frame->IsShownOnScreen(); }, 3000));
  nuvtest::PumpRounds(10);
  wxUIActionSimulator mouse;
  for (wxWindow* target : {sound->GetPlayButton(), response->GetPlayButton(), static_cast<wxWindow*>(button)}) {
    // Waiting for the count to grow past this value lets each click be handled before the next
    // one, which keeps the order of messages fixed.
    const std::size_t before = messages.size();
    mouse.MouseMove(target->ClientToScreen(wxPoint(target->GetSize().x / 2, target->GetSize().y / 2)));
    nuvtest::PumpRounds(5);
    mouse.MouseClick();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return messages.size() > before; }, 2000));
  }
  using Seen = std::vector<std::pair<unsigned, platform::ui::WPARAM>>;
  // The play buttons of the sound and the response send 1034 with their element's index; the push
  // button sends 1046 with 0. Equality of the whole list also rules out extra messages.
  EXPECT_EQ(messages, (Seen{{1034, 4}, {1034, 5}, {1046, 0}}));
  // An unset variable and an empty one both skip the picture, which checks nothing.
  if (const char* dir = std::getenv("NUV_SCREENSHOT_DIR"); dir && *dir) {
    nuvtest::PumpRounds(5);
    wxClientDC client(screen);
    const wxSize size = screen->GetClientSize();
    wxBitmap shot(size, 24);
    wxMemoryDC dc(shot);
    dc.Blit(0, 0, size.x, size.y, &client, 0, 0);
    dc.SelectObject(wxNullBitmap);
    // wxWidgets registers only the BMP handler by default; looking first avoids adding a second
    // PNG one.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    shot.SaveFile(std::string(dir) + "/duvodi-screen-labels.png", wxBITMAP_TYPE_PNG);
  }
  frame->Destroy();
  nuvtest::PumpRounds(5);
}

}  // namespace
