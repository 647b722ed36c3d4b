// What the designer draws of each element kind, read back pixel by pixel on
// a white and on a dark element: the combo's box and arrow, the list's and
// the entry's sunken frames, the button's raised one, the sample texts, the
// stopwatch's counter, the media icons, the ticked indicators and the
// response block's panes as the live block lays them out.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "authoring/screens/controls/ControlResponseBlock.h"
#include "authoring/screens/controls/ElementPreview.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/SampleFixture.h"

using namespace duvodi;

namespace {

wxColour Rgb(std::uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

wxImage Drawn(std::int16_t kind, const wxSize& size, const SElementLooks& looks, const SBlockLayout* block = nullptr,
              const wxColour& under = *wxGREEN) {
  wxBitmap bitmap(size, 24);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(under));
    dc.Clear();
    DrawTracker(dc, kind, size, looks, nullptr, block);
  }
  return bitmap.ConvertToImage();
}

bool Near(const wxImage& image, int x, int y, const wxColour& colour, int tolerance = 40) {
  return std::abs(image.GetRed(x, y) - colour.Red()) + std::abs(image.GetGreen(x, y) - colour.Green()) +
             std::abs(image.GetBlue(x, y) - colour.Blue()) <=
         tolerance;
}

std::string At(const wxImage& image, int x, int y) {
  return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y))
      .GetAsString(wxC2S_CSS_SYNTAX)
      .ToStdString();
}

// Pixels of a box near `colour`.
int Count(const wxImage& image, const wxRect& box, const wxColour& colour, int tolerance = 60) {
  int n = 0;
  for (int y = box.y; y < box.GetBottom() + 1; ++y)
    for (int x = box.x; x < box.GetRight() + 1; ++x) n += Near(image, x, y, colour, tolerance) ? 1 : 0;
  return n;
}

SElementLooks LooksWith(std::uint32_t back, std::uint32_t text, const std::string& caption) {
  CElement e(kElemLabel);
  e.m_backColour = back;
  e.m_textColour = text;
  e.m_border = 0;
  e.m_transparent = 0;
  e.m_police = CPolice("Arial", 12);
  e.SetLibelle(caption);
  return LooksOf(e, 0, nullptr, {});
}

}  // namespace

TEST(ElementPreview, EachTrackerKindDrawsItsMarksOnWhiteAndOnDark) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
  const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
  const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  const wxSize size(160, 40);
  const wxRect inner(4, 4, size.x - 8, size.y - 8);
  for (const auto& [name, back, text] : std::vector<std::tuple<const char*, std::uint32_t, std::uint32_t>>{
           {"white", 0xFFFFFF, 0x000000}, {"dark", 0x302010, 0x64FF64}}) {
    SCOPED_TRACE(name);
    const SElementLooks looks = LooksWith(back, text, "Caption");
    {
      // The combo: a box 17 pixels high, its sunken frame, the arrow on its last 16 pixels.
      SElementLooks transparent = looks;
      transparent.m_element.m_transparent = true;
      const wxImage combo = Drawn(kElemResponseCombo, size, transparent);
      EXPECT_TRUE(Near(combo, 20, 8, Rgb(back))) << "filled though transparent: " << At(combo, 20, 8);
      EXPECT_TRUE(Near(combo, 20, 0, shadow)) << At(combo, 20, 0);
      EXPECT_TRUE(Near(combo, 20, kComboBoxHeight - 1, highlight)) << At(combo, 20, 16);
      EXPECT_TRUE(Near(combo, 20, kComboBoxHeight + 2, *wxGREEN)) << "below the box";
      EXPECT_TRUE(Near(combo, size.x - kComboArrowWidth / 2, 8, *wxBLACK)) << "the arrow: " << At(combo, 152, 8);
      EXPECT_TRUE(Near(combo, size.x - kComboArrowWidth + 3, 3, face)) << "the arrow's button";
    }
    for (std::int16_t kind : {kElemResponseList, kElemHierarchicalList}) {
      const wxImage list = Drawn(kind, size, looks);
      EXPECT_TRUE(Near(list, 0, 20, shadow)) << kind;
      EXPECT_TRUE(Near(list, 20, 0, shadow)) << kind;
      EXPECT_TRUE(Near(list, size.x - 1, 20, highlight)) << kind;
      EXPECT_TRUE(Near(list, 20, size.y - 1, highlight)) << kind;
      EXPECT_TRUE(Near(list, 20, 20, Rgb(back))) << kind;
    }
    {
      // Entries: sunken, the sample in the element's text colour.
      for (std::int16_t kind : {kElemNumeric, kElemOpen, kElemDate, kElemTime}) {
        const wxImage entry = Drawn(kind, size, looks);
        EXPECT_TRUE(Near(entry, 0, 20, shadow)) << kind;
        EXPECT_TRUE(Near(entry, size.x - 1, 20, highlight)) << kind;
        EXPECT_GT(Count(entry, inner, Rgb(text)), 10) << kind << ": no sample text";
      }
      // The longest sample reaches further right than the shortest.
      const wxImage date = Drawn(kElemDate, size, looks), time = Drawn(kElemTime, size, looks);
      EXPECT_GT(Count(date, wxRect(50, 4, 60, 32), Rgb(text)), Count(time, wxRect(50, 4, 60, 32), Rgb(text)));
    }
    {
      // A button: the face, its raised frame and its caption.
      const wxImage button = Drawn(kElemActionButton, size, looks);
      EXPECT_TRUE(Near(button, 3, 3, face)) << At(button, 3, 3);
      EXPECT_TRUE(Near(button, 20, 0, highlight));
      EXPECT_TRUE(Near(button, 20, size.y - 1, shadow));
      EXPECT_GT(Count(button, inner, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)), 10) << "no caption";
    }
    {
      // The stopwatch: its counter centred in the text colour, no frame.
      const wxImage watch = Drawn(kElemStopwatch, size, looks);
      EXPECT_TRUE(Near(watch, 0, 0, Rgb(back)));
      EXPECT_GT(Count(watch, wxRect(40, 4, 80, 32), Rgb(text)), 20) << "no 00:00.000";
      EXPECT_EQ(Count(watch, wxRect(0, 4, 30, 32), Rgb(text)), 0) << "not centred";
    }
    {
      // Broadcast: play then stop; recording: record then stop; 32 pixels each.
      const wxSize media(80, 40);
      const wxImage broadcast = Drawn(kElemBroadcast, media, looks);
      EXPECT_TRUE(Near(broadcast, 12, 16, wxColour(0, 150, 0))) << At(broadcast, 12, 16);
      EXPECT_TRUE(Near(broadcast, 48, 16, wxColour(40, 40, 40))) << At(broadcast, 48, 16);
      const wxImage recording = Drawn(kElemRecording, media, looks);
      EXPECT_TRUE(Near(recording, 16, 16, wxColour(220, 0, 0))) << At(recording, 16, 16);
      EXPECT_TRUE(Near(recording, 48, 16, wxColour(40, 40, 40))) << At(recording, 48, 16);
      EXPECT_TRUE(Near(recording, 70, 16, *wxGREEN)) << "nothing beyond the icons";
    }
    {
      // Responses are drawn ticked: a radio's dot, a check box's tick.
      const wxImage radio = Drawn(kElemSingle, size, looks);
      const int half = (200 / 15) / 2, top = (size.y - 2 * half) / 2;
      EXPECT_TRUE(Near(radio, 2 + half, top + half, wxSystemSettings::GetColour(wxSYS_COLOUR_3DDKSHADOW)))
          << "no dot: " << At(radio, 2 + half, top + half);
      EXPECT_GT(Count(radio, wxRect(5 * half / 2 + 10, 4, 80, 32), Rgb(text)), 10) << "no caption";
      SElementLooks check = looks;
      check.m_response.m_style = 1;
      const wxImage box = Drawn(kElemMultiple, size, check);
      int dark = 0;
      for (int y = top + 2; y < top + 2 * half - 2; ++y)
        for (int x = 4; x < 2 * half; ++x) dark += box.GetRed(x, y) + box.GetGreen(x, y) + box.GetBlue(x, y) < 400 ? 1 : 0;
      EXPECT_GT(dark, 4) << "no tick";
    }
    {
      // A label: its caption; a gauge: the element's own frame.
      const wxImage label = Drawn(kElemLabel, size, looks);
      EXPECT_GT(Count(label, inner, Rgb(text)), 10);
      SElementLooks framed = looks;
      framed.m_element.m_borderStyle = 2;
      const wxImage gauge = Drawn(kElemGauge, size, framed);
      EXPECT_TRUE(Near(gauge, 0, 20, shadow));
      EXPECT_TRUE(Near(gauge, 20, 20, Rgb(back)));
    }
  }
}

// The response block: its border, then the live block's panes, a header
// label over two ticked responses, an entry and a combo.
TEST(ElementPreview, TheResponseBlockDrawsThePanesOfTheLiveLayout) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  auto cell = [](int row, int column, std::int16_t kind, const std::string& text) {
    SBlockCell c;
    c.m_pane.m_row = row;
    c.m_pane.m_column = column;
    c.m_pane.m_kind = kind;
    c.m_pane.m_hasControl = true;
    c.m_pane.m_position = 3;
    c.m_text = text;
    return c;
  };
  const SBlockLayout layout =
      LayOutBlock({cell(0, 0, kElemLabel, "<b>Header</b>"), cell(0, 1, kElemLabel, "Second"),
                   cell(1, 0, kElemSingle, "Oui"), cell(1, 1, kElemSingle, "Non"), cell(2, 0, kElemNumeric, ""),
                   cell(2, 1, kElemResponseCombo, "")},
                  {0, 20, 40, 70}, {0, 90, 180});
  ASSERT_EQ(layout.m_rects.size(), 6u);
  EXPECT_EQ(layout.m_width, 180);
  EXPECT_EQ(layout.m_height, 70);
  SElementLooks looks = LooksWith(0xFFFFFF, 0, "");
  const wxSize size(layout.m_width + 2 * kBlockBorder, layout.m_height + 2 * kBlockBorder);
  const wxImage block = Drawn(kElemResponseBlock, size, looks, &layout);
  EXPECT_TRUE(Near(block, 0, 30, *wxBLACK)) << "the border";
  EXPECT_TRUE(Near(block, size.x - 1, 30, *wxBLACK)) << "the border";
  const wxColour dot = wxSystemSettings::GetColour(wxSYS_COLOUR_3DDKSHADOW);
  for (int pane : {2, 3}) {
    const CRectPixels& r = layout.m_rects[static_cast<std::size_t>(pane)];
    const int half = (200 / 15) / 2;
    const int x = kBlockBorder + r.left + 2 + half, y = kBlockBorder + r.top + (r.Height() - 2 * half) / 2 + half;
    EXPECT_TRUE(Near(block, x, y, dot)) << "pane " << pane << ": " << At(block, x, y);
  }
  EXPECT_GT(Count(block, wxRect(1, 1, 89, 19), *wxBLACK), 10) << "the header's caption";
  // The entry: sunken, 3 pixels inside its cell.
  const CRectPixels& entry = layout.m_rects[4];
  EXPECT_TRUE(Near(block, kBlockBorder + entry.left + 20, kBlockBorder + entry.top + 3,
                   wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
  // The combo: the arrow at the cell's right.
  const CRectPixels& combo = layout.m_rects[5];
  EXPECT_TRUE(Near(block, kBlockBorder + combo.right - kComboArrowWidth / 2,
                   kBlockBorder + combo.top + (combo.Height() - kComboBoxHeight) / 2 + kComboBoxHeight / 2 - 1, *wxBLACK));
  // Without a layout only the frame.
  const wxImage bare = Drawn(kElemResponseBlock, size, looks);
  EXPECT_TRUE(Near(bare, 0, 30, *wxBLACK));
  EXPECT_EQ(Count(bare, wxRect(2, 2, size.x - 4, size.y - 4), *wxBLACK), 0);
}

// NUV_SCREENSHOT_DIR=<folder> keeps one picture per tracker kind, each on
// a white element and on a dark one, for the README's gallery.
TEST(ElementPreview, Gallery) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  const char* folder = std::getenv("NUV_SCREENSHOT_DIR");
  if (!folder || !*folder) return;  // pictures are kept only when asked for
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  const struct {
    const char* name;
    std::int16_t kind;
    const char* caption;
    wxSize size;
  } kinds[] = {
      {"label", kElemLabel, "Quel \xC3\xA2ge avez-vous ?", {180, 30}},
      {"response", kElemSingle, "Un homme", {180, 24}},
      {"entry", kElemNumeric, "", {120, 24}},
      {"combo", kElemResponseCombo, "", {180, 24}},
      {"list", kElemResponseList, "", {180, 60}},
      {"gauge", kElemGauge, "", {180, 30}},
      {"button", kElemActionButton, "Valider", {120, 28}},
      {"stopwatch", kElemStopwatch, "", {160, 28}},
      {"broadcast", kElemBroadcast, "", {70, 34}},
      {"recording", kElemRecording, "", {70, 34}},
  };
  for (const auto& k : kinds) {
    wxBitmap picture(2 * k.size.x + 30, k.size.y + 20, 24);
    {
      wxMemoryDC dc(picture);
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
      int x = 10;
      for (const auto& [back, text] : {std::pair<std::uint32_t, std::uint32_t>{0xFFFFFF, 0}, {0x302010, 0x64FF64}}) {
        SElementLooks looks = LooksWith(back, text, k.caption);
        looks.m_element.m_borderStyle = k.kind == kElemGauge ? 2 : 0;
        dc.SetDeviceOrigin(x, 10);
        dc.SetClippingRegion(0, 0, k.size.x, k.size.y);
        DrawTracker(dc, k.kind, k.size, looks);
        dc.DestroyClippingRegion();
        x += k.size.x + 10;
      }
    }
    picture.ConvertToImage().SaveFile(wxString::FromUTF8(std::string(folder) + "/duvodi-tracker-" + k.name + ".png"),
                                      wxBITMAP_TYPE_PNG);
  }
}

// A block's size comes from its panes, laid out for the bundled sample's
// questions: the simple block of a closed question, a numeric one, a
// vertical loop (one row a loop item), the horizontal and the double
// loop, and the one-control form. This engine lays out vertical loops
// only: a horizontal loop level alone gives the simple block, and with a
// vertical one the vertical loop; the one-control form of a closed
// question gives one combo column. The width is the stored one shared between the columns, rows at
// least 20 pixels and grown to their captions; the size is stable once
// stored.
TEST(ElementPreview, ResponseBlockSizesFollowTheirPanes) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  std::string error;
  std::unique_ptr<CQuestionnaire> q = nuvtest::LoadBundledSample(error);
  ASSERT_TRUE(q) << error;
  auto questionOf = [&](const char* shortcut) -> const CQuestion* {
    for (int i = 0; i < q->GetNbreQuestion(); ++i)
      if (q->GetQuestion(i).GetShortcut() == shortcut) return &q->GetQuestion(i);
    return nullptr;
  };
  const struct {
    const char* name;
    const char* question;
    std::int16_t vertical, horizontal, controlType;
    int rows;  // besides the header row
  } cases[] = {
      {"simple, closed", "REGION", 0, 0, 0, 1},
      {"simple, numeric", "AGE", 0, 0, 0, 1},
      {"vertical loop", "AVECQUI", 1, 0, 0, 4},
      {"horizontal loop", "AVECQUI", 0, 1, 0, 1},
      {"double loop on one loop", "AVECQUI", 1, 1, 0, 4},
      {"one control, simple", "REGION", 0, 0, 1, 1},
      {"one control, vertical loop", "AVECQUI", 1, 0, 1, 4},
      {"one control, double loop", "AVECQUI", 1, 1, 1, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CQuestion* question = questionOf(c.question);
    ASSERT_NE(question, nullptr) << c.question;
    // A one-control block of a closed question has one combo per row.
    const int columns = (question->EstFermee() && c.controlType != 1 ? question->GetNbreModalite() : 1) + 1;
    CElement block(kElemResponseBlock);
    block.SetCodeQuestion(question->GetCodeQuestion());
    block.m_rect = CRectDouble(300, 300, 6000, 1050);  // 400 x 70 pixels
    block.SetRBVerticalLoop(c.vertical);
    block.SetRBHorizontalLoop(c.horizontal);
    block.SetRBControlType(c.controlType);
    SBlockLayout layout;
    ASSERT_TRUE(LayOutBlockElement(block, *q, layout));
    EXPECT_EQ(layout.m_rects.size(), static_cast<std::size_t>((c.rows + 1) * columns));
    EXPECT_EQ(layout.m_width, columns * (400 / columns));
    ASSERT_EQ(layout.m_rows.size(), static_cast<std::size_t>(c.rows + 2));
    for (std::size_t r = 1; r < layout.m_rows.size(); ++r)
      EXPECT_GE(layout.m_rows[r] - layout.m_rows[r - 1], 20) << "row " << r - 1;
    EXPECT_EQ(layout.m_height, layout.m_rows.back());
    EXPECT_EQ(block.GetPaneCount(), 0) << "the element keeps no panes";
    // Stored, the size lays out the same again.
    CElement stored(block);
    stored.m_rect.m_width = layout.m_width * 15.0;
    SBlockLayout again;
    ASSERT_TRUE(LayOutBlockElement(stored, *q, again));
    EXPECT_EQ(again.m_width, layout.m_width);
    EXPECT_EQ(again.m_height, layout.m_height);
  }
  // A block of no known question is not laid out: it keeps its stored size.
  CElement unknown(kElemResponseBlock);
  unknown.SetCodeQuestion(987654);
  SBlockLayout none;
  EXPECT_FALSE(LayOutBlockElement(unknown, *q, none));
}
