/*
 * Writes sample files, compares questionnaires and makes undoable edits for the document tests,
 * and prepares the program's texts and prompts for the whole test run. The environment is
 * registered during static initialisation, so its SetUp runs before the first test in any program
 * that links this code. WriteSample picks the writer from the extension, and the two comparisons
 * judge what came back after reopening. EditCaption goes through the document's undo list, which
 * is how the automatic-save tests make a document count as changed.
 */
#include "DocumentTestUtil.h"

#include <gtest/gtest.h>

#include <memory>

#include "authoring/document/Startup.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/SampleQuestionnaire.h"
#include "authoring/document/ScreenAction.h"
#include "authoring/views/DocumentPrompts.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"

namespace duvodi::test {

namespace {
// The program's key and texts, for the settings and the message boxes, and
// the document's messages shown as the designer shows them.
class CStringsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    InitStartupCore();
    m_prompts = std::make_unique<CDocumentPrompts>();
  }
  // Releases the prompts when the tests end, not during the destruction of static objects.
  void TearDown() override { m_prompts.reset(); }

 private:
  std::unique_ptr<CDocumentPrompts> m_prompts;
};
// GoogleTest takes ownership of the environment, so it must not be deleted here; the constant
// exists only so that the call runs before main.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CStringsEnvironment);
}  // namespace

bool WriteSample(const std::string& path) {
  CDBStructure::InstallQuestionnaireReader();
  auto sample = MakeSampleQuestionnaire();
  switch (GetFileFormat(path)) {
    case kFormatQex: return sample->SaveToExchangeFormat(path, path + ".none/");
    case kFormatXml: return sample->SaveXMLFile(path);
    case kFormatVad: {
      // This format is reached through a document: an exchange file is written beside the target
      // ("a.vad" gives "a.vad.qex"), opened, redirected to the target and saved. The intermediate
      // file stays on disk.
      const std::string exchange = path + ".qex";
      if (!sample->SaveToExchangeFormat(exchange, path + ".none/")) return false;
      CQuestionnaireDocument document;
      return document.OpenQuestionnaire(exchange, true) && document.ChangeFilePath(path, true) &&
             document.SaveQuestionnaire();
    }
    // Any other extension, not only .qes, ends up in the qes format.
    default: return sample->SaveToQesFormat(path);
  }
}

bool SameCampaignContent(const CQuestionnaire& a, const CQuestionnaire& b) {
  if (a.GetNbreQuestion() != b.GetNbreQuestion()) return false;
  for (int i = 0; i < a.GetNbreQuestion(); ++i) {
    const CQuestion& x = a.GetQuestion(i);
    const CQuestion& y = b.GetQuestion(i);
    // Responses are compared by number only, and captions only under language id 1036, the one
    // EditCaption writes.
    if (x.GetCodeQuestion() != y.GetCodeQuestion() || x.GetShortcut() != y.GetShortcut() ||
        x.GetLongCaption(1036) != y.GetLongCaption(1036) || x.GetNbreModalite() != y.GetNbreModalite())
      return false;
  }
  return true;
}

bool SameContent(const CQuestionnaire& a, const CQuestionnaire& b) {
  if (a.GetNbreQuestion() != b.GetNbreQuestion() || a.GetLanguageCount() != b.GetLanguageCount()) return false;
  // The equal counts checked above are what allow b to be indexed with a's positions.
  for (int i = 0; i < a.GetNbreQuestion(); ++i)
    if (!(a.GetQuestion(i) == b.GetQuestion(i))) return false;
  for (int i = 0; i < a.GetLanguageCount(); ++i)
    if (a.GetLanguage(i).GetId() != b.GetLanguage(i).GetId()) return false;
  return true;
}

void EditCaption(CQuestionnaireDocument& document, int index, const std::string& caption, int detail) {
  CQuestion* live = document.GetMainQuestionnaire()->GetAdrQuestion(index);
  ObArray<CObjet> saved;
  // The copy is taken before the caption changes; made later, the undo record would hold the new
  // text.
  saved.push_back(std::make_unique<CQuestion>(*live));
  live->SetLongCaption(1036, caption);
  document.AddUndoAction(std::make_unique<CScreenAction>(CScreenAction::kQuestions, std::move(saved),
                                                          CDWordArray{static_cast<std::uint32_t>(index)}, detail));
}

}  // namespace duvodi::test
