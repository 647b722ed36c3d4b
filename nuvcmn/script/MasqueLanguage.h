#pragma once

#include <cstdint>

#include "nuvcmn/script/NuvraLanguage.h"

class CQuestionnaire;

// The script language bound to a questionnaire: shortcuts name its
// questions; the context question (its code, -1 none) gives the enclosing
// loops for CurrentItem and loop properties. Values come from the host
// (an interview, see CMasqueScriptHost).
class CMasqueLanguage : public CNuvraLanguage {
 public:
  CMasqueLanguage(const CQuestionnaire* questionnaire, std::int32_t contextCode);
  const CQuestionnaire* GetQuestionnaire() const { return m_questionnaire; }
  // The context question by its index, when the caller already knows it.
  void SetContextIndex(int questionIndex) { m_contextIndex = questionIndex; }
  // The editor's type name of a question's value.
  std::string GetQuestionType(int questionIndex) const;

 protected:
  bool LookupQuestion(std::string_view shortcut, SScriptQuestion& info) const override;
  int GetContextQuestion() const override { return m_contextIndex; }
  std::vector<int> GetContextLoops() const override;
  // The questionnaire's extended-script resources (.ksx) hold modules.
  std::vector<std::string> GetExtendedScripts() const override;
  // Stored form: questions by id, responses by code; written: shortcut and entry code.
  bool TranslateQuestionName(std::string_view name, bool toStored, std::string& out, int& index) const override;
  bool TranslateResponse(int questionIndex, std::string_view response, bool toStored, std::string& out,
                         std::string& error) const override;

 private:
  // The question a script names by shortcut or "#id"; -1 none.
  int FindNamed(std::string_view name) const;
  const CQuestionnaire* m_questionnaire;
  int m_contextIndex = -1;
};

// Read-write form: routings of type "run a script" may set answers and read CurrentKVC.
class CMasqueRWLanguage : public CMasqueLanguage {
 public:
  using CMasqueLanguage::CMasqueLanguage;

 protected:
  bool IsReadWrite() const override { return true; }
};
