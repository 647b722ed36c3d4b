// Screens copied from another group: each element takes the presentation of
// its kind's control type and keeps its place; deleted elements stay behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "authoring/screens/generation/ScreenGeneration.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"

using duvodi::CScreenGeneration;

namespace {

// Hands back the height of the rectangle it is given, so text measurement never asks for another
// height and places can be compared exactly.
class NoHeights : public duvodi::CTextHeightSource {
 public:
  int FindHeight(std::string_view, const CPolice&, const CRectPixels& rect) const override { return rect.Height(); }
};

// Each control type its own back colour, so that a copy tells which it took.
std::uint32_t ColourOf(int type) { return 0x010000u * static_cast<std::uint32_t>(type) + 0x42u; }

}  // namespace

TEST(FromExisting, EachKindTakesItsControlTypesPresentationAndKeepsItsPlace) {
  auto q = nuvtest::MakeSurvey();
  // Zero means not found yet, so each of the three keeps the code of the first element of its
  // sort. The chapter and the loop may stay 0, and their cases are then left out; a plain question
  // is required.
  std::int32_t chapter = 0, loop = 0, question = 0;
  for (int i = 0; i < q->GetNbreQuestion(); ++i) {
    const CQuestion& one = q->GetQuestion(i);
    if (one.EstChapitre() && !chapter) chapter = one.GetCodeQuestion();
    else if (one.EstBoucle() && !loop) loop = one.GetCodeQuestion();
    else if (!one.EstChapitre() && !one.EstBoucle() && !question) question = one.GetCodeQuestion();
  }
  ASSERT_NE(question, 0);
  struct Case {
    std::int16_t kind;
    std::int32_t question;
    int type;
  };
  // A label's type depends on what its code refers to: code 0 takes the label type, a question the
  // caption type, and so does 987654, meant as a code no question has. For the other kinds the
  // element's kind decides; date and time entries share the caption type, and the last four kinds
  // fall to the label type.
  std::vector<Case> cases = {
      {kElemLabel, 0, GenerationLabel},          {kElemLabel, 987654, GenerationCaption},
      {kElemLabel, question, GenerationCaption}, {kElemSingle, question, GenerationResponse},
      {kElemMultiple, question, GenerationResponse}, {kElemNumeric, question, GenerationNumerical},
      {kElemRank, question, GenerationNumerical},    {kElemOpen, question, GenerationOpen},
      {kElemFastFinder, question, GenerationOpen},   {kElemOtherCombo, question, GenerationCombo},
      {kElemResponseCombo, question, GenerationCombo}, {kElemResponseList, question, GenerationListBox},
      {kElemGauge, question, VorcallButton},         {kElemRecording, question, VorcallButton},
      {kElemGeoButton, question, VorcallButton},     {kElemStopwatch, question, VorcallButton},
      {kElemActionButton, question, VorcallButton},  {kElemDate, question, GenerationCaption},
      {kElemTime, question, GenerationCaption},      {kElemResponseBlock, question, GenerationLabel},
      {kElemBroadcast, question, GenerationLabel},   {kElemNoAnswerButton, question, GenerationLabel},
      {kElemSoundCapture, question, GenerationLabel}};
  if (chapter) cases.push_back({kElemLabel, chapter, GenerationChapter});
  if (loop) cases.push_back({kElemLabel, loop, GenerationLabel});

  CGenerationSettings settings;
  // Each type gets its own colour, for example 0x030042 for type 3, so a wrong choice of type
  // shows up as a wrong colour.
  for (int type = GenerationScreen; type <= VorcallButton; ++type) settings.SetGenerationControlBackColour(type, ColourOf(type));
  settings.SetGenerationBackColour(0x123456);
  CEcran model(q.get());
  // Differs from the settings' 0x123456, so the check on the copy tells which of the two it took.
  model.m_backColour = 0xFFFFFF;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto element = std::make_unique<CElement>(cases[i].kind);
    element->SetCodeQuestion(cases[i].question);
    // Each case gets its own place: case 2 lies at 30,600. All values are multiples of 15 twips,
    // one pixel, so a conversion to pixels and back would lose nothing.
    element->m_rect = CRectDouble(15.0 * static_cast<double>(i), 300.0 * static_cast<double>(i), 1500, 285);
    model.AddElement(std::move(element));
  }
  auto gone = std::make_unique<CElement>(kElemLabel);
  gone->SetDeleted(true);
  // Added last, so that leaving it out shifts no index and element i of the copy still belongs to
  // case i.
  model.AddElement(std::move(gone));

  NoHeights heights;
  CScreenGeneration generation(q.get(), heights);
  const std::unique_ptr<CEcran> copy = generation.CopyScreen(settings, model, true);
  EXPECT_EQ(copy->m_backColour, 0x123456u);
  // Fatal, because the loop below reads the copy by the index of each case.
  ASSERT_EQ(copy->GetNbreElement(), static_cast<int>(cases.size()));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const CElement& e = *copy->GetAdrElement(static_cast<int>(i));
    EXPECT_EQ(e.m_backColour, ColourOf(cases[i].type)) << "kind " << cases[i].kind << " question " << cases[i].question;
    EXPECT_EQ(e.m_rect, model.GetAdrElement(static_cast<int>(i))->m_rect);
    EXPECT_EQ(e.GetType(), cases[i].kind);
  }
  // Without restyling the elements keep their own presentation.
  const std::unique_ptr<CEcran> plain = generation.CopyScreen(settings, model, false);
  for (int i = 0; i < plain->GetNbreElement(); ++i)
    EXPECT_EQ(plain->GetAdrElement(i)->m_backColour, model.GetAdrElement(i)->m_backColour);
}

TEST(FromExisting, ATargetWhoseSettingsNameNoGroupKeepsItsScreens) {
  auto q = nuvtest::MakeSurvey();
  NoHeights heights;
  CScreenGeneration generation(q.get(), heights);
  // The source is a real group of the questionnaire with its own ID, and AddScreenGroup takes it
  // over; from then on it is reached by its index.
  auto source = std::make_unique<CScreenGroup>();
  source->CreateID(q.get());
  const int from = q->AddScreenGroup(std::move(source));
  generation.GenerateGroup(*q->GetAdrScreenGroup(from));
  // Makes sure there is something to copy, so that the refusal below can't come from an empty
  // source.
  ASSERT_GT(q->GetScreenGroup(from).GetScreensCount(), 0);
  // This group is never added to the questionnaire, and its settings carry an ID meant to match no
  // group there. It refers to screen 0, which exists since the source was generated.
  CScreenGroup stray;
  stray.GetGenerationSettings().m_id = 424242;
  stray.AddScreen(0);
  EXPECT_FALSE(generation.GenerateFromExistingGroup(q->GetScreenGroup(from), stray));
  // Both checks matter: the target must keep its entry, and the screen behind it must not be
  // marked deleted, as would happen if old screens were cleared before the group was looked up.
  EXPECT_EQ(stray.GetScreensCount(), 1);
  EXPECT_FALSE(q->GetEcran(0).IsDeleted());
}
