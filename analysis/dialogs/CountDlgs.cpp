/*
 * Two dialogs ask for a count with spin controls and show a bar chart that helps the user choose
 * it. Each dialog passes its template to CDialog, makes the spin controls and the chart in
 * CreateCustomControl, and gives the chart its points once the base OnInitDialog has run. The axis
 * chart is filled once, while the group chart is rebuilt through a one-shot timer as the
 * dendrogram count is typed. DoDataExchange moves the counts between the controls and the members,
 * where the caller reads them after the dialog closes.
 */
#include "analysis/dialogs/CountDlgs.h"

#include <wx/dcbuffer.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "analysis/dialogs/DialogRules.h"
#include "analysis/dialogs/DialogStrings.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

CBarChart::CBarChart(wxWindow* parent, wxWindowID id) : wxWindow(parent, id) {
  // wxAutoBufferedPaintDC needs this style: the paint handler draws the whole background itself,
  // and Draw clears it first.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
  });
}

void CBarChart::SetPoints(std::vector<std::pair<double, double>> points) {
  m_points = std::move(points);
  Refresh();
}

// The bars, the x values under them and a few y graduations.
void CBarChart::Draw(wxDC& dc) const {
  const wxSize size = GetClientSize();
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  if (m_points.empty()) return;
  double top = 0;
  for (const auto& p : m_points) top = std::max(top, p.second);
  // With no positive value the scale would be 0 and the bar heights below would divide by it.
  if (top <= 0) top = 1;
  const int left = 36, bottom = 20, right = 8, upper = 8;
  const int width = std::max(1, size.x - left - right),
            height = std::max(1, size.y - bottom - upper);
  dc.SetPen(*wxBLACK_PEN);
  dc.SetFont(GetFont().Smaller());
  dc.SetTextForeground(*wxBLACK);
  dc.DrawLine(left, upper, left, upper + height);
  dc.DrawLine(left, upper + height, left + width, upper + height);
  for (int g = 0; g <= 4; ++g) {
    // y grows downwards, so graduation g lies g quarters of the height above the axis: with a
    // height of 100 and a top of 8, g = 1 is labelled 2 and sits 25 pixels up.
    const int y = upper + height - height * g / 4;
    const wxString label = wxString::Format("%.3g", top * g / 4);
    dc.DrawLine(left - 3, y, left, y);
    dc.DrawText(label, left - 4 - dc.GetTextExtent(label).x, y - dc.GetCharHeight() / 2);
  }
  const double slot = static_cast<double>(width) / static_cast<double>(m_points.size());
  dc.SetBrush(wxBrush(wxColour(70, 110, 180)));
  // The widest label decides how many bars one label stands for.
  const int labelWidth = dc.GetTextExtent(wxString::Format("%g", m_points.back().first)).x;
  const int step = BarLabelStep(static_cast<int>(m_points.size()), slot, labelWidth);
  for (std::size_t i = 0; i < m_points.size(); ++i) {
    // A bar takes 70% of its slot with 15% free on either side: a slot of 20 pixels starts the bar
    // at 3 and makes it 14 wide. The position is rounded from the exact slot for each bar, so
    // rounding errors do not add up across the chart.
    const int x0 =
        left + static_cast<int>(std::lround(slot * static_cast<double>(i) + slot * 0.15));
    const int w = std::max(1, static_cast<int>(std::lround(slot * 0.7)));
    const int h = static_cast<int>(std::lround(m_points[i].second / top * height));
    dc.DrawRectangle(x0, upper + height - h, w, h);
    // Only the label is skipped here; the bar has already been drawn.
    if (i % static_cast<std::size_t>(step) != 0) continue;
    const wxString label = wxString::Format("%g", m_points[i].first);
    dc.DrawText(label, x0 + (w - dc.GetTextExtent(label).x) / 2, upper + height + 3);
  }
}

namespace {

using platform::ui::CtrlKind;

// A count as typed; 0 when the entry holds anything but a number of up to
// eight digits.
int TypedCount(const std::string& text) {
  // Eight digits fit an int. The end check refuses trailing text, so "12a" gives 0 and not 12. A
  // minus sign is accepted, so callers test the range themselves.
  int value = 0;
  if (text.empty() || text.size() > 8) return 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// One spin control per count: its entry is what the dialog reads, the
// arrows move it within the range.
wxWindow* MakeSpin(wxWindow* parent, int id, int low, int high) {
  return new wxSpinCtrl(parent, platform::ui::CDialog::WxIdOf(id), wxEmptyString, wxDefaultPosition,
                        wxDefaultSize, wxSP_ARROW_KEYS, low, high, low);
}

}  // namespace

// ---- number of axes ----

CSelectAxisCountDlg::CSelectAxisCountDlg(const std::vector<double>& eigenvalues, int count, wxWindow* parent)
    : CDialog(
          {IDD,
           DlgStr(kStrAxisCountCaption),
           220,
           170,
           false,
           false,
           {{platform::ui::IDC_STATIC, CtrlKind::Static, DlgStr(kStrAxisCountLabel), 7, 9, 110, 9},
            {IDC_COUNT, CtrlKind::Custom, "", 120, 5, 80, 17},
            {IDC_CHART, CtrlKind::Custom, "", 7, 25, 206, 118},
            {IDOK, CtrlKind::Button, DlgStr(kStrOk), 107, 150, 50, 14, platform::ui::kCtrlDefault},
            {IDCANCEL, CtrlKind::Button, DlgStr(kStrCancel), 163, 150, 50, 14}}},
          parent),
      m_eigenvalues(eigenvalues),
      m_count(count) {
}

CSelectAxisCountDlg::~CSelectAxisCountDlg() = default;

wxWindow* CSelectAxisCountDlg::CreateCustomControl(const platform::ui::CDialogControl& control,
                                                   wxWindow* parent) {
  // The upper bound is kept at 2 or more so that the control has a valid range even when m_count
  // is smaller.
  if (control.id == IDC_COUNT) return MakeSpin(parent, IDC_COUNT, 2, std::max(2, m_count));
  if (control.id == IDC_CHART) {
    // The parent window owns the chart and deletes it; m_chart only borrows it.
    m_chart = new CBarChart(parent, WxIdOf(IDC_CHART));
    return m_chart;
  }
  return CDialog::CreateCustomControl(control, parent);
}

bool CSelectAxisCountDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // m_chart is null until CreateCustomControl has made the chart, so this must stay after the base
  // call.
  m_chart->SetPoints(AxisSharePoints(m_eigenvalues));
  return true;
}

void CSelectAxisCountDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  platform::ui::DDX_Text(dx, IDC_COUNT, m_axisCount);
  platform::ui::DDV_MinMaxInt(dx, m_axisCount, 2, m_count);
}

// ---- number of groups ----

CSelectGroupCountDlg::CSelectGroupCountDlg(const std::vector<double>& levels, int elements,
                                           double finalLevel, wxWindow* parent)
    : CDialog(
          {IDD,
           DlgStr(kStrGroupCountCaption),
           270,
           190,
           false,
           false,
           {{platform::ui::IDC_STATIC, CtrlKind::Static, DlgStr(kStrGroupCountLabel), 7, 9, 150, 9},
            {IDC_GROUPS, CtrlKind::Custom, "", 160, 3, 80, 17},
            {platform::ui::IDC_STATIC, CtrlKind::Static, DlgStr(kStrDendrogramGroupsLabel), 7, 25,
             150, 9},
            {IDC_DENDROGRAM, CtrlKind::Custom, "", 160, 22, 80, 17},
            {IDC_CHART, CtrlKind::Custom, "", 7, 43, 256, 120},
            {IDOK, CtrlKind::Button, DlgStr(kStrOk), 157, 170, 50, 14, platform::ui::kCtrlDefault},
            {IDCANCEL, CtrlKind::Button, DlgStr(kStrCancel), 213, 170, 50, 14}}},
          parent),
      m_levels(levels),
      m_elements(elements),
      m_finalLevel(finalLevel) {
  // The tie order matters: the first default is the number of groups, the second the dendrogram
  // count. m_levels is a reference, so the caller's vector must outlive the dialog.
  std::tie(m_groups, m_dendrogramGroups) = DefaultGroupCounts(elements);
  // Typing in the dendrogram count redraws once, half a second after the last key.
  MapChange(IDC_DENDROGRAM, [this] {
    // A change that arrives before OnInitDialog has made the timer is ignored; OnInitDialog draws
    // the first chart itself.
    if (!m_timer) return;
    // The pending redraw is dropped before the entry is tested, so an entry out of range leaves
    // the chart as it was. With 10 elements, typing 1 and then 12 starts no redraw.
    m_timer->Stop();
    const int value = TypedCount(GetDlgItemText(IDC_DENDROGRAM));
    if (value >= 2 && value <= m_elements) m_timer->StartOnce(500);
  });
}

CSelectGroupCountDlg::~CSelectGroupCountDlg() {
  if (m_timer) m_timer->Stop();
}

wxWindow* CSelectGroupCountDlg::CreateCustomControl(const platform::ui::CDialogControl& control,
                                                    wxWindow* parent) {
  // The groups stop one short of the number of elements, while the dendrogram may show them all.
  // DoDataExchange checks the same limits.
  if (control.id == IDC_GROUPS) return MakeSpin(parent, IDC_GROUPS, 2, std::max(2, m_elements - 1));
  if (control.id == IDC_DENDROGRAM) return MakeSpin(parent, IDC_DENDROGRAM, 2, std::max(2, m_elements));
  if (control.id == IDC_CHART) {
    m_chart = new CBarChart(parent, WxIdOf(IDC_CHART));
    return m_chart;
  }
  return CDialog::CreateCustomControl(control, parent);
}

bool CSelectGroupCountDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_timer = std::make_unique<wxTimer>();
  m_timer->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { RebuildChart(); });
  RebuildChart();
  return true;
}

// An entry that does not read as a positive number falls back to the stored dendrogram count;
// other entries are brought into range. With 10 elements, 1 is charted as 2 and 12 as 10.
void CSelectGroupCountDlg::RebuildChart() {
  const int typed = TypedCount(GetDlgItemText(IDC_DENDROGRAM));
  const int shown = typed > 0 ? std::clamp(typed, 2, std::max(2, m_elements)) : m_dendrogramGroups;
  m_chart->SetPoints(GroupLevelPoints(m_levels, m_elements, m_finalLevel, shown));
}

void CSelectGroupCountDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  platform::ui::DDX_Text(dx, IDC_GROUPS, m_groups);
  platform::ui::DDV_MinMaxInt(dx, m_groups, 2, m_elements - 1);
  platform::ui::DDX_Text(dx, IDC_DENDROGRAM, m_dendrogramGroups);
  platform::ui::DDV_MinMaxInt(dx, m_dendrogramGroups, 2, m_elements);
}

// The counts are read and checked first, then the dendrogram count is adjusted to the groups. The
// adjusted value goes into both the member and the control, so that GetGroupCounts and the screen
// agree.
void CSelectGroupCountDlg::OnOK() {
  if (!UpdateData(true)) return;
  const int adjusted = AdjustedDendrogramGroups(m_groups, m_dendrogramGroups);
  if (adjusted != m_dendrogramGroups) {
    m_dendrogramGroups = adjusted;
    SetDlgItemText(IDC_DENDROGRAM, std::to_string(adjusted));
  }
  // Writing the control above can start the timer again through the change handler, so it is
  // stopped last, just before the dialog ends.
  if (m_timer) m_timer->Stop();
  EndDialog(IDOK);
}

}  // namespace zizuzoz
