#include "campaign/dialogs/LanguageDlg.h"

#include <wx/listctrl.h>
#include <wx/menu.h>

#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignRecords.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"

namespace tide {

namespace ui = platform::ui;

namespace {

ui::CDialogTemplate LanguageTemplate() {
  using ui::CtrlKind;
  using D = CLanguageDlg;
  return {
      D::IDD,
      "Languages",
      286,
      194,
      false,
      false,
      {{D::IDC_LANGUAGES, CtrlKind::Custom, "", 7, 7, 272, 156},
       {D::IDC_SET_DEFAULT, CtrlKind::Button, "Set as Default", 7, 173, 60, 14, ui::kCtrlDisabled},
       {D::IDC_SET_CURRENT, CtrlKind::Button, "Set as Current", 71, 173, 60, 14, ui::kCtrlDisabled},
       {IDOK, CtrlKind::Button, "OK", 175, 173, 50, 14, ui::kCtrlDefault},
       {IDCANCEL, CtrlKind::Button, "Cancel", 229, 173, 50, 14}}};
}

}  // namespace

CLanguageDlg::CLanguageDlg(wxWindow* parent, const nuvra_wave::CCampaign& campaign)
    : CDialog(LanguageTemplate(), parent), m_campaign(campaign) {
  MapCommand(IDC_SET_DEFAULT, [this] { SetAsDefault(); });
  MapCommand(IDC_SET_CURRENT, [this] { SetAsCurrent(); });
}

wxWindow* CLanguageDlg::CreateCustomControl(const ui::CDialogControl& control, wxWindow* parent) {
  if (control.id == IDC_LANGUAGES)
    return new wxListCtrl(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize,
                          wxLC_REPORT | wxLC_SINGLE_SEL);
  return CDialog::CreateCustomControl(control, parent);
}

bool CLanguageDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list = Item<wxListCtrl>(IDC_LANGUAGES);
  const int w = m_list->GetClientSize().x - m_list->GetWindowBorderSize().x;
  m_list->AppendColumn("Language", wxLIST_FORMAT_LEFT, w / 2);
  m_list->AppendColumn("Abbr.", wxLIST_FORMAT_LEFT, (w - w / 2) / 3);
  m_list->AppendColumn("State", wxLIST_FORMAT_LEFT, w - w / 2 - (w - w / 2) / 3);
  for (const auto& language : m_campaign.Languages) {
    if (!language) continue;
    const int row = static_cast<int>(m_rows.size());
    m_rows.push_back({language->LanguageName, language->Abbreviation});
    if (language->LanguageID == m_campaign.CurrentLanguageID) m_currentRow = row;
    if (language->IsDefault) m_defaultRow = row;
  }
  ShowRows();
  if (m_currentRow >= 0) {
    m_list->SetItemState(m_currentRow, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  }
  m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { UpdateButtons(); });
  m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { UpdateButtons(); });
  m_list->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &CLanguageDlg::OnRightClick, this);
  UpdateButtons();
  return true;
}

std::vector<std::string> CLanguageDlg::RowTexts(int row) const {
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return {};
  std::string state;
  if (row == m_currentRow)
    state = row == m_defaultRow ? "Default, current" : "Current";
  else if (row == m_defaultRow)
    state = "Default";
  return {m_rows[static_cast<std::size_t>(row)].name,
          m_rows[static_cast<std::size_t>(row)].abbreviation, state};
}

void CLanguageDlg::ShowRows() {
  if (!m_list) return;
  m_list->Freeze();
  for (int row = 0; row < static_cast<int>(m_rows.size()); ++row) {
    const std::vector<std::string> texts = RowTexts(row);
    if (row >= m_list->GetItemCount()) m_list->InsertItem(row, "");
    for (int column = 0; column < 3; ++column)
      m_list->SetItem(row, column, wxString::FromUTF8(texts[static_cast<std::size_t>(column)]));
    m_list->SetItemData(row, row);
    // The default language stands out, as its marker image did.
    wxFont font = m_list->GetFont();
    if (row == m_defaultRow) font.MakeBold();
    m_list->SetItemFont(row, font);
  }
  m_list->Thaw();
  m_list->Refresh();
}

int CLanguageDlg::SelectedRow() const {
  return m_list ? static_cast<int>(m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
                : -1;
}

void CLanguageDlg::UpdateButtons() {
  // Until a default row is known the buttons keep their state.
  if (m_defaultRow < 0) return;
  const int row = SelectedRow();
  EnableItem(IDC_SET_DEFAULT, row >= 0 && row != m_defaultRow);
  EnableItem(IDC_SET_CURRENT, row >= 0 && row != m_currentRow);
}

void CLanguageDlg::SetAsDefault() {
  const int row = SelectedRow();
  if (row < 0) return;
  m_defaultRow = row;
  ShowRows();
  EnableItem(IDC_SET_DEFAULT, false);
}

void CLanguageDlg::SetAsCurrent() {
  const int row = SelectedRow();
  if (row < 0) return;
  m_currentRow = row;
  ShowRows();
  EnableItem(IDC_SET_CURRENT, false);
}

bool CLanguageDlg::PopupStates(bool& defaultEnabled, bool& currentEnabled) const {
  const int row = SelectedRow();
  if (row < 0) return false;
  defaultEnabled = row != m_defaultRow;
  currentEnabled = row != m_currentRow;
  return true;
}

void CLanguageDlg::OnRightClick(wxListEvent& event) {
  bool defaultEnabled = false, currentEnabled = false;
  if (!PopupStates(defaultEnabled, currentEnabled)) return;
  wxMenu menu;
  menu.Append(ui::WxId(ID_SET_DEFAULT), "Set as Default");
  menu.Append(ui::WxId(ID_SET_CURRENT), "Set as Current");
  menu.Enable(ui::WxId(ID_SET_DEFAULT), defaultEnabled);
  menu.Enable(ui::WxId(ID_SET_CURRENT), currentEnabled);
  menu.Bind(wxEVT_MENU, [this](wxCommandEvent& command) {
    if (ui::CommandId(command.GetId()) == ID_SET_DEFAULT) SetAsDefault();
    if (ui::CommandId(command.GetId()) == ID_SET_CURRENT) SetAsCurrent();
  });
  m_list->PopupMenu(&menu, event.GetPoint());
}

}  // namespace tide
