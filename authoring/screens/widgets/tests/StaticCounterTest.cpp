/*
 * Checks the seven-segment counter, the buffered drawing helper and the slider's background
 * handling. The geometry, position, mask and padding tests call static functions and need no
 * window. The others work on real windows or bitmaps and skip when there is no display. The
 * counter's mouse tests call its handlers directly, a press, then moves, then a release, and read
 * back the value and text it holds.
 */
#include "authoring/screens/widgets/MySliderControl.h"
#include "authoring/screens/widgets/StaticCounter.h"
#include "authoring/screens/widgets/StaticDC.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <memory>

using duvodi::CStaticCounter;

TEST(StaticCounter, SegmentGeometryFollowsTheHeightAndTheBand) {
  // At height 58 the band costs the segments 3 pixels of length, 20 down to 17, and leaves the
  // thickness at 3. At height 10 both measures are still 1.
  struct Case {
    int height;
    bool band;
    int thickness, length;
  } cases[] = {{58, true, 3, 17}, {58, false, 3, 20}, {10, true, 1, 1}, {100, false, 6, 35}};
  for (const Case& c : cases) {
    int t = 0, l = 0;
    CStaticCounter::Geometry(c.height, c.band, 10, t, l);
    EXPECT_EQ(t, c.thickness) << c.height << " " << c.band;
    EXPECT_EQ(l, c.length) << c.height << " " << c.band;
  }
}

TEST(StaticCounter, CharactersAdvanceByKindAroundAColon) {
  const int t = 3, l = 17;
  const std::vector<int> x = CStaticCounter::Positions("12:34", t, l);
  ASSERT_EQ(x.size(), 5u);
  // With t 3 and l 17 the five positions are 0, 29, 49, 67 and 96: a digit before a digit advances
  // by 29, a digit before the colon by 20, the colon itself by 18.
  EXPECT_EQ(x[0], 0);
  EXPECT_EQ(x[1] - x[0], l + 4 * t);
  EXPECT_EQ(x[2] - x[1], t + l);
  EXPECT_EQ(x[3] - x[2], l + 1);
  EXPECT_EQ(x[4] - x[3], l + 4 * t);
}

TEST(StaticCounter, DigitsLightTheirSegments) {
  // Bits 7 to 1 stand for one segment each and bit 0 stays clear. '8' lights all seven, 0xFE; '0'
  // lacks just 0x02, the middle segment, which is the one '-' lights.
  const std::pair<char, int> masks[] = {{'0', 0xFC}, {'1', 0x60}, {'2', 0xDA}, {'3', 0xF2}, {'4', 0x66},
                                        {'5', 0xB6}, {'6', 0xBE}, {'7', 0xE0}, {'8', 0xFE}, {'9', 0xF6},
                                        {'-', 0x02}, {'x', 0},    {' ', 0}};
  for (const auto& [c, mask] : masks) EXPECT_EQ(CStaticCounter::SegmentMask(c), mask) << c;
  // Spaces go on the left, and text longer than the width is kept whole.
  EXPECT_EQ(CStaticCounter::Padded("7", 3), "  7");
  EXPECT_EQ(CStaticCounter::Padded("1234", 3), "1234");
}

namespace {

// The counter is a child of the frame, so destroying the frame takes the counter with it.
struct CounterWindow {
  CounterWindow() : frame(new wxFrame(nullptr, wxID_ANY, "counter")), counter(new CStaticCounter(frame, wxID_ANY)) {}
  ~CounterWindow() { frame->Destroy(); }
  wxFrame* frame;
  CStaticCounter* counter;
};

}  // namespace

TEST(StaticCounter, ClicksStepTheValueWithinItsRange) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CounterWindow w;
  CStaticCounter& c = *w.counter;
  // True steps down and false steps up; here 0 - 1 is held at 0.
  c.MouseDown(true, 10);
  c.MouseUp();
  EXPECT_FLOAT_EQ(c.m_value, 0.0f);  // held at the minimum
  c.MouseDown(false, 10);
  c.MouseUp();
  EXPECT_FLOAT_EQ(c.m_value, 1.0f);
  EXPECT_EQ(c.m_text, "001");
  // In decimal mode a click is worth 0.01 instead of 1, so 1 becomes 1.01.
  c.m_decimal = true;
  c.m_format = "%.2f";
  c.MouseDown(false, 10);
  c.MouseUp();
  EXPECT_EQ(c.m_text, "1.01");
}

TEST(StaticCounter, DraggingAddsUnitsOrHundredthsAndStopsAtTheMaximum) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CounterWindow w;
  CStaticCounter& c = *w.counter;
  c.MouseDown(true, 10);
  // Each move adds the distance since the one before, 5 and then 2, so 0 becomes 7.
  c.MouseMove(15);
  c.MouseMove(17);
  c.MouseUp();  // the last move covered distance: no click step
  EXPECT_FLOAT_EQ(c.m_value, 7.0f);
  EXPECT_EQ(c.m_text, "007");
  c.MouseDown(true, 0);
  // 7 + 500 is cut to the maximum of 100.
  c.MouseMove(500);
  c.MouseUp();
  EXPECT_FLOAT_EQ(c.m_value, 100.0f);
  c.m_value = 0.0f;
  c.m_decimal = true;
  c.m_format = "%.2f";
  c.MouseDown(false, 0);
  c.MouseMove(25);
  c.MouseUp();
  EXPECT_NEAR(c.m_value, 0.25f, 1e-5);
  EXPECT_EQ(c.m_text, "0.25");
}

TEST(StaticCounter, NothingChangesWhileNotEditable) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CounterWindow w;
  CStaticCounter& c = *w.counter;
  c.m_editable = false;
  c.MouseDown(false, 0);
  c.MouseMove(30);
  c.MouseUp();
  EXPECT_FLOAT_EQ(c.m_value, 0.0f);
  // Still the initial text: a value that had been formatted again would show three digits, as in
  // the click test.
  EXPECT_EQ(c.m_text, "0");
}

TEST(StaticCounter, AFormatOfTheWrongKindFallsBackToAPlainNumber) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CounterWindow w;
  CStaticCounter& c = *w.counter;
  c.m_value = 12.0f;
  // The value is a single number: %s would take it for a string pointer, and two conversions would
  // ask for a second argument.
  c.m_format = "%s";
  EXPECT_EQ(c.FormatValue(), "12");
  c.m_format = "%d%d";
  EXPECT_EQ(c.FormatValue(), "12");
}

TEST(StaticCounter, PaintingDrawsLitSegmentsOnTheBackground) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CounterWindow w;
  CStaticCounter& c = *w.counter;
  c.m_text = "8";
  c.m_bandShown = false;
  wxBitmap bitmap(60, 58, 24);
  {
    // The inner scope ends the DC, which releases the bitmap before it is converted to an image.
    wxMemoryDC dc(bitmap);
    c.Draw(dc, wxSize(60, 58));
  }
  const wxImage image = bitmap.ConvertToImage();
  // t 3, L 20: the middle segment runs at y = L + 3t = 29 from x = 2t.
  EXPECT_EQ(image.GetGreen(10, 29), 255);
  EXPECT_EQ(image.GetRed(10, 29), 100);
  EXPECT_EQ(image.GetGreen(55, 50), 0);  // background
}

TEST(StaticDC, BufferedDrawingReachesTheTargetOnlyWhenDone) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  wxBitmap target(40, 30, 24);
  wxMemoryDC dc(target);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  {
    // The buffer takes the target's own coordinates and copies its picture over when it is
    // destroyed at the end of this scope.
    duvodi::CStaticDC buffer(dc, wxRect(10, 5, 20, 20));
    EXPECT_TRUE(buffer.IsBuffered());
    buffer.GetDC().SetBrush(*wxRED_BRUSH);
    buffer.GetDC().SetPen(*wxRED_PEN);
    buffer.GetDC().DrawRectangle(10, 5, 20, 20);
    wxColour before;
    dc.GetPixel(15, 10, &before);
    EXPECT_EQ(before, *wxWHITE);
  }
  dc.SelectObject(wxNullBitmap);
  const wxImage image = target.ConvertToImage();
  EXPECT_EQ(image.GetRed(15, 10), 255);
  EXPECT_EQ(image.GetGreen(15, 10), 0);
  EXPECT_EQ(image.GetGreen(5, 10), 255);  // outside the rectangle
}

TEST(MySliderControl, WhiteOfTheChannelShowsTheBackgroundTakenOnce) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  wxImage control(2, 1), background(2, 1);
  control.SetRGB(0, 0, 255, 255, 255);
  control.SetRGB(1, 0, 0, 0, 0);
  background.SetRGB(0, 0, 10, 200, 30);
  background.SetRGB(1, 0, 10, 200, 30);
  const wxImage combined = duvodi::CMySliderControl::CombineChannel(control, background);
  EXPECT_EQ(combined.GetGreen(0, 0), 200);
  EXPECT_EQ(combined.GetGreen(1, 0), 0);

  auto* frame = new wxFrame(nullptr, wxID_ANY, "slider");
  auto* slider = new duvodi::CMySliderControl(frame, wxID_ANY, 5, 0, 10, wxPoint(0, 0), wxSize(50, 20));
  wxImage first(100, 100);
  first.SetRGB(wxRect(0, 0, 100, 100), 1, 2, 3);
  wxImage second(100, 100);
  second.SetRGB(wxRect(0, 0, 100, 100), 200, 200, 200);
  slider->TakeBackground(wxBitmap(first));
  // The second call is ignored, so red stays 1 and does not become 200.
  slider->TakeBackground(wxBitmap(second));
  ASSERT_TRUE(slider->HasBackground());
  EXPECT_EQ(slider->GetBackground().ConvertToImage().GetRed(1, 1), 1);
  frame->Destroy();
}
