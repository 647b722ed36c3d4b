// The preview's questionnaire holds what its screen shows and no more.
#include <gtest/gtest.h>

#include "authoring/screens/designer/ScreenPreview.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/Types.h"

using duvodi::BuildScreenPreviewQuestionnaire;

namespace {

// The question takes its id from the questionnaire before it is moved in. The reference returned
// is looked up by the index AddQuestion gives back, since the local pointer is empty after the
// move; the test goes on setting fields and adding responses through it.
CQuestion& Add(CQuestionnaire& q, std::int16_t element, std::int16_t type, const char* shortcut) {
  auto question = std::make_unique<CQuestion>(element, type, shortcut);
  question->SetCodeQuestion(q.NewQuestionId());
  return *q.GetAdrQuestion(q.AddQuestion(std::move(question)));
}

std::unique_ptr<CElement> ElementFor(std::int16_t kind, std::int32_t question,
                                     bool deleted = false) {
  auto element = std::make_unique<CElement>(kind);
  element->SetCodeQuestion(question);
  element->SetDeleted(deleted);
  return element;
}

}  // namespace

TEST(ScreenPreview, HoldsTheScreensLiveQuestionsEveryResourceAndGroupAndTheScreen) {
  CQuestionnaire source;
  CQuestion& shown = Add(source, nuv::kElementQuestion, nuv::kTypeClosed, "FREQ");
  shown.AddModalite(std::make_unique<CModalite>(source.NewResponseId(), "Oui"));
  CQuestion& gone = Add(source, nuv::kElementQuestion, nuv::kTypeNumeric, "TASSES");
  CQuestion& counter = Add(source, nuv::kElementLoop, nuv::kLoopCounter, "FOIS");
  counter.m_maxResponses = 3;
  CQuestion& brands = Add(source, nuv::kElementLoop, nuv::kLoopIteration, "MARQUES");
  for (int i = 0; i < 4; ++i)
    brands.AddModalite(std::make_unique<CModalite>(source.NewResponseId(), "m"));
  CQuestion& table = Add(source, nuv::kElementLoop, nuv::kLoopCounter, "SHOWN");
  table.m_maxResponses = 2;
  source.AddResource(std::make_unique<CMediaResource>());
  source.AddScreenGroupFromSettings(CGenerationSettings());
  source.AddScreenGroupFromSettings(CGenerationSettings());

  CEcran screen;
  // Groups count from 0, so this is the second of the two added above. The screen counts at the
  // end tell it from the first.
  screen.SetGroup(1);
  screen.AddElement(ElementFor(kElemSingle, shown.GetCodeQuestion()));
  screen.AddElement(
      ElementFor(kElemNumeric, gone.GetCodeQuestion(), true));  // deleted: brings nothing
  screen.AddElement(ElementFor(kElemLabel, counter.GetCodeQuestion()));
  screen.AddElement(ElementFor(kElemLabel, brands.GetCodeQuestion()));
  screen.AddElement(ElementFor(kElemLabel, table.GetCodeQuestion()));
  // A label with question code 0 must bring no question into the target.
  screen.AddElement(ElementFor(kElemLabel, 0));
  // The loops are shown only by elements deleted afterwards: not shown.
  for (int i : {2, 3}) screen.GetAdrElement(i)->SetDeleted(true);

  CQuestionnaire target;
  BuildScreenPreviewQuestionnaire(source, screen, target);
  std::vector<std::string> shortcuts;
  for (int i = 0; i < target.GetNbreQuestion(); ++i)
    shortcuts.push_back(target.GetQuestion(i).GetShortcut());
  // Five questions go in and two come out. TASSES is named by an element deleted from the start,
  // FOIS and MARQUES by elements 2 and 3, deleted once added. SHOWN is a loop as well, so it is
  // the deletion and not the kind that keeps those two out. The order is compared too.
  EXPECT_EQ(shortcuts, (std::vector<std::string>{"FREQ", "SHOWN"}));
  EXPECT_EQ(target.GetResourceCount(), 1);
  // Fatal checks, because the lines below index group 1 and screen 0.
  ASSERT_EQ(target.GetScreenGroupCount(), 2);
  ASSERT_EQ(target.GetNbreEcran(), 1);
  EXPECT_EQ(target.GetEcran(0).GetGroup(), 1);
  // Both groups are copied although one is used: group 1 counts the screen, group 0 stays with
  // none.
  EXPECT_EQ(target.GetScreenGroup(1).GetScreensCount(), 1);
  EXPECT_EQ(target.GetScreenGroup(0).GetScreensCount(), 0);
  // A shown counter loop keeps its kind.
  EXPECT_EQ(target.GetQuestion(1).m_typeQuestion, nuv::kLoopCounter);
}
