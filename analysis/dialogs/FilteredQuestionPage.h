// CCalFilteredQuestionPage: page 290 of "Create a variable", "Question
// filtered by sub-population": a question whose answers are kept for the
// interviews of a sub-population only (the others: no answer).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

namespace zizuzoz {

class CEtude;
class CQuestionAna;

// The filtered answers: closed ones as response positions, `width` per
// interview (-2 unused), or numbers (-888888.88 outside the sub-population).
struct SFilteredData {
  bool closed = false;
  int width = 1;
  std::vector<std::int16_t> block;
  std::vector<double> values;
};
// False with the message: the sub-population or the answers cannot be read,
// or the question is open ("Not implemented") or of another kind.
bool FilterQuestion(CEtude& study, const CQuestionAna& source, std::int32_t subPopulation, SFilteredData& data,
                    std::string& error);

class CCalFilteredQuestionPage : public platform::ui::CDialog {
 public:
  enum {
    IDD = 290,
    IDC_QUESTION = 1080,
    IDC_CHOOSE_QUESTION = 1006,
    IDC_SUBPOPULATION = 1034,
    IDC_CHOOSE_SUBPOPULATION = 1055,
  };
  CCalFilteredQuestionPage(CEtude& study, std::function<int(int, wxWindow*, void*)> runModal);

  // The source and a stored sub-population id text; an id no longer stored shows "All interviews".
  void LoadDefinition(CQuestionAna* question, const std::string& idText);
  bool CheckDefinition();
  // The source, the id text and the data; false after showing why.
  bool ComputeData(CQuestionAna*& question, std::string& idText, SFilteredData& data);
  CQuestionAna* Question() const { return m_question; }
  std::int32_t SubPopulation() const { return m_subPopulation; }

 protected:
  bool OnInitDialog() override;

 private:
  void ShowNames();
  CEtude& m_study;
  std::function<int(int, wxWindow*, void*)> m_runModal;
  CQuestionAna* m_question = nullptr;
  std::int32_t m_subPopulation = -1;
  std::string m_subPopulationName;
};

}  // namespace zizuzoz
