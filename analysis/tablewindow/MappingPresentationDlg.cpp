/*
 * Runs a tabbed dialog that edits its own copy of a mapping presentation. One page holds the
 * general settings, and one page class is used twice, for the line points and for the column
 * points. The pages hold references into the dialog's copy and their handlers write each change
 * there at once, so OK has only the default check box left to read. A change on a point page also
 * repaints its sample, which is drawn from the live values.
 */
#include "analysis/tablewindow/MappingPresentationDlg.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcbuffer.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/spinctrl.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "analysis/tables/PresentationDefaults.h"
#include "analysis/tablewindow/ColourSwatch.h"
#include "analysis/tablewindow/TablePresentationDlg.h"
#include "analysis/study/StudyStrings.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

using platform::ui::CDialogControl;
using platform::ui::CDialogTemplate;
using platform::ui::CtrlKind;
using platform::ui::IDC_STATIC;

namespace {

// These limits bound both the spin control and the check on typed text, so the two agree.
constexpr int kMinSymbolSize = 2, kMaxSymbolSize = 30;

// The coordinates' or labels' font controls at row `y`, as on the table's
// font page; the lists start after labels `labelWidth` wide.
void AddFontRows(CDialogTemplate& t, int y, const std::string& faceLabel, int labelWidth = 70) {
  using F = CFontPage;
  // The lists end at 186 whatever the label width, clear of the check boxes at 196: labels 70 wide
  // give a start of 76 and a width of 110, labels 84 wide give 90 and 96.
  const int at = labelWidth + 6, width = 186 - at;
  // The ids are those of CFontPage, so a page using these rows must create F::IDC_COLOUR in its
  // CreateCustomControl and call BindFontControls on itself.
  t.controls.push_back({IDC_STATIC, CtrlKind::Static, faceLabel, 4, y + 2, labelWidth, 9});
  t.controls.push_back({F::IDC_FACE, CtrlKind::DropList, "", at, y, width, 120, platform::ui::kCtrlSort});
  t.controls.push_back({IDC_STATIC, CtrlKind::Static, Tx(64101), 4, y + 20, labelWidth, 9});
  t.controls.push_back({F::IDC_SIZE, CtrlKind::ComboBox, "", at, y + 18, 50, 14});
  t.controls.push_back({IDC_STATIC, CtrlKind::Static, Tx(64102), 4, y + 38, labelWidth, 9});
  t.controls.push_back({F::IDC_COLOUR, CtrlKind::Custom, "", at, y + 36, width, 14});
  t.controls.push_back({F::IDC_BOLD, CtrlKind::CheckBox, Tx(64103), 196, y, 60, 10});
  t.controls.push_back({F::IDC_ITALIC, CtrlKind::CheckBox, Tx(64104), 196, y + 14, 60, 10});
  t.controls.push_back({F::IDC_UNDERLINE, CtrlKind::CheckBox, Tx(64210), 196, y + 28, 60, 10});
}

CDialogTemplate GeneralTemplate() {
  using P = CMappingGeneralPage;
  CDialogTemplate t{P::IDD, "", 260, 150, false, true, {}};
  t.controls.push_back({P::IDC_FRAME, CtrlKind::CheckBox, Tx(64211), 4, 4, 60, 10});
  t.controls.push_back({P::IDC_AXES, CtrlKind::CheckBox, Tx(64212), 4, 18, 60, 10});
  t.controls.push_back({P::IDC_GRID, CtrlKind::CheckBox, Tx(64213), 4, 32, 60, 10});
  t.controls.push_back({P::IDC_COORDINATES, CtrlKind::CheckBox, Tx(64214), 4, 46, 60, 10});
  t.controls.push_back({IDC_STATIC, CtrlKind::Static, Tx(64215), 100, 6, 50, 9});
  t.controls.push_back({P::IDC_BACK, CtrlKind::Custom, "", 152, 4, 40, 12});
  t.controls.push_back({P::IDC_CHOOSE_BACK, CtrlKind::Button, "...", 196, 3, 20, 14});
  t.controls.push_back({IDC_STATIC, CtrlKind::Static, Tx(64216), 100, 24, 50, 9});
  t.controls.push_back({P::IDC_FORE, CtrlKind::Custom, "", 152, 22, 40, 12});
  t.controls.push_back({P::IDC_CHOOSE_FORE, CtrlKind::Button, "...", 196, 21, 20, 14});
  // The last font row ends at 66 + 36 + 14 = 116, inside the page's height of 150.
  AddFontRows(t, 66, Tx(64217), 84);
  return t;
}

CDialogTemplate PointTemplate() {
  using P = CMappingPointPage;
  CDialogTemplate t{P::IDD, "", 260, 150, false, true, {}};
  t.controls.push_back({IDC_STATIC, CtrlKind::Static, Tx(64218), 4, 6, 70, 9});
  t.controls.push_back({P::IDC_SYMBOL, CtrlKind::DropList, "", 76, 4, 90, 120});
  t.controls.push_back({IDC_STATIC, CtrlKind::Static, Tx(64219), 4, 24, 70, 9});
  t.controls.push_back({P::IDC_SYMBOL_SIZE, CtrlKind::Custom, "", 76, 20, 90, 17});
  t.controls.push_back({IDC_STATIC, CtrlKind::Static, Tx(64102), 4, 44, 70, 9});
  t.controls.push_back({P::IDC_COLOUR, CtrlKind::Custom, "", 76, 42, 40, 12});
  t.controls.push_back({P::IDC_CHOOSE_COLOUR, CtrlKind::Button, "...", 120, 41, 20, 14});
  t.controls.push_back({P::IDC_SAMPLE, CtrlKind::Custom, "", 176, 4, 80, 50});
  AddFontRows(t, 62, Tx(64220));
  // The font check boxes above end at 62 + 28 + 10 = 100, so this one at 104 follows them in the
  // same column.
  t.controls.push_back({P::IDC_VISIBLE, CtrlKind::CheckBox, Tx(64221), 196, 104, 60, 10});
  return t;
}

// The notebook ends at 4 + 170 = 174, just above the buttons at 178, and its 268 by 170 must hold
// pages of 260 by 150 plus the tabs.
CDialogTemplate DialogTemplate() {
  using D = CMappingPresentationDlg;
  return {D::IDD,
          Tx(64222),
          276,
          196,
          false,
          false,
          {{D::IDC_TABS, CtrlKind::Custom, "", 4, 4, 268, 170},
           {D::IDC_SET_DEFAULT, CtrlKind::CheckBox, Tx(64124), 4, 180, 158, 10},
           {IDOK, CtrlKind::Button, Tx(63883), 166, 178, 50, 14, platform::ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, Tx(63884), 222, 178, 50, 14}}};
}

// The position in this list is the value stored in m_symbol, so the third entry stores 2.
// Reordering the names would change what existing presentations show in the list.
const unsigned kMapSymbols[] = {64147, 64167, 64169, 64223, 64168, 64170, 64174, 64175, 64176};

}  // namespace

// ---- General page ----

CMappingGeneralPage::CMappingGeneralPage(CPresentationMapping& presentation, wxWindow* parent)
    : CDialog(GeneralTemplate(), parent), m_presentation(presentation) {}

wxWindow* CMappingGeneralPage::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  if (control.id == CFontPage::IDC_COLOUR) return CreateFontColourList(parent, WxIdOf(control.id));
  if (control.id == IDC_BACK || control.id == IDC_FORE) {
    // The pointer leads into the dialog's copy, which must stay in place as long as the swatch
    // lives. This page has no sample, hence the empty change callback.
    std::uint32_t* field = control.id == IDC_BACK ? &m_presentation.m_backgroundColour : &m_presentation.m_foregroundColour;
    return new CColourSwatch(parent, WxIdOf(control.id), [field = field] { return field; }, [] {});
  }
  return CDialog::CreateCustomControl(control, parent);
}

bool CMappingGeneralPage::OnInitDialog() {
  CDialog::OnInitDialog();
  const std::pair<int, std::int32_t CPresentationMapping::*> boxes[] = {
      {IDC_FRAME, &CPresentationMapping::m_showFrame}, {IDC_AXES, &CPresentationMapping::m_showAxes},
      {IDC_GRID, &CPresentationMapping::m_showGrid}, {IDC_COORDINATES, &CPresentationMapping::m_showCoordinates}};
  for (const auto& [id, field] : boxes) {
    auto* box = Item<wxCheckBox>(id);
    box->SetValue(m_presentation.*field != 0);
    // The handler outlives the local array, so it takes copies of the control pointer and the
    // member pointer, not references into the loop.
    MapCommand(id, [this, box, field = field] { m_presentation.*field = box->GetValue() ? 1 : 0; });
  }
  for (const auto& [button, swatch] : {std::pair{IDC_CHOOSE_BACK, IDC_BACK}, std::pair{IDC_CHOOSE_FORE, IDC_FORE}})
    MapCommand(button, [this, s = swatch] {
      // The swatch is looked up at the click, and nothing happens if the control is missing or of
      // another type.
      if (auto* w = dynamic_cast<CColourSwatch*>(GetDlgItem(s))) w->Choose();
    });
  BindFontControls(*this, m_presentation.m_coordinatesFont, [] {});
  return true;
}

// ---- Point page ----

CMappingPointPage::CMappingPointPage(CPresentationMappingLigne& points, wxWindow* parent)
    : CDialog(PointTemplate(), parent), m_points(points) {}

wxWindow* CMappingPointPage::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  switch (control.id) {
    case CFontPage::IDC_COLOUR: return CreateFontColourList(parent, WxIdOf(control.id));
    case IDC_COLOUR:
      return new CColourSwatch(parent, WxIdOf(control.id), [this] { return &m_points.m_symbolColour; }, [this] { Redraw(); });
    // The clamp affects only what is shown: a stored size of 40 appears as 30, and m_symbolSize
    // stays 40 until a size is taken in SizeTyped.
    case IDC_SYMBOL_SIZE:
      // One spin control: a size typed beyond 2 to 30 is held at the edge.
      return new wxSpinCtrl(parent, WxIdOf(control.id), wxEmptyString, wxDefaultPosition, wxDefaultSize,
                            wxSP_ARROW_KEYS, kMinSymbolSize, kMaxSymbolSize,
                            std::clamp(m_points.m_symbolSize, kMinSymbolSize, kMaxSymbolSize));
    case IDC_SAMPLE: {
      auto* sample = new wxPanel(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE);
      sample->SetBackgroundStyle(wxBG_STYLE_PAINT);
      sample->Bind(wxEVT_PAINT, [this, sample](wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(sample);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        const wxSize size = sample->GetClientSize();
        // The point is drawn in the middle of the panel from the current values, so a handler has
        // only to store its change and call Redraw.
        m_points.DrawPoint(dc, size.x / 2, size.y / 2, Tx(64224), m_points.m_symbolColour, m_points.m_symbolSize);
        ++m_drawings;
      });
      return sample;
    }
    default: return CDialog::CreateCustomControl(control, parent);
  }
}

bool CMappingPointPage::OnInitDialog() {
  CDialog::OnInitDialog();
  BindFontControls(*this, m_points.m_labelFont, [this] { Redraw(); });
  auto* symbol = Item<wxChoice>(IDC_SYMBOL);
  for (unsigned name : kMapSymbols) symbol->Append(wxString::FromUTF8(Tx(name)));
  // A stored symbol outside the list leaves nothing selected, and the stored value is kept until
  // the user picks one.
  if (m_points.m_symbol >= 0 && m_points.m_symbol < static_cast<int>(symbol->GetCount())) symbol->SetSelection(m_points.m_symbol);
  MapCommand(IDC_SYMBOL, [this, symbol] {
    // wxNOT_FOUND is -1 and must not reach m_symbol, which is an index from 0.
    if (symbol->GetSelection() == wxNOT_FOUND) return;
    m_points.m_symbol = symbol->GetSelection();
    Redraw();
  });
  auto* size = Item<wxSpinCtrl>(IDC_SYMBOL_SIZE);
  // Each keystroke that leaves a size in the range is taken at once; the
  // arrows, Enter and leaving the field take the value held in the range.
  size->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) { SizeTyped(e.GetString().utf8_string()); });
  // The value goes through text so that arrows and typing share the one check in SizeTyped.
  size->Bind(wxEVT_SPINCTRL, [this, size](wxSpinEvent&) { SizeTyped(std::to_string(size->GetValue())); });
  auto* visible = Item<wxCheckBox>(IDC_VISIBLE);
  visible->SetValue(m_points.m_labelVisible != 0);
  MapCommand(IDC_VISIBLE, [this, visible] {
    m_points.m_labelVisible = visible->GetValue() ? 1 : 0;
    Redraw();
  });
  MapCommand(IDC_CHOOSE_COLOUR, [this] {
    if (auto* w = dynamic_cast<CColourSwatch*>(GetDlgItem(IDC_COLOUR))) w->Choose();
  });
  // Set last, because the spin control can send text events while it is being set up, and
  // SizeTyped ignores them until this point.
  m_open = true;
  return true;
}

void CMappingPointPage::SizeTyped(const std::string& text) {
  if (!m_open) return;
  char* end = nullptr;
  // The whole text must be a number, so "12x" is refused, and a number too large for long comes
  // back as its limit and fails the range check. Typing "31" takes 3 at the first key and then
  // refuses 31, leaving 3 until a spin event brings a held value.
  const long v = std::strtol(text.c_str(), &end, 10);
  // Passing through a size out of the range ("1" on the way to "12") takes nothing.
  if (text.empty() || *end != '\0' || v < kMinSymbolSize || v > kMaxSymbolSize) return;
  m_points.m_symbolSize = static_cast<std::int32_t>(v);
  Redraw();
}

void CMappingPointPage::Redraw() {
  // Refresh only asks for a repaint, so several changes in a row may be drawn once.
  if (wxWindow* sample = GetDlgItem(IDC_SAMPLE)) sample->Refresh();
}

// ---- The dialog ----

CMappingPresentationDlg::CMappingPresentationDlg(const CPresentationMapping& presentation, wxWindow* parent)
    : CDialog(DialogTemplate(), parent), m_presentation(presentation) {}

CMappingPresentationDlg::~CMappingPresentationDlg() {
  // The pages refer to parts of m_presentation, so they go here, while every member of the dialog
  // still exists.
  m_general.reset();
  m_lines.reset();
  m_columns.reset();
}

wxWindow* CMappingPresentationDlg::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  if (control.id != IDC_TABS) return CDialog::CreateCustomControl(control, parent);
  // OnInitDialog uses m_tabs as the parent of the pages, so the notebook has to be created before
  // it gets there.
  m_tabs = new wxNotebook(parent, WxIdOf(IDC_TABS));
  return m_tabs;
}

bool CMappingPresentationDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_general = std::make_unique<CMappingGeneralPage>(m_presentation, m_tabs);
  // Each point page gets its own part of the presentation, so the same control ids on both pages
  // edit different points.
  m_lines = std::make_unique<CMappingPointPage>(m_presentation.m_linePoints, m_tabs);
  m_columns = std::make_unique<CMappingPointPage>(m_presentation.m_columnPoints, m_tabs);
  // The order here is the order of the tabs.
  const std::pair<platform::ui::CDialog*, std::string> pages[] = {
      {m_general.get(), Tx(64200)}, {m_lines.get(), Tx(64127)}, {m_columns.get(), Tx(64128)}};
  for (const auto& [page, caption] : pages) {
    // The page's window must exist before the notebook can take it.
    page->Create(m_tabs);
    m_tabs->AddPage(page->GetSafeHwnd(), wxString::FromUTF8(caption));
  }
  m_tabs->SetSelection(0);
  return true;
}

void CMappingPresentationDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  // The pages' settings do not pass through this exchange, as their handlers have already stored
  // them.
  platform::ui::DDX_Check(dx, IDC_SET_DEFAULT, m_setDefault);
}

void CMappingPresentationDlg::OnOK() {
  // This brings the check box into m_setDefault; if it fails, the dialog stays open and no
  // defaults are saved.
  if (!UpdateData(true)) return;
  if (m_setDefault) SaveMappingDefaults(m_presentation);
  EndDialog(IDOK);
}

}  // namespace zizuzoz
