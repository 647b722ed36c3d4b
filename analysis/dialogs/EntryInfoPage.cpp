/*
 * Lets the user pick one piece of information kept with each interview and turns it into a
 * variable's data. ReadEntryInfo checks the code, reads the raw field of every interview, loads
 * the agents' names when they are needed and leaves the values and captions to ComputeEntryInfo.
 * The page's state is m_code, which can be set before the window exists; ComputeData works from it
 * without looking at the buttons.
 */
#include "analysis/dialogs/EntryInfoPage.h"

#include <wx/radiobut.h>

#include <optional>
#include <vector>

#include "analysis/data/DBSources.h"
#include "analysis/dialogs/DialogStrings.h"
#include "analysis/study/Etude.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/ui/MessageBox.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

namespace {

using platform::ui::CtrlKind;

enum : unsigned {
  kStrInfoGroup = 63840,
  kStrAgent = 63841,  // then start time, end time, number, code, language, completed
  kStrYes = 63848,
  kStrNo = 63849,
};

platform::ui::CDialogTemplate EntryInfoTemplate() {
  using P = CCalEntryInfoPage;
  platform::ui::CDialogTemplate t{P::IDD, "", 261, 180, false, true,
                                  {{platform::ui::IDC_STATIC, CtrlKind::GroupBox, DlgStr(kStrInfoGroup), 0, 0,
                                    160, 106}}};
  const std::vector<int>& codes = EntryInfoCodes();
  // The captions depend on position: EntryInfoCodes must keep the order of the strings that start
  // at kStrAgent. Entry 2 takes string 63843 and y = 12 + 13 * 2 = 38. Only the first button
  // carries the group flag, so all of them exclude one another.
  for (std::size_t i = 0; i < codes.size(); ++i)
    t.controls.push_back({P::IDC_INFO + codes[i], CtrlKind::RadioButton, DlgStr(kStrAgent + static_cast<unsigned>(i)),
                          8, 12 + 13 * static_cast<int>(i), 146, 10, i == 0 ? platform::ui::kCtrlGroup : 0u});
  return t;
}

}  // namespace

bool ReadEntryInfo(CEtude& study, int code, SEntryInfoData& data, std::string& error) {
  if (!IsEntryInfoCode(code)) {
    error = FormatText(Tx(64408), {std::to_string(code)});
    return false;
  }
  CDBReponses reader(study, study.GetResponsePath(), false);
  std::vector<platform::jet::Value> values;
  if (!reader.Open() || !reader.ReadSystemField(code, values)) {
    error = reader.GetErrorText();
    return false;
  }
  // A null field stays an empty optional, so that a missing value is not mistaken for a stored 0.
  std::vector<std::optional<double>> fields;
  fields.reserve(values.size());
  for (const platform::jet::Value& v : values)
    fields.push_back(v.IsNull() ? std::nullopt : std::optional<double>(v.ToDouble()));
  // The agents' names come from the survey's agent table.
  std::vector<std::int32_t> agents;
  std::vector<std::string> firstNames, surnames;
  if (code == kEntryAgent) {
    CDBStructure survey(study.GetResponsePath());
    if (!survey.Open(true) || !survey.GetAgentList(agents, firstNames, surnames)) {
      error = survey.GetLastError();
      return false;
    }
  }
  // A language key is named without any table. An agent's key is searched in the list read above,
  // and a key absent from it gets no caption.
  auto captionOf = [&](std::int32_t key) -> std::optional<std::string> {
    if (code == kEntryLanguage) return CLanguage(static_cast<std::uint32_t>(key)).GetName();
    for (std::size_t k = 0; k < agents.size(); ++k)
      if (agents[k] == key) return surnames[k] + " " + firstNames[k];
    return std::nullopt;
  };
  data = ComputeEntryInfo(code, fields, captionOf, DlgStr(kStrYes), DlgStr(kStrNo));
  return true;
}

CCalEntryInfoPage::CCalEntryInfoPage(CEtude& study) : CDialog(EntryInfoTemplate()), m_study(study) {}

bool CCalEntryInfoPage::OnInitDialog() {
  if (!CDialog::OnInitDialog()) return false;
  for (int code : EntryInfoCodes()) MapCommand(IDC_INFO + code, [this, code] { m_code = code; });
  ShowCode();
  return true;
}

// Does nothing without a window; OnInitDialog calls it again, so a code loaded earlier still
// reaches its button.
void CCalEntryInfoPage::ShowCode() {
  if (!GetSafeHwnd()) return;
  if (auto* button = Item<wxRadioButton>(IDC_INFO + m_code)) button->SetValue(true);
}

void CCalEntryInfoPage::LoadDefinition(const std::string& codeText) {
  long code = 0;
  if (!CStaticTools::EstLong(codeText, code) || !IsEntryInfoCode(code)) return;
  m_code = static_cast<int>(code);
  ShowCode();
}

bool CCalEntryInfoPage::CheckDefinition() {
  if (GetSafeHwnd())
    for (int code : EntryInfoCodes())
      if (auto* button = Item<wxRadioButton>(IDC_INFO + code); button && button->GetValue()) m_code = code;
  return true;
}

// The code text is filled in even when the reading fails, so callers must go by the return value.
bool CCalEntryInfoPage::ComputeData(std::string& codeText, SEntryInfoData& data) {
  codeText = std::to_string(m_code);
  std::string error;
  if (ReadEntryInfo(m_study, m_code, data, error)) return true;
  AfxMessageBox(error.empty() ? Tx(64409) : error, MB_OK | MB_ICONERROR);
  return false;
}

}  // namespace zizuzoz
