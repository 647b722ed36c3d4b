// CCalPostcodePage: page 283 of "Create a variable", "With postcode
// classification": an open question of the interviews, the level (category,
// group, type), short or long labels shown from the level's label file; the
// data are each interview's class by its postcode answer (settings section
// "Postcodes": PostcodePath, LabelPath1 to LabelPath3).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/variables/Postcodes.h"
#include "platform/ui/Dialog.h"

namespace zizuzoz {

class CEtude;
class CQuestionAna;

class CCalPostcodePage : public platform::ui::CDialog {
 public:
  enum {
    IDD = 283,
    IDC_QUESTION = 1080,
    IDC_CHOOSE = 1006,
    IDC_LEVEL = 1194,  // then 1195, 1196
    IDC_LONG = 1197,
    IDC_LABELS = 1198,
  };
  static std::string PostcodePath();
  CCalPostcodePage(CEtude& study, std::function<int(int, wxWindow*, void*)> runModal);

  bool Validate();
  // The question, the responses text and the stored level number.
  void GetDefinition(CQuestionAna*& question, std::string& themes, int& levelNumber);
  void SetDefinition(CQuestionAna* question, const std::string& levelNumber);
  // One class position per interview, or false after showing why.
  bool Compute(std::vector<std::int16_t>& block);
  void SetQuestion(CQuestionAna* question);
  const SPostcodeLabels& Labels() const { return m_labels; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;

 private:
  void LoadLabels(int levelNumber);
  CEtude& m_study;
  std::function<int(int, wxWindow*, void*)> m_runModal;
  CQuestionAna* m_question = nullptr;
  int m_level = 2;
  int m_long = 1;
  SPostcodeLabels m_labels;
};

}  // namespace zizuzoz
