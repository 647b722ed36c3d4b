// CCalEntryInfoPage: page 289 of "Create a variable", "From entry general
// information": the agent, the interview's start or end time, its number or
// code, its language or whether it was completed, read from the interviews'
// records of the response tables.
#pragma once

#include <string>

#include "analysis/variables/EntryInfo.h"
#include "platform/ui/Dialog.h"

namespace zizuzoz {

class CEtude;

// The variable of information `code` for every interview of the study;
// false with the reader's message.
bool ReadEntryInfo(CEtude& study, int code, SEntryInfoData& data, std::string& error);

class CCalEntryInfoPage : public platform::ui::CDialog {
 public:
  enum { IDD = 289, IDC_INFO = 1204 };  // the button of code c is IDC_INFO + c
  explicit CCalEntryInfoPage(CEtude& study);

  // A stored code text; another text leaves the page as it is.
  void LoadDefinition(const std::string& codeText);
  // Always accepted: takes the code the buttons show.
  bool CheckDefinition();
  // The code text and the data; false after showing why.
  bool ComputeData(std::string& codeText, SEntryInfoData& data);
  int Code() const { return m_code; }

 protected:
  bool OnInitDialog() override;

 private:
  void ShowCode();
  CEtude& m_study;
  int m_code = kEntryAgent;
};

}  // namespace zizuzoz
