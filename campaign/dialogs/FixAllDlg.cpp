/*
 * Brings chosen parts of a wave's campaign questions and responses in line with their source
 * questionnaires and reports each change as HTML. The recorded differences drive it all: they give
 * the counts in the two tick lists, and ticks and counts together decide which parts OnUpdate
 * works on. For each selected difference one command runs, then the item is compared again and the
 * counts are refreshed. Each update adds a section to the page that the web view, Save and Open in
 * Browser share. SetWaveDiffs must come before DoModal, because the lists are filled when the
 * dialog opens.
 */
#include "campaign/dialogs/FixAllDlg.h"

#include <wx/datetime.h>
#include <wx/settings.h>
#include <wx/webview.h>

#include <algorithm>
#include <charconv>
#include <map>

#include "campaign/commands/PostExecuteDelegates.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/CaptionCommands.h"
#include "campaign/reconcile/PropertyCommands.h"
#include "campaign/reconcile/ReportPage.h"
#include "campaign/shell/FileUtils.h"
#include "campaign/shell/PropertyNames.h"
#include "campaign/shell/WaveAppCore.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/CheckListCtrl.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace tide {

namespace ui = platform::ui;

namespace {

// Marks, among a question's differences, that its responses differ. It is not one of the
// QuestionParts, so it has no row of its own in the list.
constexpr int kResponsesPart = 27;
constexpr int kQuestionLongCaptionPart = 25;

ui::CDialogTemplate FixAllTemplate() {
  using ui::CtrlKind;
  using D = CFixAllDlg;
  return {D::IDD,
          "Update",
          538,
          195,
          false,
          false,
          {{-1, CtrlKind::GroupBox, "Parts to update", 7, 7, 190, 162},
           {-1, CtrlKind::Static, "Questions", 14, 18, 176, 8},
           {D::IDC_QUESTION_PARTS, CtrlKind::Custom, "", 14, 28, 176, 74},
           {-1, CtrlKind::Static, "Responses", 14, 106, 176, 8},
           {D::IDC_RESPONSE_PARTS, CtrlKind::Custom, "", 14, 116, 176, 48},
           {D::IDC_UPDATE, CtrlKind::Button, "Update", 7, 174, 50, 14},
           {-1, CtrlKind::GroupBox, "Results", 203, 7, 328, 162},
           {D::IDC_RESULTS, CtrlKind::Custom, "<Results Browser>", 210, 18, 314, 146},
           {D::IDC_SAVE, CtrlKind::Button, "Save", 203, 174, 50, 14},
           {D::IDC_OPEN_IN_BROWSER, CtrlKind::Button, "Open in Browser", 257, 174, 70, 14},
           {D::IDC_CLOSE, CtrlKind::Button, "Close", 481, 174, 50, 14, ui::kCtrlDefault}}};
}

// The whole text must be a number: "12" gives 12, while "12a", an empty text, a leading space or a
// number too large for 32 bits fail. On "12a" `id` has already been set to 12, so it may be used
// only when the result is true.
bool ParseID(const std::string& text, std::int32_t& id) {
  const char* end = text.data() + text.size();
  auto [last, error] = std::from_chars(text.data(), end, id);
  return error == std::errc() && last == end && !text.empty();
}

// An unknown language gives an empty name, so the report shows '' rather than failing.
std::string LanguageName(const nuvra_wave::CCampaign& campaign, std::int32_t languageID) {
  const nuvra_wave::CLanguage* language = campaign.FindLanguage(languageID);
  return language ? language->LanguageName : std::string();
}

std::string CaptionPartName(const nuvra_wave::CCampaign& campaign, bool isShort,
                            std::int32_t languageID) {
  return std::string(isShort ? "Short captions" : "Long captions") + " for language '" +
         LanguageName(campaign, languageID) + "'.";
}

// The recorded differences of one item, one entry a part in ascending
// order; a caption part once for each language it differs in.
template <class Range>
std::vector<std::pair<int, DiffInfoPtr>> RecordedDiffs(Range range) {
  // Keyed by part and language, with -1 for a record that is not a caption. Records for part 25 in
  // language 2, part 7, part 25 in language 1 and part 25 in language 2 again come out as 7, 25
  // (1) and 25 (2); the first record of an equal pair wins.
  std::map<std::pair<int, std::int32_t>, DiffInfoPtr> parts;
  for (auto it = range.first; it != range.second; ++it) {
    const auto caption = CastToCaptionDiffInfo(it->second.second);
    parts.emplace(std::make_pair(it->second.first, caption ? caption->LanguageID : -1),
                  it->second.second);
  }
  // The result holds its own entries, so a caller can walk it without depending on the difference
  // map.
  std::vector<std::pair<int, DiffInfoPtr>> out;
  for (const auto& [key, record] : parts) out.emplace_back(key.first, record);
  return out;
}

std::string Cell(const std::string& text) { return "<td>" + text + "</td>"; }

// Parts 6 and 12 are stored as numeric codes and shown by name; a value that does not parse as a
// number is shown as it is.
std::string DisplayResponseValue(int part, const std::string& raw) {
  if (part != 6 && part != 12) return raw;
  std::int32_t value = 0;
  if (!ParseID(raw, value)) return raw;
  return part == 6 ? GetRotationBehaviourText(value) : GetBaseTypeText(value);
}

}  // namespace

// The order counts, not just the contents: parts with equal counts are listed in this order, so 21
// then comes after 25.
const std::vector<int>& CFixAllDlg::QuestionParts() {
  static const std::vector<int> parts{2,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                      13, 14, 15, 17, 18, 22, 23, 24, 25, 21};
  return parts;
}

// Numbered separately from the question parts: 6 here and 6 there are looked up by different name
// functions, so the two sets must not be mixed.
const std::vector<int>& CFixAllDlg::ResponseParts() {
  static const std::vector<int> parts{3, 5, 6, 9, 8, 12};
  return parts;
}

CFixAllDlg::CFixAllDlg(wxWindow* parent, CWaveAppCore& core, const SDiffsContext& context)
    : CDialog(FixAllTemplate(), parent), m_core(core), m_context(context) {
  openFile = [](std::string& error, const std::string& path) { return OpenInBrowser(error, path); };
  MapCommand(IDC_UPDATE, [this] { OnUpdate(); });
  MapCommand(IDC_SAVE, [this] { OnSave(); });
  MapCommand(IDC_OPEN_IN_BROWSER, [this] { OnOpenInBrowser(); });
  MapCommand(IDC_CLOSE, [this] { EndDialog(IDOK); });
}

// Works on a copy of the two maps, so the erasing and comparing in OnUpdate leaves the caller's
// maps as they were.
void CFixAllDlg::SetWaveDiffs(std::int32_t waveID, const CampaignDiffsWaveEntry& diffs) {
  m_waveID = waveID;
  m_diffs.questionDiffs = diffs.questionDiffs;
  m_diffs.modalityDiffs = diffs.modalityDiffs;
}

// Kept before the dialog opens because Run stamps it on each command, which ties together all
// updates made during one showing.
int CFixAllDlg::DoModal(const nuvra_wave::SGuid& group) {
  m_group = group;
  return CDialog::DoModal();
}

wxWindow* CFixAllDlg::CreateCustomControl(const ui::CDialogControl& control, wxWindow* parent) {
  if (control.id == IDC_QUESTION_PARTS || control.id == IDC_RESPONSE_PARTS) {
    auto* list =
        new ui::CCheckListCtrl(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize,
                               wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
    // A box or a header clicked: the selections follow the ticks.
    list->Bind(ui::EVT_CHECKLIST_CHECKED, [this](wxCommandEvent&) { ComputeSelections(); });
    // The click is passed on first and the selections are worked out later through CallAfter, once
    // the list has dealt with the click. Computing them here at once would read the ticks from
    // before it.
    list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& event) {
      event.Skip();
      if (wxWindow* window = GetSafeHwnd()) window->CallAfter([this] { ComputeSelections(); });
    });
    (control.id == IDC_QUESTION_PARTS ? m_questionList : m_responseList) = list;
    return list;
  }
  // Without a backend m_browser stays null, yet the page is still built, so Save and Open in
  // Browser work without it.
  if (control.id == IDC_RESULTS && wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) {
    m_browser = wxWebView::New(parent, WxIdOf(control.id), wxWebViewDefaultURLStr);
    return m_browser;
  }
  return CDialog::CreateCustomControl(control, parent);
}

// The rows are sorted by count, so a row's position does not tell its part; the item data does.
int CFixAllDlg::PartOfRow(const ui::CCheckListCtrl& list, long row) {
  return static_cast<int>(list.GetItemData(row));
}

// Counts records, not items: one question with captions recorded for part 25 in two languages adds
// 2, and question records are also kept apart by volume.
int CFixAllDlg::CountOfPart(int part, bool questions) const {
  int count = 0;
  if (questions) {
    for (const auto& [key, diff] : m_diffs.questionDiffs)
      if (diff.first == part) ++count;
  } else {
    for (const auto& [id, diff] : m_diffs.modalityDiffs)
      if (diff.first == part) ++count;
  }
  return count;
}

void CFixAllDlg::FillList(ui::CCheckListCtrl& list, const std::vector<int>& parts, bool questions) {
  // GetMetric can return -1 for a size the platform does not know, hence the floor of 0. With a
  // client width of 219 and a bar of 17, w is 200 and the columns get 40, 118 and 40. The count
  // column never falls below 10.
  const int bar = std::max(wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, &list), 0);
  const int w = list.GetClientSize().x - bar - 2;
  const int enable = w / 5;
  const int part = w * 3 / 5 - 2;
  list.AppendColumn("Enable", wxLIST_FORMAT_CENTRE, enable);
  list.AppendColumn("Part", wxLIST_FORMAT_LEFT, part);
  list.AppendColumn("Count", wxLIST_FORMAT_LEFT, std::max(w - enable - part - 2, 10));
  list.ShowHeaderCheck(true);
  // Largest count first; equal counts keep the offered order.
  std::vector<int> sorted = parts;
  std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
    return CountOfPart(a, questions) > CountOfPart(b, questions);
  });
  for (int p : sorted) {
    const std::string name = questions ? GetQuestionPropertyName(p) : GetModalityPropertyName(p);
    const long row = list.AppendRow(
        {"", wxString::FromUTF8(name), std::to_string(CountOfPart(p, questions))}, true);
    list.SetItemData(row, p);
  }
}

// Only the third column is rewritten. The rows keep the places they got at opening, even when
// their counts no longer fall in order.
void CFixAllDlg::ShowCounts() {
  for (auto [list, questions] :
       {std::pair{m_questionList, true}, std::pair{m_responseList, false}}) {
    if (!list) continue;
    for (long row = 0; row < list->GetRowCount(); ++row)
      list->SetItem(row, 2, std::to_string(CountOfPart(PartOfRow(*list, row), questions)));
  }
}

// Builds both sets afresh. A ticked part with a count of 0 is left out, so Update is off when no
// ticked part has anything to change.
void CFixAllDlg::ComputeSelections() {
  m_questionParts.clear();
  m_responseParts.clear();
  for (auto [list, questions] :
       {std::pair{m_questionList, true}, std::pair{m_responseList, false}}) {
    if (!list) continue;
    for (long row = 0; row < list->GetRowCount(); ++row) {
      const int part = PartOfRow(*list, row);
      if (list->IsChecked(row) && CountOfPart(part, questions) > 0)
        (questions ? m_questionParts : m_responseParts).insert(part);
    }
  }
  EnableItem(IDC_UPDATE, !m_questionParts.empty() || !m_responseParts.empty());
}

bool CFixAllDlg::OnInitDialog() {
  const bool result = CDialog::OnInitDialog();
  if (m_questionList) FillList(*m_questionList, QuestionParts(), true);
  if (m_responseList) FillList(*m_responseList, ResponseParts(), false);
  // The selections are known from the start, but Update stays enabled
  // until the user first changes a tick.
  ComputeSelections();
  // Must follow ComputeSelections, which may just have switched the button off.
  EnableItem(IDC_UPDATE, true);
  return result;
}

// The group is stamped before the command runs. Both pointers are handed over by reference, and
// whatever ExecuteCommand leaves in them is freed on return.
void CFixAllDlg::Run(std::unique_ptr<CCmdVirtual> command) {
  command->groupGuid = m_group;
  std::unique_ptr<CCmdVirtual> owned = std::move(command);
  std::unique_ptr<CPostExecuteDelegatesBase> none;
  // A refused command stays out of the history; its row is still written.
  m_core.ExecuteCommand(owned, none, nullptr, m_core.CaptureViewSelection());
}

void CFixAllDlg::OnUpdate() {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  nuvra_wave::CWave* wave = campaign ? campaign->FindWave(m_waveID) : nullptr;
  if (!wave) return;
  // Shows the wait cursor until the function returns.
  wxBusyCursor busy;
  std::vector<std::pair<std::int32_t, SQuestionRow>> questionRows;
  std::vector<std::pair<std::int32_t, SResponseRow>> responseRows;
  std::set<int> changedQuestionParts, changedResponseParts;
  const std::int32_t current = campaign->CurrentLanguageID;

  std::vector<nuvra_wave::CQuestion*> questions;
  // Walks a snapshot of the pointers, so a command that touches campaign->Questions cannot upset
  // the loop. The question objects themselves must stay alive.
  for (const auto& question : campaign->Questions) questions.push_back(question.get());
  for (nuvra_wave::CQuestion* question : questions) {
    for (const auto& volumePtr : wave->Volumes) {
      nuvra_wave::CVolume& volume = *volumePtr;
      // Differences are kept for a question in a volume, so one question can be handled once for
      // each volume of the wave.
      const QuestionDiffKey key{question->QuestionID, volume.VolumeID};
      const nuvra_wave::CQuestionMatching* matching =
          volume.FindQuestionMatchingAt(question->QuestionID, volume.VolumeID);
      if (!matching || m_diffs.questionDiffs.count(key) == 0) continue;
      std::int32_t sourceNumber = 0;
      ::CQuestion* source = nullptr;
      // The source ID is text and has to parse in full and be found in the volume's questionnaire.
      // Otherwise the question is skipped for this volume and its recorded differences stay.
      if (!ParseID(matching->SourceID, sourceNumber) || !volume.SourceQuestionnaire ||
          !volume.SourceQuestionnaire->FindQuestionById(sourceNumber, source) || !source)
        continue;
      // Copied, so that the rows below no longer read `matching` once commands have run.
      const std::string sourceID = matching->SourceID;

      for (const auto& [part, record] : RecordedDiffs(m_diffs.questionDiffs.equal_range(key))) {
        if (!m_questionParts.count(part)) continue;
        std::string partName = GetQuestionPropertyName(part), oldValue, newValue;
        if (part == kQuestionShortCaptionCode || part == kQuestionLongCaptionPart) {
          const auto caption = CastToCaptionDiffInfo(record);
          if (!caption) continue;
          const bool isShort = part == kQuestionShortCaptionCode;
          const auto language = static_cast<std::uint32_t>(caption->LanguageID);
          // The old caption has to be read before the command replaces it. It stays empty when the
          // question has no caption in that language.
          if (const auto* own = question->FindCaption(caption->LanguageID))
            oldValue = isShort ? own->ShortCaption : own->LongCaption;
          newValue = isShort ? source->GetLocalisedShortCaption(language)
                             : source->GetLocalisedLongCaption(language);
          // Noted before the command runs, so the section names the part even if the command is
          // refused.
          changedQuestionParts.insert(part);
          const CCaptionValue value(newValue, caption->LanguageID);
          if (isShort)
            Run(std::make_unique<CCmdChangeQuestionShortCaption>(campaign, question, part, value));
          else
            Run(std::make_unique<CCmdChangeQuestionLongCaption>(campaign, question, part, value));
          partName = CaptionPartName(*campaign, isShort, caption->LanguageID);
        } else {
          // Both texts are fetched before the command, after which the campaign value could no
          // longer be reported as the old one.
          GetSourceQuestionPropertyText(m_context, *source, part, newValue);
          GetQuestionPropertyText(m_context, *question, part, oldValue);
          changedQuestionParts.insert(part);
          Run(std::make_unique<CCmdChangeQuestion>(campaign, question, part, CValue(newValue)));
        }
        // Texts are escaped here because BuildSection puts the cells in unchanged. The source ID
        // needs no escaping: ParseID accepted it, so it holds digits with at most a minus sign.
        questionRows.emplace_back(
            volume.VolumeID,
            SQuestionRow{XmlEscape(question->Shortcut), std::to_string(question->QuestionID),
                         XmlEscape(source->GetShortcut()), sourceID, XmlEscape(partName),
                         XmlEscape(oldValue), XmlEscape(newValue)});
      }

      int differingResponses = 0;
      // Evaluated here, before the question's records are erased further down. Without a
      // kResponsesPart record the responses are left alone, even if response parts are ticked.
      const bool responsesDiffer = [&] {
        auto [first, last] = m_diffs.questionDiffs.equal_range(key);
        for (auto it = first; it != last; ++it)
          if (it->second.first == kResponsesPart) return true;
        return false;
      }();
      if (responsesDiffer) {
        // A copy again, so the loop does not depend on question->Modalities while commands run.
        const std::vector<nuvra_wave::CModality*> responses = question->Modalities;
        for (nuvra_wave::CModality* response : responses) {
          const nuvra_wave::CModalityMatching* responseMatching =
              volume.FindModalityMatchingAt(response->ModalityID, volume.VolumeID);
          // Response differences are keyed by the response ID alone, with no volume in the key,
          // unlike those of questions.
          if (!responseMatching || m_diffs.modalityDiffs.count(response->ModalityID) == 0) continue;
          std::int32_t responseNumber = 0;
          const CModalite* sourceResponse = nullptr;
          if (!ParseID(responseMatching->ModalitySourceID, responseNumber) ||
              !static_cast<const ::CQuestion*>(source)->FindModaliteById(responseNumber,
                                                                         sourceResponse) ||
              !sourceResponse)
            continue;
          for (const auto& [part, record] :
               RecordedDiffs(m_diffs.modalityDiffs.equal_range(response->ModalityID))) {
            if (!m_responseParts.count(part)) continue;
            std::string partName = GetModalityPropertyName(part), oldValue, newValue;
            if (part == kModalityShortCaptionCode) {
              // A caption needs its language from the record; a record of another kind is passed
              // over without a command or a row.
              const auto caption = CastToCaptionDiffInfo(record);
              if (!caption) continue;
              oldValue = response->GetShortCaption(caption->LanguageID);
              newValue = sourceResponse->GetLocalisedShortCaption(
                  static_cast<std::uint32_t>(caption->LanguageID));
              changedResponseParts.insert(part);
              Run(std::make_unique<CCmdChangeModalityShortCaption>(
                  campaign, response, part, CCaptionValue(newValue, caption->LanguageID)));
              partName = CaptionPartName(*campaign, true, caption->LanguageID);
            } else {
              // Part 3 is written from the value itself as a whole number, so 5 becomes "5" with
              // no decimals; the other parts use the property text.
              if (part == 3)
                newValue = std::to_string(static_cast<long long>(sourceResponse->GetValue()));
              else
                GetSourceResponsePropertyText(m_context, *sourceResponse, part, newValue, false);
              GetModalityPropertyText(m_context, *response, part, oldValue, false);
              changedResponseParts.insert(part);
              Run(std::make_unique<CCmdChangeModality>(campaign, response, part, CValue(newValue)));
              // Only the report gets the readable names, and only after the command has received
              // the raw text.
              oldValue = DisplayResponseValue(part, oldValue);
              newValue = DisplayResponseValue(part, newValue);
            }
            responseRows.emplace_back(
                volume.VolumeID,
                SResponseRow{XmlEscape(question->Shortcut),
                             XmlEscape(response->GetShortCaption(current)),
                             std::to_string(response->ModalityID), XmlEscape(source->GetShortcut()),
                             XmlEscape(sourceResponse->GetLocalisedShortCaption(
                                 static_cast<std::uint32_t>(current))),
                             responseMatching->ModalitySourceID, XmlEscape(partName),
                             XmlEscape(oldValue), XmlEscape(newValue)});
          }
          // Compared again: what the update did not bring in line stays.
          m_diffs.modalityDiffs.erase(response->ModalityID);
          // A response that still differs is counted here, for the markers put back on its
          // question below.
          if (CollectModalityDiffs(m_context, *response, *sourceResponse, m_diffs))
            ++differingResponses;
        }
      }
      // The old records must go before the comparison adds new ones, or the fresh records would be
      // erased as well. What the commands did not change is recorded again and stays in the
      // counts.
      m_diffs.questionDiffs.erase(key);
      CollectQuestionDiffs(m_context, *question, *source, volume.VolumeID, m_diffs);
      // Erasing the key removed the response markers too, so one is put back for each response
      // that still differs: two such responses give two records.
      for (int i = 0; i < differingResponses; ++i)
        m_diffs.questionDiffs.emplace(key, PropertyDiff{kResponsesPart, nullptr});
    }
  }

  // A section is added even when no row was produced. Earlier sections stay, so the page shows
  // every update made since the dialog object was created.
  m_sections.push_back(
      BuildSection(questionRows, responseRows, changedQuestionParts, changedResponseParts));
  m_page = BuildPage();
  // Has to wait until the differences have been compared again.
  ShowCounts();
  if (m_browser) m_browser->SetPage(wxString::FromUTF8(m_page), "file:///");
  // A part whose count has dropped to 0 leaves the selections here, and Update goes off when none
  // is left.
  ComputeSelections();
}

// Expects the row texts already escaped and escapes only what it adds itself, such as volume and
// part names. The parts come from sets, so they are listed in ascending part number, not in the
// order of the tick lists.
std::string CFixAllDlg::BuildSection(
    const std::vector<std::pair<std::int32_t, SQuestionRow>>& questionRows,
    const std::vector<std::pair<std::int32_t, SResponseRow>>& responseRows,
    const std::set<int>& questionParts, const std::set<int>& responseParts) const {
  const wxDateTime now = wxDateTime::Now();
  const std::string when = (now.FormatDate() + " " + now.FormatTime()).utf8_string();
  std::string html = "<h2>" + XmlEscape("Updating " + when) + "</h2>\r\n";
  std::string items;
  for (int part : questionParts)
    items += "<li>" + XmlEscape("Updating question " + GetQuestionPropertyName(part)) + "</li>\r\n";
  for (int part : responseParts)
    items += "<li>" + XmlEscape("Updating response " + GetModalityPropertyName(part)) + "</li>\r\n";
  html += "<ul>" + items + "</ul>\r\n";
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  const nuvra_wave::CWave* wave = campaign ? campaign->FindWave(m_waveID) : nullptr;
  // Without the wave there are no volumes to sort the rows by, so the section ends after the list
  // of parts.
  if (!wave) return html;
  // Each volume gets both tables, also when it has no rows.
  for (const auto& volume : wave->Volumes) {
    html += "<h3 class=\"volume\">" + XmlEscape("Volume \"" + volume->Name + "\"") + "</h3>\r\n";
    html += "<h4>The following table contains the question updates that have been made.</h4>";
    html +=
        "<div class=\"full_container\" style=\"width:100%\">\r\n<table "
        "class=\"dataTable\">\r\n<thead>\r\n";
    html +=
        "<tr><th colspan=\"2\">Campaign Question</th><th colspan=\"2\">Source Question</th>"
        "<th colspan=\"3\">Change</th></tr>\r\n";
    // Seven headings under the spans 2 + 2 + 3, and each row below writes seven cells in this
    // order. A new column has to be added in all three places.
    html +=
        "<tr><th>Shortcut</th><th>ID</th><th>Shortcut</th><th>ID</th><th>Part</th>"
        "<th>Old Campaign Value</th><th>New Campaign Value</th></tr>\r\n</thead>\r\n<tbody>\r\n";
    // The rows of all volumes arrive in one vector; the ID test picks those of this volume and
    // keeps the order in which the updates ran.
    for (const auto& [volumeID, row] : questionRows)
      if (volumeID == volume->VolumeID)
        html += "<tr>" + Cell(row.campaignShortcut) + Cell(row.campaignID) +
                Cell(row.sourceShortcut) + Cell(row.sourceID) + Cell(row.part) +
                Cell(row.oldValue) + Cell(row.newValue) + "</tr>\r\n";
    html += "</tbody>\r\n</table>\r\n<br>\r\n</div>\r\n";
    html += "<h4>The following table contains the response updates that have been made.</h4>";
    html +=
        "<div class=\"full_container\" style=\"width:100%\">\r\n<table "
        "class=\"dataTable\">\r\n<thead>\r\n";
    html +=
        "<tr><th colspan=\"3\">Campaign Response</th><th colspan=\"3\">Source Response</th>"
        "<th colspan=\"3\">Change</th></tr>\r\n";
    // Nine headings under the spans 3 + 3 + 3, matched by the nine cells of each response row.
    html +=
        "<tr><th>Question</th><th>Short Caption</th><th>ID</th><th>Question</th><th>Short "
        "Caption</th>"
        "<th>ID</th><th>Part</th><th>Old Campaign Value</th><th>New Campaign Value</th></tr>\r\n"
        "</thead>\r\n<tbody>\r\n";
    for (const auto& [volumeID, row] : responseRows)
      if (volumeID == volume->VolumeID)
        html += "<tr>" + Cell(row.question) + Cell(row.caption) + Cell(row.campaignID) +
                Cell(row.sourceQuestion) + Cell(row.sourceCaption) + Cell(row.sourceID) +
                Cell(row.part) + Cell(row.oldValue) + Cell(row.newValue) + "</tr>\r\n";
    html += "</tbody>\r\n</table>\r\n<br>\r\n</div>\r\n";
  }
  return html;
}

// Sections are joined in the order they were added, so the latest update stands last. If the wave
// cannot be found, the title carries an empty name.
std::string CFixAllDlg::BuildPage() const {
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  const nuvra_wave::CWave* wave = campaign ? campaign->FindWave(m_waveID) : nullptr;
  std::string body;
  for (const std::string& section : m_sections) body += section;
  return BuildReportPage(
      "Updating differences for wave \"" + (wave ? wave->Name : std::string()) + "\"", body, true);
}

void CFixAllDlg::OnSave() {
  ui::FileDialogRequest request;
  request.open = false;
  request.defaultExtension = "html";
  request.filter = "HTML Files (*.html)|*.html|All Files (*.*)|*.*||";
  request.overwritePrompt = true;
  std::vector<std::string> paths;
  // A cancelled file dialog ends here with nothing written.
  if (!ui::Prompter().FileDialog(request, paths) || paths.empty()) return;
  std::string path = paths.front(), error;
  // The user has chosen the path, so the title stays empty; OnOpenInBrowser does the reverse and
  // gives a title with an empty path.
  if (!WriteHtmlToFile(error, m_page, {}, path)) AfxMessageBox(error, MB_OK);
}

void CFixAllDlg::OnOpenInBrowser() {
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  // Only the campaign name is cleaned, with "Unknown" standing in when there is no campaign or its
  // name is empty.
  const std::string name =
      CleanFileTitle(campaign && !campaign->Name.empty() ? campaign->Name : "Unknown");
  std::string path, error;
  // The file must be written before it can be opened, and a failed write skips the opening. With
  // an empty `openFile` the file is just written.
  if (!WriteHtmlToFile(error, m_page, "Campaign '" + name + "' Fix All Report", path) ||
      (openFile && !openFile(error, path))) {
    AfxMessageBox(error, MB_OK);
    return;
  }
  // Reached only when no step failed, so after an error the path of the last good report remains.
  m_lastPath = path;
}

}  // namespace tide
