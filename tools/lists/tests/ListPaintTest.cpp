// Owner drawing on a memory bitmap: where the highlight, the tint, the
// icons, the check boxes, the focus mark and the texts land in a row, for
// the list engine over a recording window. Nothing is shown on screen.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imaglist.h>

#include <memory>
#include <string>

#include "platform/ui/testing/TestSupport.h"
#include "tools/lists/ListBase.h"
#include "tools/lists/ListPaintDC.h"
#include "tools/lists/tests/FakeListWindow.h"

using namespace nuvratools;

namespace {

constexpr int kWidth = 200, kHeight = 60;

class ListPaintTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    if (!m_frame) m_frame = new wxFrame(nullptr, wxID_ANY, "paint");  // never shown
    m_window = std::make_unique<nuvtest::CFakeListWindow>();
    m_list = std::make_unique<CListBase>();
    L().AttachWindow(m_window.get());
    L().SetOwnerDrawn(true);
    const int widths[] = {50, 60, 70};  // A 0-50, B 50-110, C 110-180
    for (int c = 0; c < 3; ++c) {
      SListColumn column;
      column.text = std::string(1, static_cast<char>('A' + c));
      column.width = widths[c];
      column.format = c == 2 ? kFormatRight : kFormatLeft;
      L().InsertColumn(c, column);
    }
    for (long i = 0; i < 2; ++i) {
      L().InsertItem(i, "r" + std::to_string(i) + "c0", i);
      L().SetItemText(i, 2, "r" + std::to_string(i) + "c2");
    }
    W().background = {255, 255, 255};
  }
  void TearDown() override {
    if (m_frame) m_frame->Destroy();
    m_frame = nullptr;
  }
  CListBase& L() { return *m_list; }
  nuvtest::CFakeListWindow& W() { return *m_window; }

  // Paints every row and returns the picture.
  wxImage Paint(unsigned state0, bool focus, bool themed, wxImageList* small = nullptr,
                const wxBitmap* backgroundImage = nullptr) {
    wxBitmap bitmap(kWidth, kHeight, 24);
    {
      wxMemoryDC dc(bitmap);
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
      CListPaintDC painter(dc, *m_frame, *wxWHITE, small, nullptr,
                           (L().GetExtendedStyle() & kExCheckBoxes) != 0);
      painter.SetBackgroundImage(backgroundImage);
      SDrawEnv env;
      env.hasFocus = focus;
      env.showSelectionAlways = true;
      env.themed = themed;
      L().DrawItem(painter, 0, state0, env);
      L().DrawItem(painter, 1, 0, env);
      highlight = painter.System(EListColour::kHighlight);
      buttonFace = painter.System(EListColour::kButtonFace);
      hot = painter.System(EListColour::kHot);
    }
    return bitmap.ConvertToImage();
  }
  static SListColour At(const wxImage& image, int x, int y) {
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
  }
  // The columns of a strip of the picture that are not white.
  static std::vector<int> InkColumns(const wxImage& image, int left, int right, int top,
                                     int bottom) {
    std::vector<int> xs;
    for (int x = left; x < right; ++x)
      for (int y = top; y < bottom; ++y)
        if (!(At(image, x, y) == SListColour{255, 255, 255})) {
          xs.push_back(x);
          break;
        }
    return xs;
  }

  std::unique_ptr<nuvtest::CFakeListWindow> m_window;
  std::unique_ptr<CListBase> m_list;
  wxFrame* m_frame = nullptr;
  SListColour highlight, buttonFace, hot;
};

enum class EExpect { kHighlight, kButtonFace, kHot, kWhite, kTint, kNotWhite };

TEST_F(ListPaintTest, TheHighlightTheTintAndTheHotColourFallWhereTheRowSaysAcrossCases) {
  struct SCase {
    const char* name;
    std::uint32_t style;
    unsigned state;
    bool focus, themed, hotItem, movedLabel;
    int sortColumn;
    int x;  // in row 0
    EExpect expect;
  };
  const unsigned sel = kStateSelected;
  const SCase cases[] = {
      // Label column only: the band of the text (2 + 4 x 7 + 2 pixels).
      {"label band", 0, sel, true, false, false, false, 0, 20, EExpect::kHighlight},
      {"label beyond its band", 0, sel, true, false, false, false, 0, 40, EExpect::kWhite},
      {"next cell without full row", 0, sel, true, false, false, false, 0, 80, EExpect::kWhite},
      {"full row", kExFullRowSelect, sel, true, false, false, false, 0, 80, EExpect::kHighlight},
      {"full row, last cell", kExFullRowSelect, sel, true, false, false, false, 0, 150,
       EExpect::kHighlight},
      {"without the focus", kExFullRowSelect, sel, false, false, false, false, 0, 80,
       EExpect::kButtonFace},
      {"the hot item", kExFullRowSelect | kExOneClickActivate, sel, true, false, true, false, 0, 80,
       EExpect::kHot},
      {"unselected: the tinted sort column", 0, 0, true, false, false, false, 2, 80,
       EExpect::kTint},
      {"unselected: other cells", 0, 0, true, false, false, false, 2, 20, EExpect::kWhite},
      {"selected full row over the tint", kExFullRowSelect, sel, true, false, false, false, 2, 80,
       EExpect::kHighlight},
      {"themed full row", kExFullRowSelect, sel, true, true, false, false, 0, 150,
       EExpect::kNotWhite},
      // Column 0 dragged to the third place: B, displayed first, is the label column.
      {"moved label column", 0, sel, true, false, false, true, 0, 20, EExpect::kHighlight},
      {"column 0 displayed third", 0, sel, true, false, false, true, 0, 150, EExpect::kWhite},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    L().SetExtendedStyle(0, c.style);
    L().SetItemText(0, 1, c.movedLabel ? "r0c1" : "");
    L().SetLabelColumnMovable(true);
    if (c.movedLabel) {
      ASSERT_TRUE(L().SetColumnOrderArray({1, 2, 0}));
    }
    if (c.sortColumn) {
      L().ColorSortColumn(true, 0);
      L().SetSortColumn(c.sortColumn);
    }
    if (c.hotItem) L().OnHotTrack(L().SubItemHitTest(10, 10), true);
    ASSERT_EQ(L().HotItem(), c.hotItem ? 0 : -1);
    const wxImage image = Paint(c.state, c.focus, c.themed);
    const SListColour got = At(image, c.x, 1);  // above the glyphs
    switch (c.expect) {
      case EExpect::kHighlight:
        EXPECT_EQ(got, highlight);
        break;
      case EExpect::kButtonFace:
        EXPECT_EQ(got, buttonFace);
        break;
      case EExpect::kHot:
        EXPECT_EQ(got, hot);
        break;
      case EExpect::kWhite:
        EXPECT_EQ(got, (SListColour{255, 255, 255}));
        break;
      case EExpect::kTint:
        EXPECT_EQ(got, (SListColour{247, 247, 247}));
        break;
      case EExpect::kNotWhite:
        EXPECT_NE(got, (SListColour{255, 255, 255}));
        break;
    }
    // Row 1 is never selected: white where it has no tint.
    EXPECT_EQ(At(image, 20, 21), (SListColour{255, 255, 255}));
  }
}

TEST_F(ListPaintTest, ASelectedIconIsBlendedWithAQuarterOfTheSelectionColourWithoutATheme) {
  wxImage red(16, 16);
  red.SetRGB(wxRect(0, 0, 16, 16), 255, 0, 0);
  wxImageList images(16, 16, false, 1);
  images.Add(wxBitmap(red));
  W().iconWidth = 16;
  L().SetItemImage(0, 0, 0);
  L().SetItemImage(1, 0, 0);
  // The icon sits 4 pixels in, centred in the 20-pixel row: 4-20 by 2-18.
  struct SCase {
    const char* name;
    unsigned state;
    bool focus, themed, blended;
  };
  const SCase cases[] = {
      {"selected with the focus", kStateSelected, true, false, true},
      {"selected without the focus", kStateSelected, false, false, false},
      {"not selected", 0, true, false, false},
      {"themed", kStateSelected, true, true, false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    const wxImage image = Paint(c.state, c.focus, c.themed, &images);
    const SListColour expected =
        c.blended ? SListColour{(3 * 255 + highlight.red + 2) / 4, (highlight.green + 2) / 4,
                                (highlight.blue + 2) / 4}
                  : SListColour{255, 0, 0};
    EXPECT_EQ(At(image, 12, 10), expected);
    EXPECT_EQ(At(image, 5, 3), expected);
    EXPECT_NE(At(image, 2, 10), (SListColour{255, 0, 0}));   // the gap before it
    EXPECT_EQ(At(image, 12, 30), (SListColour{255, 0, 0}));  // row 1, never selected
  }
  // The label's text starts after the icon.
  SListRect label;
  ASSERT_TRUE(L().GetLabelRect(0, 0, label));
  EXPECT_EQ(label.left, 20);
}

TEST_F(ListPaintTest, CheckBoxesAreTheStateImagesTickedOrNot) {
  L().SetExtendedStyle(kExCheckBoxes, kExCheckBoxes);
  W().checkBoxes = true;
  L().SetCheck(0, true);
  const wxImage image = Paint(0, true, false);
  SListRect state;
  ASSERT_TRUE(L().GetStateImageRect(0, state));
  EXPECT_EQ(state.left, 4);
  const auto ink0 = InkColumns(image, state.left, state.right, 0, 20);
  const auto ink1 = InkColumns(image, state.left, state.right, 20, 40);
  EXPECT_FALSE(ink0.empty());
  EXPECT_FALSE(ink1.empty());
  EXPECT_TRUE(InkColumns(image, 0, state.left, 0, 40).empty());  // the gap stays clear
  // Ticked and unticked boxes differ.
  bool differ = false;
  for (int x = state.left; x < state.right; ++x)
    for (int y = 0; y < 20; ++y) differ = differ || !(At(image, x, y) == At(image, x, y + 20));
  EXPECT_TRUE(differ);
}

TEST_F(ListPaintTest, TextsKeepToTheirCellsAndTheirAlignment) {
  L().SetItemText(0, 0, "a label far longer than its column");
  const wxImage image = Paint(0, true, false);
  // The cut label ends with an ellipsis inside its text rectangle (right 2 in).
  const auto label = InkColumns(image, 0, 110, 0, 20);
  ASSERT_FALSE(label.empty());
  EXPECT_LE(label.back(), 48);
  // Column C is right-aligned: its text lies in the cell's right half.
  const auto right = InkColumns(image, 110, 180, 0, 20);
  ASSERT_FALSE(right.empty());
  EXPECT_GT(right.front(), 145);
  EXPECT_LE(right.back(), 180 - 6);
}

TEST_F(ListPaintTest, TheFocusMarkRunsRoundTheFocusedRowOnlyWithTheFocus) {
  L().SetExtendedStyle(kExFullRowSelect, kExFullRowSelect);
  L().SetItemText(0, 0, "");
  L().SetItemText(0, 2, "");
  EXPECT_FALSE(InkColumns(Paint(kStateFocused, true, false), 0, kWidth, 0, 1).empty());
  EXPECT_TRUE(InkColumns(Paint(kStateFocused, false, false), 0, kWidth, 0, 1).empty());
  EXPECT_TRUE(InkColumns(Paint(0, true, false), 0, kWidth, 0, 1).empty());
}

// A background image shows wherever a cell is erased: under unselected
// cells, beside the selection band, not under the highlight or the tint,
// and the background colour where the image ends.
TEST_F(ListPaintTest, TheBackgroundImageShowsWhereCellsAreErased) {
  wxImage picture(100, kHeight);  // over A and half of B
  picture.SetRGB(wxRect(0, 0, 100, kHeight), 250, 220, 120);
  const wxBitmap image(picture);
  const SListColour shown{250, 220, 120}, white{255, 255, 255};
  L().ColorSortColumn(true, 3);  // C, from 110, beyond the image
  L().SetSortColumn(2);          // B: its tint covers the image
  const wxImage tintedB = Paint(kStateSelected, true, false, nullptr, &image);
  L().SetSortColumn(3);
  const wxImage tintedC = Paint(kStateSelected, true, false, nullptr, &image);
  struct SCase {
    const char* name;
    const wxImage* picture;
    int x, y;
    SListColour expect;
  };
  const SListColour tint = L().TintColour();
  const SCase cases[] = {
      {"selected row, label band", &tintedC, 20, 2, highlight},
      {"selected row, beside the band", &tintedC, 40, 2, shown},
      {"selected row, next cell", &tintedC, 80, 10, shown},
      {"unselected row, label cell", &tintedC, 40, 30, shown},
      {"unselected row, where the image ends", &tintedC, 105, 30, white},
      {"the tinted column beyond the image", &tintedC, 150, 22, tint},
      {"the tinted column over the image", &tintedB, 80, 30, tint},
      {"the other cells beside the tint", &tintedB, 40, 30, shown},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(At(*c.picture, c.x, c.y), c.expect);
  }
}

}  // namespace
