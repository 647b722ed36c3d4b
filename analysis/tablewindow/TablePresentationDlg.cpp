/*
 * Edits a table's presentation on six notebook pages with a live preview beside them. The pages
 * hold references into the dialog's own presentation and write each accepted change there at once,
 * then call OnPageChanged, which hands the whole presentation to the preview's sample table. Font,
 * title and border pages share that one object, so no gathering step is needed on OK. The dialog
 * builds its windows in OnInitDialog: pages first, then the lists below them, and the preview
 * last.
 */
#include "analysis/tablewindow/TablePresentationDlg.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcbuffer.h>
#include <wx/fontenum.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "analysis/dialogs/ColorComboBox.h"
#include "analysis/shell/LineStyleCombo.h"
#include "analysis/tables/PresentationDefaults.h"
#include "analysis/tables/Tableau.h"
#include "analysis/tablewindow/TableauView.h"
#include "platform/ui/MessageBox.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

using platform::ui::CDialogControl;
using platform::ui::CDialogTemplate;
using platform::ui::CtrlKind;
using platform::ui::IDC_STATIC;

// Accepts a size with the user's decimal separator and blanks around it: with a comma, " 10,5 "
// gives 10.5. On failure the caller's size is left unchanged.
bool ReadFontSize(const std::string& text, char decimal, double& size) {
  std::size_t at = text.find_first_not_of(" \t");
  if (at == std::string::npos) return false;
  std::string number;
  bool digits = false, point = false;
  // A sign is let through here, but "-12" still fails the lower limit of 1 further down.
  if (text[at] == '-' || text[at] == '+') number += text[at++];
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c >= '0' && c <= '9') {
      number += c;
      digits = true;
    } else if (c == decimal && !point) {
      number += '.';
      point = true;
    } else {
      break;
    }
  }
  // Refuses text without a digit and anything but blanks after the number, so "12pt" and "1,2,3"
  // both fail.
  if (!digits || text.find_first_not_of(" \t", at) != std::string::npos) return false;
  // Read in the C locale: the separator has already become a point.
  char* end = nullptr;
  const double value = std::strtod(number.c_str(), &end);
  // A digit string too long for a double reads as infinity and is refused here along with sizes
  // below 1.
  if (!std::isfinite(value) || value < 1) return false;
  size = value;
  return true;
}

// Whole sizes are written without decimals and others with one: 12 gives "12", and 10.5 gives
// "10,5" when the separator is a comma.
std::string FontSizeText(double size, char decimal) {
  char buf[64];
  if (size != std::floor(size)) {
    std::snprintf(buf, sizeof buf, "%.1f", size);
    // The formatting follows the C locale in force, so either a point or a comma may have been
    // printed; both become the requested separator.
    for (char* c = buf; *c; ++c)
      if (*c == '.' || *c == ',') *c = decimal;
  } else {
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(size));
  }
  return buf;
}

// Only the first byte of the locale's separator is used, and a point stands in when the locale
// supplies none.
char UserDecimalSeparator() {
  const std::lconv* lc = std::localeconv();
  return lc && lc->decimal_point && lc->decimal_point[0] ? lc->decimal_point[0] : '.';
}

namespace {

// These are suggestions: the size control is a combo box, so other sizes can be typed.
const char* const kSizes[] = {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"};

// BindFontControls looks up the face, size, colour, bold, italic and underline controls by these
// numbers, so a page reusing it needs the same ones. The two custom controls are built by
// CreateCustomControl.
CDialogTemplate FontTemplate() {
  using P = CFontPage;
  return {P::IDD,
          "",
          260,
          110,
          false,
          true,
          {{IDC_STATIC, CtrlKind::Static, Tx(64100), 4, 6, 40, 9},
           {P::IDC_FACE, CtrlKind::DropList, "", 48, 4, 120, 120, platform::ui::kCtrlSort},
           {IDC_STATIC, CtrlKind::Static, Tx(64101), 4, 24, 40, 9},
           {P::IDC_SIZE, CtrlKind::ComboBox, "", 48, 22, 50, 14},
           {IDC_STATIC, CtrlKind::Static, Tx(64102), 4, 42, 40, 9},
           {P::IDC_COLOUR, CtrlKind::Custom, "", 48, 40, 120, 14},
           {P::IDC_BOLD, CtrlKind::CheckBox, Tx(64103), 180, 4, 70, 10},
           {P::IDC_ITALIC, CtrlKind::CheckBox, Tx(64104), 180, 18, 70, 10},
           {P::IDC_UNDERLINE, CtrlKind::CheckBox, Tx(64105), 180, 32, 70, 10},
           {P::IDC_SHADED, CtrlKind::CheckBox, Tx(64106), 180, 46, 70, 10},
           {P::IDC_SAMPLE, CtrlKind::Custom, "", 4, 62, 250, 40}}};
}

CDialogTemplate TitleTemplate() {
  using P = CTitlePage;
  return {P::IDD,
          "",
          260,
          110,
          false,
          true,
          {{P::IDC_TITLE_ABOVE, CtrlKind::CheckBox, Tx(64107), 4, 6, 120, 10},
           {P::IDC_BASE, CtrlKind::CheckBox, Tx(64108), 16, 20, 100, 10},
           {P::IDC_SUBPOPULATION, CtrlKind::CheckBox, Tx(64109), 16, 34, 100, 10},
           {P::IDC_WEIGHTING, CtrlKind::CheckBox, Tx(64110), 16, 48, 100, 10},
           {P::IDC_LEVEL, CtrlKind::CheckBox, Tx(64111), 16, 62, 100, 10}}};
}

CDialogTemplate BordersTemplate() {
  using P = CBordersPage;
  CDialogTemplate t{P::IDD, "", 260, 110, false, true, {}};
  t.controls.push_back({IDC_STATIC, CtrlKind::Static, Tx(64112), 100, 4, 40, 9});
  t.controls.push_back({IDC_STATIC, CtrlKind::Static, Tx(64113), 174, 4, 40, 9});
  // Rows run thin, normal, thick. The same index selects the controls in kSizes, kSpins and
  // kStyles and the field in Size and Style, so the orders must agree.
  const unsigned rows[] = {64114, 64115, 64116};
  for (int r = 0; r < 3; ++r) {
    const int y = 18 + 20 * r;
    const auto i = static_cast<std::size_t>(r);
    t.controls.push_back({IDC_STATIC, CtrlKind::Static, Tx(rows[r]), 4, y + 2, 94, 9});
    t.controls.push_back({P::kSizes[i], CtrlKind::Edit, "", 100, y, 24, 14});
    t.controls.push_back({P::kSpins[i], CtrlKind::Custom, "", 125, y - 2, 44, 18});
    t.controls.push_back({P::kStyles[i], CtrlKind::Custom, "", 174, y, 80, 14});
  }
  return t;
}

CDialogTemplate DialogTemplate() {
  using D = CTablePresentationDlg;
  CDialogTemplate t{D::IDD, Tx(64117), 470, 230, false, false, {}};
  t.controls.push_back({D::IDC_TABS, CtrlKind::Custom, "", 4, 4, 270, 130});
  t.controls.push_back({D::IDC_PREVIEW, CtrlKind::Custom, "", 280, 4, 186, 200});
  t.controls.push_back({IDC_STATIC, CtrlKind::Static, Tx(64118), 4, 142, 50, 9});
  t.controls.push_back({D::IDC_ORIENTATION, CtrlKind::DropList, "", 56, 140, 90, 60});
  t.controls.push_back({IDC_STATIC, CtrlKind::Static, Tx(64119), 154, 142, 30, 9});
  t.controls.push_back({D::IDC_PAGE, CtrlKind::DropList, "", 186, 140, 80, 60});
  t.controls.push_back({IDC_STATIC, CtrlKind::Static, Tx(64120), 4, 160, 100, 9});
  const unsigned labels[] = {64121, 64122, 64123};
  for (int i = 0; i < 3; ++i) {
    t.controls.push_back({IDC_STATIC, CtrlKind::Static, Tx(labels[i]), 4 + 84 * i, 174, 50, 9});
    // The three lists take consecutive numbers from IDC_COUNT_DIGITS, which OnInitDialog relies on
    // when it fills them. They stand at x = 54, 138 and 222.
    t.controls.push_back({D::IDC_COUNT_DIGITS + i, CtrlKind::DropList, "", 54 + 84 * i, 172, 28, 80});
  }
  t.controls.push_back({D::IDC_PERCENT_SIGN, CtrlKind::CheckBox, "%", 252, 174, 22, 10});
  t.controls.push_back({D::IDC_SET_DEFAULT, CtrlKind::CheckBox, Tx(64124), 4, 212, 200, 10});
  t.controls.push_back({IDOK, CtrlKind::Button, Tx(63883), 360, 210, 50, 14, platform::ui::kCtrlDefault});
  t.controls.push_back({IDCANCEL, CtrlKind::Button, Tx(63884), 416, 210, 50, 14});
  return t;
}

}  // namespace

// ---- Font page ----

CFontPage::CFontPage(CTablePresentationDlg& dialog, CPoliceAna& font, wxWindow* parent)
    : CDialog(FontTemplate(), parent), m_dialog(dialog), m_font(font) {}

wxWindow* CFontPage::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  if (control.id == IDC_COLOUR) return CreateFontColourList(parent, WxIdOf(IDC_COLOUR));
  if (control.id == IDC_SAMPLE) {
    auto* sample = new wxPanel(parent, WxIdOf(IDC_SAMPLE), wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE);
    // The buffered paint context used below requires this background style.
    sample->SetBackgroundStyle(wxBG_STYLE_PAINT);
    sample->Bind(wxEVT_PAINT, [this, sample](wxPaintEvent&) {
      wxAutoBufferedPaintDC dc(sample);
      // DrawSample fills with the current brush when the font is not shaded, so white is set as
      // the plain background.
      dc.SetBrush(*wxWHITE_BRUSH);
      m_font.DrawSample(dc, wxRect(sample->GetClientSize()));
    });
    return sample;
  }
  return CDialog::CreateCustomControl(control, parent);
}

// Fills the font controls and ties them to `font`. The handlers keep a reference to it, so it must
// outlive the page; `changed` is copied into each of them and runs after the new value has been
// stored.
void BindFontControls(platform::ui::CDialog& page, CPoliceAna& font, std::function<void()> changed) {
  using P = CFontPage;
  auto* face = page.Item<wxChoice>(P::IDC_FACE);
  // The set sorts the names and drops duplicates. The font's own face is added as well, so a face
  // not installed here still shows as selected instead of leaving the list blank.
  std::set<wxString> families;
  for (const wxString& name : wxFontEnumerator::GetFacenames()) families.insert(name);
  families.insert(wxString::FromUTF8(font.m_face));
  for (const wxString& name : families) face->Append(name);
  const int at = face->FindString(wxString::FromUTF8(font.m_face), true);
  if (at != wxNOT_FOUND) face->SetSelection(at);
  auto* colour = page.Item<CColorComboBox>(P::IDC_COLOUR);
  colour->Fill(font.m_colour);
  auto* size = page.Item<wxComboBox>(P::IDC_SIZE);
  for (const char* s : kSizes) size->Append(s);
  // ChangeValue sends no text event, so showing the initial size does not count as an edit.
  size->ChangeValue(wxString::FromUTF8(FontSizeText(font.m_size, UserDecimalSeparator())));
  const std::pair<int, std::int32_t CPoliceAna::*> boxes[] = {
      {P::IDC_BOLD, &CPoliceAna::m_bold}, {P::IDC_ITALIC, &CPoliceAna::m_italic}, {P::IDC_UNDERLINE, &CPoliceAna::m_underline}};
  for (const auto& [id, field] : boxes) {
    auto* box = page.Item<wxCheckBox>(id);
    box->SetValue(font.*field != 0);
    // The member pointer is copied into the handler, since the loop variable is gone by the time
    // the box is clicked.
    page.MapCommand(id, [&font, box, field = field, changed] {
      font.*field = box->GetValue() ? 1 : 0;
      changed();
    });
  }
  page.MapCommand(P::IDC_FACE, [&font, face, changed] {
    if (face->GetSelection() == wxNOT_FOUND) return;
    font.m_face = face->GetStringSelection().utf8_string();
    changed();
  });
  page.MapCommand(P::IDC_COLOUR, [&font, colour, changed] {
    // With no colour selected the font falls back to 0, which is black.
    font.m_colour = colour->GetSelection() == wxNOT_FOUND ? 0 : colour->GetColor();
    changed();
  });
  auto typed = [&font, changed](const std::string& text) {
    double value = 0;
    // Text that is not a valid size, such as an empty field during typing, is ignored without a
    // message and the last good size stays.
    if (!ReadFontSize(text, UserDecimalSeparator(), value)) return;
    font.m_size = value;
    changed();
  };
  // A pick from the list is read from the chosen entry; without a selection the edit field's own
  // text is used.
  page.MapCommand(P::IDC_SIZE, [size, typed] {
    const int at = size->GetSelection();
    typed(at == wxNOT_FOUND ? size->GetValue().utf8_string() : size->GetString(static_cast<unsigned>(at)).utf8_string());
  });
  page.MapChange(P::IDC_SIZE, [size, typed] { typed(size->GetValue().utf8_string()); });
}

wxWindow* CreateFontColourList(wxWindow* parent, int wxId) { return new CColorComboBox(parent, wxId); }

// The base call comes first so that the controls exist when they are filled. Shading is bound here
// because BindFontControls leaves it out.
bool CFontPage::OnInitDialog() {
  CDialog::OnInitDialog();
  BindFontControls(*this, m_font, [this] { Changed(); });
  auto* shaded = Item<wxCheckBox>(IDC_SHADED);
  shaded->SetValue(m_font.m_shaded != 0);
  MapCommand(IDC_SHADED, [this, shaded] {
    m_font.m_shaded = shaded->GetValue() ? 1 : 0;
    Changed();
  });
  return true;
}

// Repaints the page's own sample and then the dialog's preview, so both show the font just
// changed.
void CFontPage::Changed() {
  if (wxWindow* sample = GetDlgItem(IDC_SAMPLE)) sample->Refresh();
  m_dialog.OnPageChanged();
}

// ---- Title page ----

CTitlePage::CTitlePage(CTablePresentationDlg& dialog, CPresentationTableau& presentation, wxWindow* parent)
    : CDialog(TitleTemplate(), parent), m_dialog(dialog), m_presentation(presentation) {}

bool CTitlePage::OnInitDialog() {
  CDialog::OnInitDialog();
  // Pairs each check box with the field it edits, so one loop fills and binds them all. A new box
  // needs an entry here and in the template.
  const std::pair<int, std::int32_t CPresentationTableau::*> boxes[] = {
      {IDC_TITLE_ABOVE, &CPresentationTableau::m_titleAbove}, {IDC_BASE, &CPresentationTableau::m_showBase},
      {IDC_SUBPOPULATION, &CPresentationTableau::m_showSubPopulation},
      {IDC_WEIGHTING, &CPresentationTableau::m_showWeighting}, {IDC_LEVEL, &CPresentationTableau::m_showLevel}};
  for (const auto& [id, field] : boxes) {
    auto* box = Item<wxCheckBox>(id);
    box->SetValue(m_presentation.*field != 0);
    MapCommand(id, [this, box, field = field] {
      m_presentation.*field = box->GetValue() ? 1 : 0;
      m_dialog.OnPageChanged();
    });
  }
  return true;
}

// ---- Borders page ----

CBordersPage::CBordersPage(CTablePresentationDlg& dialog, CPresentationTableau& presentation, wxWindow* parent)
    : CDialog(BordersTemplate(), parent), m_dialog(dialog), m_presentation(presentation) {}

// Returns a reference into the presentation, so assigning to the result edits it directly. Row 0
// is thin, row 1 normal, and any other value means thick.
std::int16_t& CBordersPage::Size(int row) {
  return row == 0 ? m_presentation.m_thinBorderSize : row == 1 ? m_presentation.m_normalBorderSize : m_presentation.m_thickBorderSize;
}
std::int16_t& CBordersPage::Style(int row) {
  return row == 0 ? m_presentation.m_thinBorderType : row == 1 ? m_presentation.m_normalBorderType : m_presentation.m_thickBorderType;
}

wxWindow* CBordersPage::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  for (std::size_t r = 0; r < 3; ++r) {
    if (control.id == kSpins[r]) {
      auto* spin = new wxSpinButton(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
      spin->SetRange(0, 4);
      // SetValue, unlike ChangeValue, sends a text event, so a click on the arrows takes the same
      // path through SizeChanged as typing does.
      spin->Bind(wxEVT_SPIN, [this, r](wxSpinEvent& e) {
        if (auto* edit = Item<wxTextCtrl>(kSizes[r])) edit->SetValue(std::to_string(e.GetPosition()));
      });
      return spin;
    }
    if (control.id == kStyles[r]) return new CLineStyleCombo(parent, WxIdOf(control.id));
  }
  return CDialog::CreateCustomControl(control, parent);
}

bool CBordersPage::OnInitDialog() {
  CDialog::OnInitDialog();
  for (int r = 0; r < 3; ++r) {
    const auto i = static_cast<std::size_t>(r);
    Item<wxTextCtrl>(kSizes[i])->ChangeValue(std::to_string(Size(r)));
    // The arrows cover 0 to 4 only. A stored size of 7 shows as 7 in the field while the arrows
    // stand at 4.
    if (auto* spin = Item<wxSpinButton>(kSpins[i])) spin->SetValue(std::clamp<int>(Size(r), 0, 4));
    auto* style = Item<CLineStyleCombo>(kStyles[i]);
    style->Fill(Style(r));
    MapChange(kSizes[i], [this, r] { SizeChanged(r); });
    MapCommand(kStyles[i], [this, style, r] {
      if (style->GetSelection() == wxNOT_FOUND) return;
      Style(r) = static_cast<std::int16_t>(style->GetSelectedStyle());
      m_dialog.OnPageChanged();
    });
  }
  // Set last, so SizeChanged ignores events that arrive before all three rows are filled.
  m_open = true;
  return true;
}

void CBordersPage::SizeChanged(int row) {
  if (!m_open) return;
  // All three must read as 16-bit integers before the changed one is taken.
  std::int16_t values[3];
  // An unreadable entry in any row stops the change, even when another row was edited. Empty text,
  // "12x" and 40000 are all refused, and the presentation keeps its former size.
  for (std::size_t r = 0; r < 3; ++r) {
    const std::string text = GetDlgItemText(kSizes[r]);
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < -32768 || v > 32767) {
      AfxMessageBox(Tx(64125), MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    values[r] = static_cast<std::int16_t>(v);
  }
  // Only the edited row is stored, although all three were checked.
  Size(row) = values[row];
  if (auto* spin = Item<wxSpinButton>(kSpins[static_cast<std::size_t>(row)])) spin->SetValue(std::clamp<int>(values[row], 0, 4));
  m_dialog.OnPageChanged();
}

// ---- The dialog ----

CTablePresentationDlg::CTablePresentationDlg(wxWindow* parent) : CDialog(DialogTemplate(), parent) {}

CTablePresentationDlg::~CTablePresentationDlg() {
  // The pages' windows go with the notebook's; the objects go here.
  for (auto& page : m_fonts) page.reset();
  m_title.reset();
  m_borders.reset();
}

// Indexes follow the tabs: 0 to 3 are the font pages, 4 the title and 5 the borders; others give
// null. The cast gives both arms of the conditional a common pointer type.
platform::ui::CDialog* CTablePresentationDlg::Page(int index) const {
  if (index >= 0 && index < 4) return m_fonts[static_cast<std::size_t>(index)].get();
  return index == 4 ? static_cast<platform::ui::CDialog*>(m_title.get()) : index == 5 ? m_borders.get() : nullptr;
}

// Both windows are kept in members because OnInitDialog needs them as parents, the notebook for
// the pages and the panel for the preview.
wxWindow* CTablePresentationDlg::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  if (control.id == IDC_TABS) {
    m_tabs = new wxNotebook(parent, WxIdOf(IDC_TABS));
    return m_tabs;
  }
  if (control.id == IDC_PREVIEW) {
    m_previewArea = new wxPanel(parent, WxIdOf(IDC_PREVIEW), wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE);
    return m_previewArea;
  }
  return CDialog::CreateCustomControl(control, parent);
}

bool CTablePresentationDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Question, line, column and cell fonts, in the order of the first four tab titles below. Each
  // page gets a reference to its font inside the dialog's presentation.
  CPoliceAna* fonts[] = {&m_presentation.m_questionFont, &m_presentation.m_lineFont, &m_presentation.m_columnFont,
                         &m_presentation.m_cellFont};
  const unsigned tabs[] = {64126, 64127, 64128, 64129, 64130, 64131};
  for (std::size_t i = 0; i < 4; ++i) m_fonts[i] = std::make_unique<CFontPage>(*this, *fonts[i], m_tabs);
  m_title = std::make_unique<CTitlePage>(*this, m_presentation, m_tabs);
  m_borders = std::make_unique<CBordersPage>(*this, m_presentation, m_tabs);
  for (int i = 0; i < 6; ++i) {
    // The page's window must exist before its handle can be added to the notebook.
    Page(i)->Create(m_tabs);
    m_tabs->AddPage(Page(i)->GetSafeHwnd(), wxString::FromUTF8(Tx(tabs[i])));
  }
  m_tabs->SetSelection(0);

  auto* orientation = Item<wxChoice>(IDC_ORIENTATION);
  orientation->Append(wxString::FromUTF8(Tx(64132)));
  orientation->Append(wxString::FromUTF8(Tx(64133)));
  auto* page = Item<wxChoice>(IDC_PAGE);
  page->Append(wxString::FromUTF8(Tx(64134)));
  page->Append(wxString::FromUTF8(Tx(64135)));
  // A stored value is used as the list position, so the entries must keep their order. One outside
  // the list leaves it without a selection, and the field stays as it was until the user picks
  // something.
  const std::pair<wxChoice*, std::int16_t> lists[] = {{orientation, m_presentation.m_orientation}, {page, m_presentation.m_pageType}};
  for (const auto& [list, value] : lists)
    if (value >= 0 && value < static_cast<int>(list->GetCount())) list->SetSelection(value);
  MapCommand(IDC_ORIENTATION, [this, orientation] {
    if (orientation->GetSelection() == wxNOT_FOUND) return;
    m_presentation.m_orientation = static_cast<std::int16_t>(orientation->GetSelection());
    RefreshPreview();
  });
  // The page only matters on paper: the preview stays.
  MapCommand(IDC_PAGE, [this, page] {
    if (page->GetSelection() != wxNOT_FOUND) m_presentation.m_pageType = static_cast<std::int16_t>(page->GetSelection());
  });
  // Counts, percentages and real numbers, in the order of the three consecutive control numbers.
  std::int16_t CPresentationTableau::* digits[] = {&CPresentationTableau::m_countDigits, &CPresentationTableau::m_percentDigits,
                                                   &CPresentationTableau::m_realDigits};
  for (int i = 0; i < 3; ++i) {
    auto* list = Item<wxChoice>(IDC_COUNT_DIGITS + i);
    // Each entry's position equals the number it shows, so the selection is stored directly as the
    // count of decimals.
    for (int d = 0; d <= 4; ++d) list->Append(std::to_string(d));
    const int value = m_presentation.*digits[i];
    if (value >= 0 && value <= 4) list->SetSelection(value);
    // The member pointer is captured by value because the array ends with this function.
    MapCommand(IDC_COUNT_DIGITS + i, [this, list, field = digits[i]] {
      if (list->GetSelection() == wxNOT_FOUND) return;
      m_presentation.*field = static_cast<std::int16_t>(list->GetSelection());
      RefreshPreview();
    });
  }
  auto* percent = Item<wxCheckBox>(IDC_PERCENT_SIGN);
  percent->SetValue(m_presentation.m_showPercentSign != 0);
  MapCommand(IDC_PERCENT_SIGN, [this, percent] {
    m_presentation.m_showPercentSign = percent->GetValue() ? 1 : 0;
    RefreshPreview();
  });

  // The preview draws a built-in sample table holding a copy of the presentation, so later edits
  // reach it only through RefreshPreview.
  auto sample = std::make_unique<CTableau>();
  sample->BuildSample();
  sample->m_presentation = m_presentation;
  m_preview = new CTableauView(m_previewArea, std::move(sample));
  m_preview->SetSize(m_previewArea->GetClientSize());
  // Keeps the preview filling its panel, and Skip lets the panel's normal size handling go on.
  m_previewArea->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    if (m_preview) m_preview->SetSize(m_previewArea->GetClientSize());
    e.Skip();
  });
  return true;
}

void CTablePresentationDlg::RefreshPreview() {
  // There is no preview until the end of OnInitDialog, so a change reported earlier is dropped and
  // not counted. Nothing is lost, as the sample starts from the presentation as it stands then.
  if (!m_preview) return;
  ++m_refreshes;
  m_preview->ApplyPresentation(m_presentation);
}

void CTablePresentationDlg::OnPageChanged() { RefreshPreview(); }

void CTablePresentationDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  // Only this box goes through the exchange; the other controls have already written their values
  // to the presentation.
  platform::ui::DDX_Check(dx, IDC_SET_DEFAULT, m_setDefault);
}

void CTablePresentationDlg::OnOK() {
  if (!UpdateData(true)) return;
  // The defaults are saved only after the exchange succeeds, because that is what reads the box
  // into m_setDefault.
  if (m_setDefault) SaveTablePresentationDefaults(m_presentation);
  EndDialog(IDOK);
}

}  // namespace zizuzoz
