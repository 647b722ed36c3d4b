// A campaign question: its fields, captions per language and its responses.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "campaign/model/IdIndex.h"
#include "nuvcmn/Objet.h"

class CQuestion;  // the questionnaire model's question

namespace nuvra_wave {

class CModality;

class CQuestionCaption : public CObjet {
  NUV_DECLARE_SERIAL(CQuestionCaption)

 public:
  std::int32_t QuestionID = 0;
  std::int32_t LanguageID = 0;
  std::string LongCaption;
  std::string ShortCaption;

  void Serialize(CArchiveVersion& ar) override;
};

// What the reconciliation of a wave keeps per question while it runs; the
// model only creates, copies and empties it.
struct SQuestionReconcileData {
  std::set<std::int32_t> FirstIDs;
  std::map<std::int32_t, std::string> TextsByID;
  std::set<std::int32_t> SecondIDs;
  std::vector<std::string> Texts;
  std::map<std::string, std::int32_t> IDsByText;

  void Clear();
};

class CQuestion : public CObjet {
 public:
  CQuestion() = default;
  // Copies the fields, the captions and the working data, not the responses.
  CQuestion(const CQuestion& other);
  CQuestion& operator=(const CQuestion&) = delete;
  ~CQuestion() override;

  // Responses (observed: the campaign's response list owns them).
  int AddModality(CModality* modality);
  CModality* RemoveModality(std::int32_t modalityID);
  void DetachModality(std::int32_t modalityID);
  CModality* FindModalityByOrder(std::int32_t order) const;
  CModality* FindModalityByCaption(const std::string& text, std::int32_t languageID) const;
  void SortModalitiesByOrder();

  // Captions. AddCaption gives -1 (and drops the caption) when the question
  // already has one in that language.
  int AddCaption(std::unique_ptr<CQuestionCaption> caption);
  CQuestionCaption* FindCaption(std::int32_t languageID) const;
  std::string GetLongCaption(std::int32_t languageID) const;
  std::string GetShortCaption(std::int32_t languageID) const;
  void SetLongCaption(std::int32_t languageID, const std::string& text);
  void SetShortCaption(std::int32_t languageID, const std::string& text);
  std::unique_ptr<CQuestionCaption> RemoveCaption(std::int32_t languageID);
  int GetCaptionCount() const { return static_cast<int>(Captions.size()); }

  // Conversions with the questionnaire model. FillFromQuestionnaireQuestion
  // creates the responses (owned by the caller, who hands them to a campaign);
  // they are reachable through Modalities only.
  void FillFromQuestionnaireQuestion(const ::CQuestion& question,
                                     std::vector<std::unique_ptr<CModality>>& createdResponses);
  int FillQuestionnaireQuestion(::CQuestion& question,
                                std::vector<std::unique_ptr<CModality>>* deletedResponses) const;

  void Serialize(CArchiveVersion& ar) override;

  std::int32_t QuestionID = 0;
  std::int32_t IsDeleted = 0;
  std::int32_t Order = 0;
  std::string Shortcut;
  std::int32_t Indent = 0;
  std::int32_t ElementType = 0;
  std::int32_t QuestionType = 0;
  std::int32_t IsDontKnow = 0;
  std::int32_t IsSemiOpen = 0;
  std::int32_t IsScale = 0;
  std::int32_t IsMultiple = 0;
  std::int32_t IsRanked = 0;
  std::int32_t MaxResponseCount = 0;
  std::int32_t Decimals = 0;
  double MinValue = 0.0;
  double MaxValue = 0.0;
  std::int32_t IsLevelLink = 0;
  std::int32_t LinkQuestionID = 0;
  std::int32_t IsProbabilityQuestion = 0;
  std::int32_t DateType = 0;
  std::int32_t QuestionClassID = 0;
  std::string Versions;
  std::string UserData;
  std::int32_t IsDevelopLevels = 0;
  std::int32_t AppearanceVolumeID = 0;
  std::int32_t DeletionWaveID = 0;
  std::int32_t IsVisibleInAnalyse = 1;
  std::vector<std::unique_ptr<CQuestionCaption>> Captions;
  // LanguageID -> position. A flat table: emptied and filled again as
  // captions leave and come back, it keeps its memory.
  CIdIndex CaptionIndex;
  std::vector<CModality*> Modalities;                  // ascending ModalityOrder
  std::int32_t MaxModalityOrder = 0;
  SQuestionReconcileData ReconcileData;

 private:
  void ReindexCaptions();
};

}  // namespace nuvra_wave
