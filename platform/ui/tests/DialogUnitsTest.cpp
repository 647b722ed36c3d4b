#include "platform/ui/DialogUnits.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/button.h>
#include <wx/dcscreen.h>
#include <wx/fontenum.h>
#include <wx/settings.h>

#include <set>
#include <string>

using namespace platform::ui;

namespace {

TEST(DialogUnits, TemplateRectanglesScaleByTheCharacterCell) {
  struct Case {
    CDlgRect rect;
    int cellWidth, cellHeight;
    CPixelRect expected;
  };
  const Case cases[] = {
      {CDlgRect::FromXYWH(0, 0, 4, 8), 6, 13, {0, 0, 6, 13}},
      {CDlgRect::FromXYWH(7, 7, 50, 14), 6, 13, {11, 11, 75, 23}},   // 10.5 and 11.375 round up
      {CDlgRect::FromXYWH(1, 3, 1, 1), 7, 16, {2, 6, 2, 2}},         // 1.75, 6, right 3.5 -> 4
      {{-4, -8, 0, 0}, 8, 16, {-8, -16, 8, 16}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MapDialogRect(c.rect, c.cellWidth, c.cellHeight), c.expected)
        << c.rect.left << "," << c.rect.top;
}

TEST(DialogUnits, AControlIsPlacedWhereTheWindowsOwnConversionPutsIt) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  auto* dialog = new wxDialog(nullptr, wxID_ANY, "units");
  auto* button = new wxButton(dialog, wxID_OK, "OK");
  CDlgRect rect = CDlgRect::FromXYWH(7, 150, 50, 14);
  MoveToDialogRect(*button, rect);
  wxPoint topLeft = dialog->ConvertDialogToPixels(wxPoint(7, 150));
  wxPoint bottomRight = dialog->ConvertDialogToPixels(wxPoint(57, 164));
  EXPECT_EQ(button->GetPosition(), topLeft);
  EXPECT_EQ(button->GetSize(), wxSize(bottomRight.x - topLeft.x, bottomRight.y - topLeft.y));
  EXPECT_GT(topLeft.y, 150);  // dialog units are not pixels
  EXPECT_EQ(DialogToPixels(*dialog, 4, 8), dialog->ConvertDialogToPixels(wxSize(4, 8)));
  dialog->Destroy();
}

}  // namespace

namespace {

// The window tests see one font family whatever the machine holds: the test
// main points fontconfig at its own configuration.
TEST(TestFonts, TheWindowTestsSeeTheirOwnFontFamilyOnly) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  const wxArrayString faces = wxFontEnumerator::GetFacenames();
  std::set<std::string> seen;
  for (const wxString& face : faces) seen.insert(std::string(face.utf8_str()));
  // The toolkit lists its generic names beside the real families.
  for (const char* generic : {"Sans", "Serif", "Monospace", "System-ui"}) seen.erase(generic);
  EXPECT_EQ(seen, (std::set<std::string>{"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"}));
  EXPECT_EQ(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFaceName(), "DejaVu Sans");
  // A family the machine might hold falls back to the same sans face.
  wxFont asked(wxFontInfo(10).FaceName("Liberation Sans"));
  wxScreenDC dc;
  dc.SetFont(asked);
  wxFont sans(wxFontInfo(10).FaceName("DejaVu Sans"));
  const wxSize a = dc.GetTextExtent("BOUCLEMARQUE");
  dc.SetFont(sans);
  EXPECT_EQ(a, dc.GetTextExtent("BOUCLEMARQUE"));
}

}  // namespace
