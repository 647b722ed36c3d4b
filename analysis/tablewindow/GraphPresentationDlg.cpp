/*
 * Lets the user edit a chart presentation on two notebook pages beside a live sample chart. Both
 * pages hold references to the dialog and to the same presentation; their controls write into it
 * directly and then call OnPageChanged, which dresses the preview again. Only the "set as default"
 * check box waits for OK. Swatches, notebook and preview are custom controls, which each window
 * makes in its own CreateCustomControl.
 */
#include "analysis/tablewindow/GraphPresentationDlg.h"

#include <wx/choice.h>
#include <wx/dcbuffer.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/panel.h>

#include <cstdio>
#include <string>
#include <vector>

#include "analysis/tables/PresentationDefaults.h"
#include "analysis/tablewindow/ColourSwatch.h"
#include "analysis/tablewindow/ChartPresentation.h"
#include "platform/chart/ChartPainter.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

using platform::ui::CDialogControl;
using platform::ui::CDialogTemplate;
using platform::ui::CtrlKind;
using platform::ui::IDC_STATIC;

namespace {

// The position in this list is the stored chart type, 0 to 6, so the order must match the kinds
// table that ApplyToChart uses.
const unsigned kKinds[] = {64140, 64141, 64142, 64143, 64144,
                              64145, 64146};
// The position is the stored border value, 0 to 9.
const unsigned kBorders[] = {64147, 64148, 64149, 64150, 64151, 64152,
                                64153, 64154, 64155, 64156};
// Fills, symbols and line patterns are stored as position plus one, through FillNumbered; a
// reordered list would change the meaning of stored presentations.
const unsigned kFills[] = {64147, 64157, 64158, 64159, 64160, 64161, 64162,
                              64163, 64164, 64165, 64166};
const unsigned kSymbols[] = {64147, 64167, 64168, 64169, 64170, 64171, 64172,
                                64173, 64174, 64175, 64176};
const unsigned kLines[] = {64147, 64157, 64177, 64178, 64179, 64180,
                              64181};
// Read with area - 1: the first label belongs to area 1.
const unsigned kAreaLabels[] = {64182, 64183, 64184, 64185, 64186};

// The check boxes of areas 1 to 4 have consecutive ids, while area 5 has an id of its own: area 3
// gives IDC_VISIBLE_FIRST + 2, area 5 gives 1020.
int VisibleId(int area) { return area == 5 ? 1020 : CGraphGeneralPage::IDC_VISIBLE_FIRST + area - 1; }

// Lays out the chart type list above a grid with one row for each area: label, visible box, back
// colour, fore colour and border list.
CDialogTemplate GeneralTemplate() {
  using P = CGraphGeneralPage;
  CDialogTemplate t{P::IDD, "", 250, 150, false, true, {}};
  t.controls.push_back({IDC_STATIC, CtrlKind::Static, Tx(64187), 4, 6, 40, 9});
  t.controls.push_back({P::IDC_TYPE, CtrlKind::ListBox, "", 46, 4, 120, 36});
  t.controls.push_back({IDC_STATIC, CtrlKind::Static, Tx(64188), 46, 44, 30, 9});
  t.controls.push_back({IDC_STATIC, CtrlKind::Static, Tx(64189), 84, 44, 50, 9});
  t.controls.push_back({IDC_STATIC, CtrlKind::Static, Tx(64190), 80, 53, 24, 9});
  t.controls.push_back({IDC_STATIC, CtrlKind::Static, Tx(64191), 108, 53, 24, 9});
  t.controls.push_back({IDC_STATIC, CtrlKind::Static, Tx(64192), 140, 53, 60, 9});
  for (int area = 1; area <= 5; ++area) {
    // Rows are 16 units apart, from 66 for area 1 to 130 for area 5, which fits the page height of
    // 150.
    const int y = 50 + area * 16;
    t.controls.push_back({IDC_STATIC, CtrlKind::Static, Tx(kAreaLabels[area - 1]), 4, y + 2, 40, 9});
    t.controls.push_back({VisibleId(area), CtrlKind::CheckBox, "", 52, y + 1, 12, 10});
    t.controls.push_back({P::IDC_BACK_FIRST + area - 1, CtrlKind::Custom, "", 82, y, 20, 12});
    t.controls.push_back({P::IDC_FORE_FIRST + area - 1, CtrlKind::Custom, "", 110, y, 20, 12});
    t.controls.push_back({P::kBorderLists[static_cast<std::size_t>(area - 1)], CtrlKind::DropList, "", 140, y, 100, 80});
  }
  return t;
}

// One series is edited at a time: the list on the left chooses it and the controls on the right
// show its values. Each swatch has a "..." button that does the same as a double click on it.
CDialogTemplate SeriesTemplate() {
  using P = CGraphSeriesPage;
  return {P::IDD,
          "",
          250,
          150,
          false,
          true,
          {{P::IDC_SERIES, CtrlKind::ListBox, "", 4, 4, 56, 140},
           {IDC_STATIC, CtrlKind::Static, Tx(64193), 63, 8, 72, 9},
           {P::IDC_COLOUR, CtrlKind::Custom, "", 136, 6, 40, 12},
           {P::IDC_CHOOSE_COLOUR, CtrlKind::Button, "...", 180, 5, 20, 14},
           {IDC_STATIC, CtrlKind::Static, Tx(64194), 63, 28, 72, 9},
           {P::IDC_PATTERN, CtrlKind::DropList, "", 136, 26, 100, 120},
           {IDC_STATIC, CtrlKind::Static, Tx(64195), 63, 48, 72, 9},
           {P::IDC_SYMBOL, CtrlKind::DropList, "", 136, 46, 100, 120},
           {IDC_STATIC, CtrlKind::Static, Tx(64196), 63, 68, 72, 9},
           {P::IDC_SYMBOL_COLOUR, CtrlKind::Custom, "", 136, 66, 40, 12},
           {P::IDC_CHOOSE_SYMBOL_COLOUR, CtrlKind::Button, "...", 180, 65, 20, 14},
           {IDC_STATIC, CtrlKind::Static, Tx(64197), 63, 88, 72, 9},
           {P::IDC_LINE_PATTERN, CtrlKind::DropList, "", 136, 86, 100, 120}}};
}

CDialogTemplate DialogTemplate() {
  using D = CGraphPresentationDlg;
  return {D::IDD,
          Tx(64198),
          470,
          196,
          false,
          false,
          {{D::IDC_TABS, CtrlKind::Custom, "", 4, 4, 256, 172},
           {D::IDC_PREVIEW, CtrlKind::Custom, "", 266, 4, 200, 150},
           {D::IDC_SET_DEFAULT, CtrlKind::CheckBox, Tx(64124), 4, 180, 200, 10},
           {IDOK, CtrlKind::Button, Tx(63883), 360, 178, 50, 14, platform::ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, Tx(63884), 416, 178, 50, 14}}};
}

// The entry whose data is `value`; no change when none has it.
void SelectByData(wxChoice* list, std::int32_t value) {
  // The null test sits in the loop condition, so a missing list is simply passed over. Selecting
  // from code sends no command event, so showing a value does not store it again.
  for (unsigned i = 0; list && i < list->GetCount(); ++i)
    if (reinterpret_cast<std::intptr_t>(list->GetClientData(i)) == value) {
      list->SetSelection(static_cast<int>(i));
      return;
    }
}

// Each entry carries its number, from 1, in the client data pointer. It is a plain number and must
// not be followed as an address. `count` must not exceed the length of `names`.
void FillNumbered(wxChoice* list, const unsigned* names, int count) {
  for (int i = 0; i < count; ++i)
    list->Append(wxString::FromUTF8(Tx(names[i])), reinterpret_cast<void*>(static_cast<std::intptr_t>(i + 1)));
}

}  // namespace

// ---- General page ----

CGraphGeneralPage::CGraphGeneralPage(CGraphPresentationDlg& dialog, CPresentationGraphique& presentation, wxWindow* parent)
    : CDialog(GeneralTemplate(), parent), m_dialog(dialog), m_presentation(presentation) {}

// Turns a swatch id back into an array index, which starts at 0 where area numbers start at 1:
// IDC_FORE_FIRST + 2 gives index 2, the legend's area 3. Ids outside both ranges of five go to the
// base class.
wxWindow* CGraphGeneralPage::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  const bool back = control.id >= IDC_BACK_FIRST && control.id < IDC_BACK_FIRST + 5;
  const bool fore = control.id >= IDC_FORE_FIRST && control.id < IDC_FORE_FIRST + 5;
  if (!back && !fore) return CDialog::CreateCustomControl(control, parent);
  const int area = control.id - (back ? IDC_BACK_FIRST : IDC_FORE_FIRST);
  auto* field = back ? &m_presentation.m_areaBackColour[static_cast<std::size_t>(area)]
                     : &m_presentation.m_areaForeColour[static_cast<std::size_t>(area)];
  // The swatch keeps the address of the field itself, as an area's colour stays in the same place
  // while the page lives; the presentation must outlive the swatch.
  return new CColourSwatch(parent, WxIdOf(control.id), [field = field] { return field; }, [this] { m_dialog.OnPageChanged(); });
}

bool CGraphGeneralPage::OnInitDialog() {
  CDialog::OnInitDialog();
  auto* type = Item<wxListBox>(IDC_TYPE);
  for (unsigned kind : kKinds) type->Append(wxString::FromUTF8(Tx(kind)));
  // An unknown type selects nothing and stays stored until the user picks a kind.
  if (m_presentation.m_chartType >= 0 && m_presentation.m_chartType <= 6) type->SetSelection(m_presentation.m_chartType);
  MapCommand(IDC_TYPE, [this, type] {
    // With nothing selected the index is -1, which must not be stored as a type.
    if (type->GetSelection() == wxNOT_FOUND) return;
    m_presentation.m_chartType = static_cast<std::int16_t>(type->GetSelection());
    m_dialog.OnPageChanged();
  });
  // Areas are numbered as in ApplyToChart. The handlers capture `area` and the control pointers by
  // value, since these locals are gone by the time a command arrives.
  for (int area = 1; area <= 5; ++area) {
    auto* visible = Item<wxCheckBox>(VisibleId(area));
    visible->SetValue(m_presentation.GetAreaVisible(area) != 0);
    MapCommand(VisibleId(area), [this, visible, area] {
      m_presentation.SetAreaVisible(area, visible->GetValue() ? 1 : 0);
      m_dialog.OnPageChanged();
    });
    const int listId = kBorderLists[static_cast<std::size_t>(area - 1)];
    auto* border = Item<wxChoice>(listId);
    for (unsigned b : kBorders) border->Append(wxString::FromUTF8(Tx(b)));
    const int current = m_presentation.GetAreaBorder(area);
    // A border value without an entry leaves the list blank and the stored value untouched.
    if (current >= 0 && current <= 9) border->SetSelection(current);
    MapCommand(listId, [this, border, area] {
      if (border->GetSelection() == wxNOT_FOUND) return;
      // Stored as the plain position, from 0, unlike the patterns of the series page.
      m_presentation.SetAreaBorder(area, static_cast<std::int16_t>(border->GetSelection()));
      m_dialog.OnPageChanged();
    });
  }
  return true;
}

// ---- Series page ----

CGraphSeriesPage::CGraphSeriesPage(CGraphPresentationDlg& dialog, CPresentationGraphique& presentation, wxWindow* parent)
    : CDialog(SeriesTemplate(), parent), m_dialog(dialog), m_presentation(presentation) {}

wxWindow* CGraphSeriesPage::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  if (control.id != IDC_COLOUR && control.id != IDC_SYMBOL_COLOUR) return CDialog::CreateCustomControl(control, parent);
  const bool symbol = control.id == IDC_SYMBOL_COLOUR;
  // The address is asked for at each use, not kept, so one swatch follows the series chosen in the
  // list. A fixed address would go on painting and changing the first one.
  return new CColourSwatch(
      parent, WxIdOf(control.id),
      [this, symbol] {
        return reinterpret_cast<std::uint32_t*>(symbol ? &Series().m_symbolColour : &Series().m_fillColour);
      },
      [this] { m_dialog.OnPageChanged(); });
}

bool CGraphSeriesPage::OnInitDialog() {
  CDialog::OnInitDialog();
  auto* list = Item<wxListBox>(IDC_SERIES);
  // The names count from 1 while the list index, kept in m_series, counts from 0: the entry named
  // with 3 is series index 2.
  for (int i = 1; i <= CPresentationGraphique::kSeriesCount; ++i) {
    list->Append(wxString::FromUTF8(FormatText(Tx(64199), {std::to_string(i)})));
  }
  // This selection sends no command, so the page is filled by the ShowSeries call at the end.
  list->SetSelection(0);
  MapCommand(IDC_SERIES, [this, list] {
    if (list->GetSelection() == wxNOT_FOUND) return;
    m_series = list->GetSelection();
    ShowSeries();
  });
  // The counts are the lengths of the name tables; when a table grows or shrinks, its count must
  // follow.
  FillNumbered(Item<wxChoice>(IDC_PATTERN), kFills, 11);
  FillNumbered(Item<wxChoice>(IDC_SYMBOL), kSymbols, 11);
  FillNumbered(Item<wxChoice>(IDC_LINE_PATTERN), kLines, 7);
  // Pairs each list with the series field it sets, so one handler body serves all three.
  const std::pair<int, std::int32_t CPresGraphSerie::*> fields[] = {{IDC_PATTERN, &CPresGraphSerie::m_fillPattern},
                                                                     {IDC_SYMBOL, &CPresGraphSerie::m_symbol},
                                                                     {IDC_LINE_PATTERN, &CPresGraphSerie::m_linePattern}};
  for (const auto& [id, field] : fields) {
    auto* choice = Item<wxChoice>(id);
    // `field` is copied by an explicit initialiser because a structured binding cannot be captured
    // by name before C++20.
    MapCommand(id, [this, choice, field = field] {
      const int at = choice->GetSelection();
      if (at == wxNOT_FOUND) return;
      // The entry's number is stored, not its position: the third entry, at position 2, stores 3.
      Series().*field = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(choice->GetClientData(static_cast<unsigned>(at))));
      m_dialog.OnPageChanged();
    });
  }
  MapCommand(IDC_CHOOSE_COLOUR, [this] { ChooseColour(false); });
  MapCommand(IDC_CHOOSE_SYMBOL_COLOUR, [this] { ChooseColour(true); });
  ShowSeries();
  return true;
}

// Brings the controls in line with the chosen series. The lists are set one by one; the swatches
// read their colour when painted, so refreshing the page, which includes its children, is enough
// for them.
void CGraphSeriesPage::ShowSeries() {
  SelectByData(Item<wxChoice>(IDC_PATTERN), Series().m_fillPattern);
  SelectByData(Item<wxChoice>(IDC_SYMBOL), Series().m_symbol);
  SelectByData(Item<wxChoice>(IDC_LINE_PATTERN), Series().m_linePattern);
  if (wxWindow* w = GetSafeHwnd()) w->Refresh();
}

void CGraphSeriesPage::ChooseColour(bool symbol) {
  // The cast gives null when the control is not there or is no swatch, and the button then does
  // nothing.
  if (auto* swatch = dynamic_cast<CColourSwatch*>(GetDlgItem(symbol ? IDC_SYMBOL_COLOUR : IDC_COLOUR))) swatch->Choose();
}

// ---- The dialog ----

CGraphPresentationDlg::CGraphPresentationDlg(wxWindow* parent) : CDialog(DialogTemplate(), parent) {}

CGraphPresentationDlg::~CGraphPresentationDlg() {
  // The pages' windows go with the notebook's; the objects go here.
  m_general.reset();
  m_series.reset();
  // The preview holds a bare pointer to the sample data, so it lets go before the members are
  // destroyed.
  m_preview.SetData(nullptr);
}

// The notebook is kept in m_tabs because OnInitDialog needs it as the parent of both pages.
wxWindow* CGraphPresentationDlg::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  if (control.id == IDC_TABS) {
    m_tabs = new wxNotebook(parent, WxIdOf(IDC_TABS));
    return m_tabs;
  }
  if (control.id == IDC_PREVIEW) {
    m_previewWindow = new wxWindow(parent, WxIdOf(IDC_PREVIEW));
    // wxAutoBufferedPaintDC needs this style; the background is then not erased before each paint,
    // which avoids flicker.
    m_previewWindow->SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_previewWindow->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxAutoBufferedPaintDC dc(m_previewWindow);
      // The size is read at each paint, so the chart fills whatever area the window has.
      const wxSize size = m_previewWindow->GetClientSize();
      platform::chart::DrawChart(dc, m_preview, 0, 0, size.x, size.y);
    });
    return m_previewWindow;
  }
  return CDialog::CreateCustomControl(control, parent);
}

bool CGraphPresentationDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_general = std::make_unique<CGraphGeneralPage>(*this, m_presentation, m_tabs);
  m_series = std::make_unique<CGraphSeriesPage>(*this, m_presentation, m_tabs);
  // A page has to be created before it is added, since the notebook takes its window.
  m_general->Create(m_tabs);
  m_tabs->AddPage(m_general->GetSafeHwnd(), wxString::FromUTF8(Tx(64200)));
  m_series->Create(m_tabs);
  m_tabs->AddPage(m_series->GetSafeHwnd(), wxString::FromUTF8(Tx(64201)));
  m_tabs->SetSelection(0);

  // Three sets of three points, whatever the kind.
  static const double kSample[3][3] = {{20, 50, 30}, {25, 40, 35}, {17, 42, 28}};
  // The sample belongs to the dialog and must live as long as m_preview points to it.
  m_sample = std::make_unique<platform::chart::CChartData>(3, 3);
  for (int s = 0; s < 3; ++s) {
    m_sample->SetFirstPoint(s, 0);
    m_sample->SetLastPoint(s, 2);
    for (int p = 0; p < 3; ++p) {
      // The x values run from 1 to 3 while the point indexes run from 0 to 2.
      m_sample->SetXElement(s, p, p + 1);
      m_sample->SetYElement(s, p, kSample[s][p]);
    }
    m_sample->SetDisplay(s, true);
  }
  m_preview.SetData(m_sample.get());
  m_preview.SetStrings(platform::chart::kPropPointLabels, std::vector<std::string>{Tx(64202), Tx(64203), Tx(64204)});
  m_preview.SetStrings(platform::chart::kPropSetLabels, std::vector<std::string>{Tx(64205), Tx(64206), Tx(64207)});
  // The sample and its labels are in place by now, so the first painting shows a complete chart.
  DressPreview();
  return true;
}

// Applies the whole presentation again after each change, with a sample title and one footer line
// made from the number 150. Only three styles are set, for the three sample sets, so a change to
// the fourth series or a later one is stored but does not show here.
void CGraphPresentationDlg::DressPreview() {
  char base[32];
  // A translated text longer than the buffer is cut at 31 characters by snprintf.
  std::snprintf(base, sizeof base, Tx(63110).c_str(), 150.0);
  ApplyToChart(m_presentation, m_preview, Tx(64130), {base});
  ApplySeriesStyles(m_presentation, m_preview, 3);
  // Refresh only asks for a repaint; the drawing itself is done by the paint handler.
  if (m_previewWindow) m_previewWindow->Refresh();
}

void CGraphPresentationDlg::OnPageChanged() { DressPreview(); }

// The pages need no exchange, as their controls have already written their values.
void CGraphPresentationDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  platform::ui::DDX_Check(dx, IDC_SET_DEFAULT, m_setDefault);
}

void CGraphPresentationDlg::OnOK() {
  // This reads the check box into m_setDefault, so it has to come before the test below; when it
  // fails the dialog stays open.
  if (!UpdateData(true)) return;
  // Saved as defaults only on OK with the box ticked; leaving with Cancel does not reach this.
  if (m_setDefault) SaveGraphDefaults(m_presentation);
  EndDialog(IDOK);
}

}  // namespace zizuzoz
