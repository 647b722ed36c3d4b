/*
 * Searches campaign and source questions by text while the user types and remembers the row chosen
 * in either list. Three indexes for each side hold the sorted keys for shortcut, short caption and
 * long caption, and m_location picks the one Search walks. The source indexes are filled by
 * AddSourceQuestion, the campaign ones when the dialog opens, so both AddSourceQuestion and
 * SetWave must be called before DoModal. After it, m_choseCampaign tells whether the question ID
 * or the source key and volume hold the choice.
 */
#include "campaign/dialogs/FindQuestionDlg.h"

#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cctype>

#include "campaign/model/Campaign.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/DisplayCaptions.h"
#include "campaign/shell/TideSettings.h"
#include "nuvcmn/Question.h"
#include "platform/ui/MessageBox.h"

namespace tide {

namespace ui = platform::ui;

namespace {

// Goes through unsigned char because tolower is undefined for negative values. It works a byte at
// a time, so a letter stored in several bytes is not folded as a whole.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

ui::CDialogTemplate FindTemplate() {
  using ui::CtrlKind;
  using D = CFindQuestionDlg;
  return {133,
          "Find Question",
          287,
          267,
          false,
          false,
          {{-1, CtrlKind::Static, "Find what:", 7, 9, 40, 8},
           {D::IDC_FIND_WHAT, CtrlKind::Edit, "", 50, 7, 230, 14},
           {-1, CtrlKind::GroupBox, "Search location", 7, 26, 273, 26},
           {D::IDC_BY_SHORTCUT, CtrlKind::RadioButton, "Shortcut", 14, 37, 70, 10, ui::kCtrlGroup},
           {D::IDC_BY_SHORT_CAPTION, CtrlKind::RadioButton, "Short caption", 95, 37, 80, 10},
           {D::IDC_BY_LONG_CAPTION, CtrlKind::RadioButton, "Long caption", 185, 37, 80, 10},
           {D::IDC_WITHIN_TEXT, CtrlKind::CheckBox, "Search within text", 7, 57, 110, 10},
           {D::IDC_MATCH_CASE, CtrlKind::CheckBox, "Match case", 125, 57, 80, 10},
           {D::IDC_CAMPAIGN_LIST, CtrlKind::Custom, "", 7, 72, 273, 80},
           {D::IDC_SOURCE_LIST, CtrlKind::Custom, "", 7, 156, 273, 80},
           {1145, CtrlKind::Static, "", 7, 241, 273, 1},
           {D::IDC_GO_TO, CtrlKind::Button, "Go To", 176, 246, 50, 14, ui::kCtrlDefault | ui::kCtrlDisabled},
           {IDCANCEL, CtrlKind::Button, "Cancel", 230, 246, 50, 14}}};
}

// Starts from the list's own font, so a row that is not an exact match gets the normal weight.
void SetBold(wxListCtrl& list, long row, bool bold) {
  wxFont font = list.GetFont();
  if (bold) font.SetWeight(wxFONTWEIGHT_BOLD);
  list.SetItemFont(row, font);
}

}  // namespace

bool FindQuestionKeyMatches(const std::string& key, const std::string& text, bool withinText, bool matchCase,
                            bool* exact) {
  const std::string k = matchCase ? key : Lower(key);
  const std::string t = matchCase ? text : Lower(text);
  // Set before either test, so the caller gets it even when the result is false.
  if (exact) *exact = k == t;
  if (withinText) return k.find(t) != std::string::npos;
  // With key "Q12", both "Q1" (n = 2) and "Q123" (n = 3) match, so typing past the end of a key
  // does not lose it. An empty text gives n = 0 and matches every key, as it also does in the
  // search within text.
  const std::size_t n = std::min(k.size(), t.size());
  return k.compare(0, n, t, 0, n) == 0;
}

CFindQuestionDlg::CFindQuestionDlg(wxWindow* parent, const nuvra_wave::CCampaign& campaign, CTideSettings& settings)
    : CDialog(FindTemplate(), parent), m_campaign(campaign), m_settings(settings) {
  // Changes that arrive before OnInitDialog has set up the lists and options are ignored.
  MapChange(IDC_FIND_WHAT, [this] {
    if (m_ready) Search();
  });
  // Search works from the members, so the controls are read back into them first.
  for (int id : {IDC_BY_SHORTCUT, IDC_BY_SHORT_CAPTION, IDC_BY_LONG_CAPTION, IDC_WITHIN_TEXT, IDC_MATCH_CASE})
    MapCommand(id, [this] {
      ReadControls();
      Search();
    });
  MapCommand(IDC_GO_TO, [this] {
    SaveSettings();
    EndDialog(IDOK);
  });
  // Cancel keeps the search options and text for next time just as Go To does.
  MapCommand(IDCANCEL, [this] {
    SaveSettings();
    EndDialog(IDCANCEL);
  });
}

void CFindQuestionDlg::AddSourceQuestion(std::int32_t volumeID, const std::string& sourceKey,
                                         const ::CQuestion* question) {
  // A null question is left out of all three indexes.
  if (!question) return;
  const SSource entry{sourceKey, volumeID};
  const int items = m_settings.sourceItems;
  // The slots 0, 1 and 2 are the values of m_location. Captions are worked out now with the
  // current sourceItems, so a later change of that setting does not reach entries already added.
  m_sourceIndex[0].emplace(question->GetShortcut(), entry);
  m_sourceIndex[1].emplace(GetSourceQuestionDisplayShortCaption(m_campaign, items, *question), entry);
  m_sourceIndex[2].emplace(GetSourceQuestionDisplayLongCaption(m_campaign, items, *question), entry);
}

// Only stores the values; the campaign index is built from them when the dialog opens.
void CFindQuestionDlg::SetWave(std::int32_t waveID, const std::set<std::int32_t>& allowedQuestions) {
  m_waveID = waveID;
  m_allowed = allowedQuestions;
}

void CFindQuestionDlg::BuildCampaignIndex() {
  for (auto& index : m_campaignIndex) index.clear();
  // Without a known wave the campaign index stays empty and the search finds source questions
  // only.
  const nuvra_wave::CWave* wave = m_waveID == -1 ? nullptr : m_campaign.FindWave(m_waveID);
  if (!wave) return;
  // Finds the wave's last volume by campaign order rather than trusting the order of
  // wave->Volumes.
  const nuvra_wave::CVolume* last = nullptr;
  for (const auto& volume : wave->Volumes)
    if (!last || m_campaign.IsVolumeBefore(last->VolumeID, volume->VolumeID)) last = volume.get();
  for (const auto& question : m_campaign.Questions) {
    if (question->QuestionID == 1 || !m_allowed.count(question->QuestionID)) continue;
    // Drops a question that first appears after the wave's last volume. A wave without volumes
    // gives no such limit, so the test is skipped.
    if (last && m_campaign.IsVolumeBefore(last->VolumeID, question->AppearanceVolumeID)) continue;
    // Drops a question whose deletion wave lies before this wave; one deleted in this very wave
    // stays in.
    if (question->DeletionWaveID != nuvra_wave::kOpenEnd &&
        m_campaign.IsWaveBefore(question->DeletionWaveID, m_waveID))
      continue;
    m_campaignIndex[0].emplace(question->Shortcut, question->QuestionID);
    const std::string shortCaption = GetQuestionDisplayShortCaption(m_campaign, *question);
    // An empty caption gets no entry, so the question can still be found by shortcut but adds no
    // blank row here.
    if (!shortCaption.empty()) m_campaignIndex[1].emplace(shortCaption, question->QuestionID);
    const std::string longCaption = GetQuestionDisplayLongCaption(m_campaign, *question);
    if (!longCaption.empty()) m_campaignIndex[2].emplace(longCaption, question->QuestionID);
  }
}

wxWindow* CFindQuestionDlg::CreateCustomControl(const ui::CDialogControl& control, wxWindow* parent) {
  auto* list = new wxListCtrl(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize,
                              wxLC_REPORT | wxLC_SINGLE_SEL);
  const bool campaignList = control.id == IDC_CAMPAIGN_LIST;
  (campaignList ? m_campaignList : m_sourceList) = list;
  list->Bind(wxEVT_LIST_ITEM_SELECTED, [this, campaignList](wxListEvent&) {
    campaignList ? OnCampaignSelection() : OnSourceSelection();
  });
  // Losing a selection matters too, since Go To may have to be switched off.
  list->Bind(wxEVT_LIST_ITEM_DESELECTED, [this, campaignList](wxListEvent&) {
    campaignList ? OnCampaignSelection() : OnSourceSelection();
  });
  // Activating a row chooses it and closes the dialog in one step, without Go To.
  list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this, campaignList](wxListEvent& event) {
    if (campaignList) {
      m_questionID = static_cast<std::int32_t>(m_campaignList->GetItemData(event.GetIndex()));
      if (m_questionID == -1) return;
      m_choseCampaign = true;
      SaveSettings();
      EndDialog(IDOK);
    } else {
      auto found = m_sourceRows.find(event.GetIndex());
      if (found == m_sourceRows.end()) return;
      m_choseCampaign = false;
      m_sourceKey = found->second.key;
      m_volumeID = found->second.volumeID;
      EndDialog(IDOK);  // this way keeps the settings as they were
    }
  });
  return list;
}

bool CFindQuestionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  BuildCampaignIndex();
  // The same 273 by 80 size the template gives both lists, converted so that the columns fit them.
  // With a width of 402, w is 400 and the source columns get 280 and 118.
  const int width = MapDialogRect(ui::CDlgRect::FromXYWH(0, 0, 273, 80)).width;
  m_campaignList->InsertColumn(0, "Campaign question", wxLIST_FORMAT_LEFT, width - 4);
  const int w = width - 2;
  m_sourceList->InsertColumn(0, "Source question", wxLIST_FORMAT_LEFT, w * 70 / 100);
  m_sourceList->InsertColumn(1, "Volume", wxLIST_FORMAT_LEFT, w - w * 70 / 100 - 2);
  EnableItem(IDC_GO_TO, false);
  const SEnvironmentOptions& saved = m_settings.environment;
  // The saved number is used as an index into arrays of three, so it is forced into 0 to 2.
  m_location = std::clamp(saved.findQuestionSearchTarget, 0, 2);
  m_withinText = saved.findQuestionIsSearchWithinText;
  m_matchCase = saved.findQuestionIsMatchCase;
  Item<wxRadioButton>(m_location == 0   ? IDC_BY_SHORTCUT
                      : m_location == 1 ? IDC_BY_SHORT_CAPTION
                                        : IDC_BY_LONG_CAPTION)
      ->SetValue(true);
  Item<wxCheckBox>(IDC_WITHIN_TEXT)->SetValue(m_withinText);
  Item<wxCheckBox>(IDC_MATCH_CASE)->SetValue(m_matchCase);
  // Raised only now that index, columns and options are in place, so a change event from setting
  // the text may already search. The explicit Search fills the lists whether or not such an event
  // came.
  m_ready = true;
  SetDlgItemText(IDC_FIND_WHAT, saved.findQuestionSearchText);
  Search();
  GotoDlgCtrl(IDC_FIND_WHAT);
  return false;
}

// The shortcut button is the fallback: 0 results when neither caption button is set.
void CFindQuestionDlg::ReadControls() {
  m_location = Item<wxRadioButton>(IDC_BY_LONG_CAPTION)->GetValue()    ? 2
               : Item<wxRadioButton>(IDC_BY_SHORT_CAPTION)->GetValue() ? 1
                                                                        : 0;
  m_withinText = Item<wxCheckBox>(IDC_WITHIN_TEXT)->GetValue();
  m_matchCase = Item<wxCheckBox>(IDC_MATCH_CASE)->GetValue();
}

// Names are looked up once for each volume; an unknown volume is remembered with an empty name.
std::string CFindQuestionDlg::VolumeName(std::int32_t volumeID) {
  auto found = m_volumeNames.find(volumeID);
  if (found != m_volumeNames.end()) return found->second;
  const nuvra_wave::CVolume* volume = m_campaign.FindVolume(volumeID);
  return m_volumeNames[volumeID] = volume ? volume->Name : "";
}

void CFindQuestionDlg::Search() {
  const std::string text = GetDlgItemText(IDC_FIND_WHAT);
  m_campaignList->Freeze();
  m_sourceList->Freeze();
  m_campaignList->DeleteAllItems();
  m_sourceList->DeleteAllItems();
  // Row numbers start again from zero, so entries of the previous search would point at the wrong
  // questions.
  m_sourceRows.clear();
  // The index is sorted by key and each row is appended, so the list comes out in key order.
  for (const auto& [key, questionID] : m_campaignIndex[m_location]) {
    bool exact = false;
    if (!FindQuestionKeyMatches(key, text, m_withinText, m_matchCase, &exact)) continue;
    const long row = m_campaignList->InsertItem(m_campaignList->GetItemCount(), key);
    m_campaignList->SetItemData(row, questionID);
    SetBold(*m_campaignList, row, exact);
  }
  for (const auto& [key, entry] : m_sourceIndex[m_location]) {
    bool exact = false;
    if (!FindQuestionKeyMatches(key, text, m_withinText, m_matchCase, &exact)) continue;
    const long row = m_sourceList->InsertItem(m_sourceList->GetItemCount(), key);
    m_sourceList->SetItem(row, 1, VolumeName(entry.volumeID));
    // A row's item data holds only a number, while a source question needs key and volume, so the
    // entry is kept by row.
    m_sourceRows.emplace(row, entry);
    SetBold(*m_sourceList, row, exact);
  }
  m_campaignList->Thaw();
  m_sourceList->Thaw();
  // The refilled lists have no selection, so these two calls clear the old question ID and switch
  // Go To off.
  OnCampaignSelection();
  OnSourceSelection();
}

void CFindQuestionDlg::OnCampaignSelection() {
  const long row = m_campaignList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  if (row >= 0) {
    m_choseCampaign = true;
    m_questionID = static_cast<std::int32_t>(m_campaignList->GetItemData(row));
    EnableItem(IDC_GO_TO, true);
  } else {
    m_questionID = -1;
    EnableItem(IDC_GO_TO, false);
  }
}

void CFindQuestionDlg::OnSourceSelection() {
  const long row = m_sourceList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  auto found = row >= 0 ? m_sourceRows.find(row) : m_sourceRows.end();
  if (found != m_sourceRows.end()) {
    m_choseCampaign = false;
    m_sourceKey = found->second.key;
    m_volumeID = found->second.volumeID;
    EnableItem(IDC_GO_TO, true);
  } else if (row >= 0 || m_campaignList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) < 0) {
    // Reached with no row selected in either list, or with a source row that has no entry. When a
    // source row is deselected while a campaign row is still selected, nothing changes, so the
    // campaign choice and Go To survive.
    m_questionID = -1;
    EnableItem(IDC_GO_TO, false);
  }
}

void CFindQuestionDlg::SaveSettings() {
  // Reads the controls once more, so the saved options are those on screen at closing.
  ReadControls();
  SEnvironmentOptions& saved = m_settings.environment;
  saved.findQuestionSearchTarget = m_location;
  saved.findQuestionSearchText = GetDlgItemText(IDC_FIND_WHAT);
  saved.findQuestionIsSearchWithinText = m_withinText;
  saved.findQuestionIsMatchCase = m_matchCase;
}

}  // namespace tide
