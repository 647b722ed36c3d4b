// CCreateVariableDlg: dialog 203, "Create a variable": a caption and the way
// the variable is made, each way with its page on the right. "By script"
// (the expression page), "By crossing two questions", "By sub-population", "By superposing questions",
// the postcode way, "By profile", "By weighting", "By dictionary", "By multivariate calculus" (for a typology's variable only), "From entry duration", "From entry general information" and "Question filtered by
// sub-population" are built; the ways whose pages do not exist yet are greyed. OK checks the caption (no other question's name), lets the page
// check its definition, computes the data and stores the variable whole:
// fields, answers, definition and data file, the question added last. A
// failed step shows its message and the dialog stays open.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

namespace zizuzoz {

class CCalCrossingPage;
class CCalDictionaryPage;
class CCalMultivariatePage;
class CCalEntryDurationPage;
class CCalEntryInfoPage;
class CCalExpressionPage;
class CCalFilteredQuestionPage;
class CCalPostcodePage;
class CCalProfilePage;
class CCalSubPopulationPage;
class CCalSuperposePage;
class CCalWeightingPage;
class CEtude;
class CQuestionAna;
class CQuestionCalculee;
class CVariableStore;

class CCreateVariableDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 203,
    IDC_CAPTION = 1005,
    IDC_WAY = 1093,  // the first of the thirteen ways
    IDC_PLACEHOLDER = 1099,
  };
  // The ways by radio index, their button ids.
  static const std::vector<int>& WayButtons();
  enum { kWayCrossing = 0, kWaySubPopulation = 1, kWayScript = 2, kWaySuperpose = 3, kWayProfile = 4, kWayWeighting = 5, kWayDictionary = 6, kWayMultivariate = 7, kWayPostcode = 9, kWayEntryDuration = 10, kWayEntryInfo = 11, kWayFiltered = 12 };
  // Adds a stored variable's question to the study and the tree.
  using AddQuestion = std::function<void(std::unique_ptr<CQuestionAna>)>;
  // `question` null: a new variable; else the variable of that question changes.
  // `runModal` opens the pages' own dialogs (the question selection).
  CCreateVariableDlg(CEtude& study, CQuestionAna* question, std::function<std::unique_ptr<CVariableStore>()> store,
                     AddQuestion add, std::function<int(int, wxWindow*, void*)> runModal, wxWindow* parent);
  ~CCreateVariableDlg() override;

  int Way() const { return m_way; }
  void ChooseWay(int way);
  // The crossing copied over every iteration of the loop of one of its
  // questions, one new variable each, "caption (n)"; the dialog stays open.
  void OnCopyLoop();
  CCalExpressionPage* ScriptPage() const { return m_script; }
  CCalPostcodePage* PostcodePage() const { return m_postcode.get(); }
  CCalCrossingPage* CrossingPage() const { return m_crossing.get(); }
  CCalSuperposePage* SuperposePage() const { return m_superpose.get(); }
  CCalEntryInfoPage* EntryInfoPage() const { return m_entryInfo.get(); }
  CCalEntryDurationPage* EntryDurationPage() const { return m_entryDuration.get(); }
  CCalWeightingPage* WeightingPage() const { return m_weightingPage.get(); }
  CCalProfilePage* ProfilePage() const { return m_profilePage.get(); }
  CCalFilteredQuestionPage* FilteredPage() const { return m_filteredPage.get(); }
  CCalSubPopulationPage* SubPopulationPage() const { return m_subPopulationPage.get(); }
  CCalDictionaryPage* DictionaryPage() const { return m_dictionary.get(); }
  CCalMultivariatePage* MultivariatePage() const { return m_multivariate.get(); }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;

 private:
  bool StoreScript(std::string& error);
  bool StorePostcodes(std::string& error);
  bool StoreCrossing(std::string& error);
  bool StoreSuperpose(std::string& error);
  bool StoreEntryInfo(std::string& error);
  bool StoreEntryDuration(std::string& error);
  bool StoreWeighting(std::string& error);
  bool StoreProfile(std::string& error);
  bool StoreFiltered(std::string& error);
  bool StoreSubPopulations(std::string& error);
  bool StoreDictionary(std::string& error);
  // The classes of a typology variable: its definition only, the data kept.
  bool StoreClasses(std::string& error);
  // A numeric variable: a new one whole through the generator; a changed one
  // by its values, then its definition.
  bool StoreNumeric(CQuestionCalculee& variable, const std::vector<double>& values, std::string& error);
  // A closed variable: a new one whole through the generator; a changed one
  // by its fields, answers and definition, its question taking the new
  // responses once all are written.
  bool StoreClosed(CQuestionCalculee& variable, const std::vector<std::int16_t>& block, std::string& error);
  std::unique_ptr<CCalPostcodePage> m_postcode;
  std::unique_ptr<CCalCrossingPage> m_crossing;
  std::unique_ptr<CCalSuperposePage> m_superpose;
  std::unique_ptr<CCalEntryInfoPage> m_entryInfo;
  std::unique_ptr<CCalEntryDurationPage> m_entryDuration;
  std::unique_ptr<CCalWeightingPage> m_weightingPage;
  std::unique_ptr<CCalProfilePage> m_profilePage;
  std::unique_ptr<CCalFilteredQuestionPage> m_filteredPage;
  std::unique_ptr<CCalSubPopulationPage> m_subPopulationPage;
  std::unique_ptr<CCalDictionaryPage> m_dictionary;
  std::unique_ptr<CCalMultivariatePage> m_multivariate;
  CEtude& m_study;
  CQuestionAna* m_question;
  std::function<std::unique_ptr<CVariableStore>()> m_store;
  AddQuestion m_add;
  std::function<int(int, wxWindow*, void*)> m_runModal;
  std::string m_caption;
  int m_way = -1;
  CCalExpressionPage* m_script = nullptr;  // a child window
};

}  // namespace zizuzoz
