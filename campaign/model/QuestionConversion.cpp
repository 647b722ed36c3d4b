// Conversions between a campaign question and a question of the
// questionnaire model, used to read and write a questionnaire as a campaign.
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"

namespace nuvra_wave {

// Meant for a fresh question, as nothing is emptied first: a caption in a language already present
// is dropped, and responses join those already listed. The new responses are owned by
// createdResponses while Modalities holds plain pointers to them, so they must be kept alive for
// as long as the question uses them.
void CQuestion::FillFromQuestionnaireQuestion(
    const ::CQuestion& source, std::vector<std::unique_ptr<CModality>>& createdResponses) {
  // Set first because the captions and responses made below copy this id.
  QuestionID = source.GetCodeQuestion();
  Shortcut = source.GetShortcut();
  Indent = source.m_level;
  ElementType = source.m_typeElement;
  QuestionType = source.m_typeQuestion;
  IsDontKnow = source.m_allowDK;
  IsSemiOpen = source.m_semiOpen;
  IsScale = source.m_scaled;
  IsMultiple = source.m_multiple;
  IsRanked = source.m_ranked;
  MaxResponseCount = source.m_maxResponses;
  Decimals = source.m_length;
  MinValue = source.m_minimum;
  MaxValue = source.m_maximum;
  IsProbabilityQuestion = source.m_probability;
  DateType = source.m_dateKind;
  UserData = source.GetUserData();
  IsDevelopLevels = source.m_developLevels;
  IsVisibleInAnalyse = source.m_visibleAnalysis;
  IsLevelLink = source.m_levelLink ? 1 : 0;
  // Without a level link, LinkQuestionID keeps its earlier value.
  if (IsLevelLink) LinkQuestionID = source.m_linkSource;

  CDWordArray languages;
  std::vector<std::string> longCaptions, shortCaptions;
  source.GetAllLocalisedTexts(languages, longCaptions, shortCaptions);
  for (std::size_t i = 0; i < languages.size(); ++i) {
    auto caption = std::make_unique<CQuestionCaption>();
    caption->QuestionID = QuestionID;
    caption->LanguageID = static_cast<std::int32_t>(languages[i]);
    // A text list shorter than the language list gives an empty text, and the caption is still
    // created.
    caption->LongCaption = i < longCaptions.size() ? longCaptions[i] : std::string();
    caption->ShortCaption = i < shortCaptions.size() ? shortCaptions[i] : std::string();
    AddCaption(std::move(caption));
  }

  for (int j = 0; j < source.GetNbreModalite(); ++j) {
    const CModalite& response = source.GetModalite(j);
    auto modality = std::make_unique<CModality>();
    modality->ModalityID = response.GetCode();
    modality->QuestionID = QuestionID;
    modality->Value = response.GetValue();
    modality->EntryCode = response.GetEntryCode();
    modality->IsExclusive = response.IsExclusive();
    modality->RotationBehaviour = response.m_rotation;
    modality->UserData = response.GetUserData();
    modality->BaseType = response.m_baseType;
    // Orders follow the source positions, so on a question without responses each AddModality
    // appends and moves nothing: three responses get 0, 1, 2.
    modality->ModalityOrder = j;
    CDWordArray responseLanguages;
    std::vector<std::string> texts;
    response.GetAllLocalisedTexts(responseLanguages, texts);
    // Stops at the shorter list, so a language without a text gets no caption here, unlike the
    // question's own captions above.
    for (std::size_t i = 0; i < responseLanguages.size() && i < texts.size(); ++i) {
      auto caption = std::make_unique<CModalityCaption>();
      caption->ModalityID = modality->ModalityID;
      caption->QuestionID = QuestionID;
      caption->LanguageID = static_cast<std::int32_t>(responseLanguages[i]);
      caption->ShortCaption = texts[i];
      modality->AddCaption(std::move(caption));
    }
    // The plain pointer is taken before the move below empties `modality`; the object itself stays
    // at its address.
    AddModality(modality.get());
    createdResponses.push_back(std::move(modality));
  }
}

// Writes this question into `target` without changing itself. The result counts the deleted
// responses too: with five responses of which two are deleted it returns 5, though three are added
// to the target.
int CQuestion::FillQuestionnaireQuestion(
    ::CQuestion& target, std::vector<std::unique_ptr<CModality>>* deletedResponses) const {
  target.SetCodeQuestion(QuestionID);
  target.SetShortcut(Shortcut);
  // The casts here and below narrow to 16 bits, so these values must fit that range to arrive
  // unchanged.
  target.SetLevel(static_cast<std::int16_t>(Indent));
  target.m_typeElement = static_cast<std::int16_t>(ElementType);
  target.m_typeQuestion = static_cast<std::int16_t>(QuestionType);
  // Flags are stored as integers here; any non-zero value counts as set.
  target.m_allowDK = IsDontKnow != 0;
  target.m_semiOpen = IsSemiOpen != 0;
  target.m_scaled = IsScale != 0;
  target.m_multiple = IsMultiple != 0;
  target.m_ranked = IsRanked != 0;
  target.m_maxResponses = static_cast<std::int16_t>(MaxResponseCount);
  target.m_length = static_cast<std::int16_t>(Decimals);
  target.m_minimum = MinValue;
  target.m_maximum = MaxValue;
  target.m_probability = IsProbabilityQuestion != 0;
  target.m_dateKind = static_cast<std::int16_t>(DateType);
  target.m_developLevels = IsDevelopLevels != 0;
  target.m_visibleAnalysis = IsVisibleInAnalyse != 0;
  target.SetUserData(UserData);
  // The questionnaire marks a question that came from a campaign, and a
  // level link together with its source question.
  target.m_closedMarker1 = 1;
  // There is no other branch: without a link, the target's link fields stay as they were.
  if (IsLevelLink) {
    target.m_closedMarker2 = 1;
    target.m_levelLink = true;
    target.m_linkSource = LinkQuestionID;
  }

  for (const auto& caption : Captions) {
    auto language = static_cast<std::uint32_t>(caption->LanguageID);
    // Empty texts are not passed on, so they cannot replace a text the target already has.
    if (!caption->ShortCaption.empty())
      target.SetLocalisedShortCaption(language, caption->ShortCaption);
    if (!caption->LongCaption.empty())
      target.SetLocalisedLongCaption(language, caption->LongCaption);
  }

  for (const CModality* modality : Modalities) {
    if (modality->IsDeleted) {
      // A copy is handed out, because the campaign still owns the original. With a null list,
      // deleted responses are simply left out.
      if (deletedResponses) deletedResponses->push_back(std::make_unique<CModality>(*modality));
      continue;
    }
    auto response = std::make_unique<CModalite>();
    response->SetQuestion(&target);
    response->SetCode(modality->ModalityID);
    response->SetValue(modality->Value);
    response->SetEntryCode(modality->EntryCode);
    response->SetExclusive(modality->IsExclusive != 0);
    response->m_rotation = modality->RotationBehaviour;
    response->SetUserData(modality->UserData);
    response->m_baseType = modality->BaseType;
    for (const auto& caption : modality->Captions)
      if (!caption->ShortCaption.empty())
        response->SetLocalisedShortCaption(static_cast<std::uint32_t>(caption->LanguageID),
                                           caption->ShortCaption);
    // The target takes over the response, in the order of Modalities.
    target.AddModalite(std::move(response));
  }
  return static_cast<int>(Modalities.size());
}

}  // namespace nuvra_wave
