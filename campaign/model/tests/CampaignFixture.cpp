/*
 * Builds the sample campaign the model tests run on and turns a campaign into text so that two can
 * be compared. Small factories return free-standing objects, and MakeCampaign moves them into the
 * campaign, which then owns them. The build runs in a fixed order: languages, waves with their
 * volumes, ancestor links, questions, responses, and then the Wave question's items and the
 * matchings that refer to all of these. Many values come from list sizes or highest identifiers at
 * the moment of the call, so moving a step changes the numbers the tests expect. Describe walks
 * the finished lists and prints identifiers instead of pointers, so a copy gives the same text as
 * its source.
 */
#include <map>
#include "CampaignFixture.h"

namespace nuvra_wave::fixture {

// The identifiers are stored unchecked. A volume that names itself as inheritsFrom is a root, as
// in MakeVolume(1, 1, ...); any other value must be the id of a volume that is in the campaign by
// the time LinkAncestors runs, because the Ancestor pointer is not set here.
std::unique_ptr<CVolume> MakeVolume(std::int32_t id, std::int32_t inheritsFrom,
                                    const std::string& name) {
  auto volume = std::make_unique<CVolume>();
  volume->VolumeID = id;
  volume->InheritsFromVolumeID = inheritsFrom;
  volume->Name = name;
  return volume;
}

// The wave comes back without volumes, dates or owner. Order and identifier are separate arguments
// because the campaign sorts its waves by WaveOrder and looks them up by WaveID.
std::unique_ptr<CWave> MakeWave(std::int32_t id, std::int32_t order, const std::string& name) {
  auto wave = std::make_unique<CWave>();
  wave->WaveID = id;
  wave->WaveOrder = order;
  wave->Name = name;
  return wave;
}

// volumeID should be the volume the matching is then added to: detaching a matching from the
// campaign finds its volume through this field. start and end give the range of volumes it holds
// for, with kOpenEnd for a range without a last volume.
std::unique_ptr<CQuestionMatching> MakeQuestionMatching(std::int32_t questionID,
                                                        std::int32_t volumeID,
                                                        const std::string& sourceID,
                                                        std::int32_t start, std::int32_t end) {
  auto m = std::make_unique<CQuestionMatching>();
  m->QuestionID = questionID;
  m->VolumeID = volumeID;
  m->SourceID = sourceID;
  m->StartVolumeID = start;
  m->EndVolumeID = end;
  return m;
}

// Works like MakeQuestionMatching, but also needs the question of the response, since a volume
// groups its response matchings by question. The pair of modalityID and questionID is not checked
// against the campaign.
std::unique_ptr<CModalityMatching> MakeModalityMatching(std::int32_t modalityID,
                                                        std::int32_t questionID,
                                                        std::int32_t volumeID,
                                                        const std::string& sourceID,
                                                        std::int32_t start, std::int32_t end) {
  auto m = std::make_unique<CModalityMatching>();
  m->ModalityID = modalityID;
  m->QuestionID = questionID;
  m->VolumeID = volumeID;
  m->ModalitySourceID = sourceID;
  m->StartVolumeID = start;
  m->EndVolumeID = end;
  return m;
}

namespace {

// Appends a question and returns a plain pointer to it, which stays valid as long as the campaign
// owns the question. Every question made here appears with volume 1 and is never deleted, so a
// test that wants DeleteQuestionsOfVolume to hit one must change its AppearanceVolumeID first.
CQuestion* AddQuestion(CCampaign& campaign, std::int32_t id, const std::string& shortcut,
                       std::int32_t indent, std::int32_t elementType) {
  auto question = std::make_unique<CQuestion>();
  question->QuestionID = id;
  question->Shortcut = shortcut;
  question->Indent = indent;
  question->ElementType = elementType;
  question->QuestionType = elementType == 1 ? 1 : 0;
  // The current count is one above the last position, so the question goes to the end. With only
  // the Wave question present CHAP gets order 1, then AGE gets 2 and BRAND 3.
  question->Order = static_cast<std::int32_t>(campaign.Questions.size());
  question->AppearanceVolumeID = 1;
  question->DeletionWaveID = kOpenEnd;
  question->SetLongCaption(kFrench, shortcut + " (fr)");
  question->SetShortCaption(kFrench, shortcut);
  question->SetLongCaption(kEnglish, shortcut + " (en)");
  // The pointer has to be taken before the move, which leaves the local unique_ptr empty. The
  // object itself does not change its address.
  CQuestion* added = question.get();
  campaign.AddQuestion(std::move(question));
  return added;
}

// Makes a response with a caption in both languages and enters it in two places: the question
// keeps a plain pointer, the campaign keeps the object. The campaign must therefore outlive any
// use of the question's list.
void AddResponse(CCampaign& campaign, CQuestion& question, std::int32_t id,
                 const std::string& french, const std::string& english) {
  auto modality = std::make_unique<CModality>();
  modality->ModalityID = id;
  modality->QuestionID = question.QuestionID;
  // Order counts from 0 and the entry code from 1, both read before the response joins the
  // question. The second response of AGE thus gets order 1 and entry code "2".
  modality->ModalityOrder = static_cast<std::int32_t>(question.Modalities.size());
  modality->EntryCode = std::to_string(question.Modalities.size() + 1);
  // Gives each response its own value with a fraction where the id is odd: id 11 gives 16.5, id 12
  // gives 18.
  modality->Value = id * 1.5;
  modality->AppearanceVolumeID = 1;
  modality->DeletionWaveID = kOpenEnd;
  for (auto [language, text] : {std::pair{kFrench, french}, std::pair{kEnglish, english}}) {
    auto caption = std::make_unique<CModalityCaption>();
    caption->ModalityID = id;
    caption->QuestionID = question.QuestionID;
    caption->LanguageID = language;
    caption->ShortCaption = text;
    modality->AddCaption(std::move(caption));
  }
  // This must come before the move into the campaign; afterwards modality is null and the question
  // would receive a null pointer.
  question.AddModality(modality.get());
  campaign.AddModality(std::move(modality));
}

}  // namespace

// Returns a campaign the caller owns alone, so a test may change it freely without touching
// another test's data. folder is put directly in front of a relative path, so it must end with a
// slash.
std::unique_ptr<CCampaign> MakeCampaign(const std::string& folder) {
  auto campaign = std::make_unique<CCampaign>();
  campaign->Name = "Tracking";

  auto french = std::make_unique<CLanguage>(kFrench);
  // DefaultLanguageID is not written anywhere in this function, yet the tests expect French there.
  // This flag is what marks the default, so it is set before the language is handed over.
  french->IsDefault = 1;
  campaign->AddLanguage(std::move(french));
  campaign->AddLanguage(std::make_unique<CLanguage>(kEnglish));
  campaign->CurrentLanguageID = kFrench;

  auto wave1 = MakeWave(1, 1, "Spring");
  wave1->WaveStart = {46000.5, 0};
  wave1->WaveEnd = {46030.25, 0};
  wave1->WaveMidpoint = {46015.0, 0};
  auto v1 = MakeVolume(1, 1, "Spring main");
  v1->IsMainVolume = 1;
  v1->Status = CVolume::kStatusReconciled;
  v1->QuestionMatchingMethods = {1, 3, 5};
  v1->ResponseMatchingMethods = {2};
  v1->ThisVolumeLinkQuestionID = "ID";
  v1->ReconciliationSourceQuestionIDs = {7, 3, 5};
  v1->MetaData.SourceFilePathFormat = VolumeSourceInfo::kPathRelative;
  // With the default folder this reads "/data/study/data/spring.qes": a path marked relative that
  // lies below the folder. The case data path is marked absolute and does not depend on folder.
  v1->MetaData.SourceString = folder + "data/spring.qes";
  v1->CaseData.SourceFilePathFormat = VolumeSourceInfo::kPathAbsolute;
  v1->CaseData.SourceString = "/archive/spring.qes";
  v1->CaseData.SurveyID = 4;
  wave1->AddVolume(std::move(v1));
  auto v20 = MakeVolume(20, 20, "Spring boost");
  v20->SourceType = 2;
  v20->MetaData.SourceStorageType = 1;
  v20->MetaData.SourceString = "DSN=panel;Survey=7";
  v20->CaseData.IsUseLegacySQLFormat = 0;
  wave1->AddVolume(std::move(v20));
  campaign->AddWave(std::move(wave1));

  auto wave2 = MakeWave(2, 2, "Summer");
  // The second argument makes volume 1 the ancestor, across a wave border. Volume 4 below names
  // volume 3, which gives a chain of three: 4, 3, 1.
  auto v3 = MakeVolume(3, 1, "Summer main");
  v3->MatchUsingAncestorValues = 1;
  v3->MainVolumeLinkQuestionID = 7;
  wave2->AddVolume(std::move(v3));
  campaign->AddWave(std::move(wave2));

  auto wave3 = MakeWave(3, 3, "Autumn");
  wave3->AddVolume(MakeVolume(4, 3, "Autumn main"));
  campaign->AddWave(std::move(wave3));
  // Resolves the InheritsFromVolumeID numbers into Ancestor and Inheritors pointers. It waits
  // until all three waves are in, because an ancestor that cannot be found makes the linking fail.
  campaign->LinkAncestors();

  // The Wave question has to exist before the loop over the waves below, since its matchings and
  // responses are refused while it is missing. Coming first also puts it ahead of the questions
  // whose order is taken from the list size.
  campaign->CreateWaveQuestion(1, "Wave", kFrench);
  AddQuestion(*campaign, 2, "CHAP", 1, 0);
  CQuestion* age = AddQuestion(*campaign, 3, "AGE", 2, 1);
  age->QuestionClassID = 1;
  age->MaxResponseCount = 1;
  age->Versions = "1";
  CQuestion* brand = AddQuestion(*campaign, 4, "BRAND", 2, 1);
  brand->IsMultiple = 1;
  brand->MaxResponseCount = 2;
  brand->MinValue = -1.25;
  brand->MaxValue = 99.5;
  // These five responses use the identifiers 11 to 15 before any Wave response is made. The
  // campaign numbers those itself from the highest id in use, so they become 16, 17 and 18, and
  // the tests rely on that.
  AddResponse(*campaign, *age, 11, "Moins de 30 ans", "Under 30");
  AddResponse(*campaign, *age, 12, "30 ans et plus", "30 and over");
  AddResponse(*campaign, *age, 13, "Refus", "Refused");
  AddResponse(*campaign, *brand, 14, "Marque A", "Brand A");
  AddResponse(*campaign, *brand, 15, "Marque B", "Brand B");

  auto questionClass = std::make_unique<CQuestionClass>();
  questionClass->QuestionClassID = 1;
  questionClass->Caption = "Demographics";
  campaign->AddQuestionClass(std::move(questionClass));
  auto version = std::make_unique<CVersion>();
  version->VersionID = 1;
  version->LongCaption = "Version A";
  version->ShortCaption = "A";
  campaign->AddVersion(std::move(version));

  // Only the first volume of a wave gets Wave question items, so volumes 1, 3 and 4 have them and
  // volume 20 has none. The response must be added before its matching, which returns null when
  // there is no response to match. Each wave needs at least one volume here, because front() on an
  // empty list is undefined.
  for (const auto& wave : campaign->Waves) {
    CVolume& first = *wave->Volumes.front();
    campaign->AddWaveQuestionMatching(first);
    campaign->AddWaveModality(first, wave->Name, kFrench);
    campaign->AddWaveModalityMatching(first);
  }

  // Volume 1 already holds its Wave question items at this point, so the matchings added below
  // come after them in its lists.
  CVolume& volume1 = *campaign->FindVolume(1);
  volume1.AddQuestionMatching(MakeQuestionMatching(3, 1, "src_age", 1, kOpenEnd));
  volume1.AddQuestionMatching(MakeQuestionMatching(4, 1, "src_brand", 1, kOpenEnd));
  // The source identifiers are built from the response id, giving "a11", "a12" and "a13" for
  // question 3, and "b14" and "b15" for question 4 in the next loop.
  for (std::int32_t id : {11, 12, 13})
    volume1.AddModalityMatching(
        MakeModalityMatching(id, 3, 1, "a" + std::to_string(id), 1, kOpenEnd));
  for (std::int32_t id : {14, 15})
    volume1.AddModalityMatching(
        MakeModalityMatching(id, 4, 1, "b" + std::to_string(id), 1, kOpenEnd));
  // Volume 4 gets no matching of its own for question 4, so a lookup from there has to go through
  // its ancestor and finds "BRAND2" here, not the "src_brand" of volume 1.
  CVolume& volume3 = *campaign->FindVolume(3);
  volume3.AddQuestionMatching(MakeQuestionMatching(4, 3, "BRAND2", 3, kOpenEnd));

  // Mergings go straight into the public list, with no add method in between. The queries match
  // MergeVolumeID exactly: response 12 counts as merged at volume 3 but not at volume 4.
  auto merging = std::make_unique<CModalityMerging>();
  merging->MasterModalityID = 11;
  merging->ChildModalityID = 12;
  merging->MergeVolumeID = 3;
  campaign->ModalityMergings.push_back(std::move(merging));
  return campaign;
}

}  // namespace nuvra_wave::fixture

namespace nuvra_wave::fixture {
namespace {

// Joins the fields with slashes. SourceString may hold slashes too, so the result is fit for
// comparing and not for splitting.
std::string Source(const VolumeSourceInfo& s) {
  return std::to_string(s.SourceStorageType) + "/" + std::to_string(s.SourceFilePathFormat) + "/" +
         s.SourceString + "/" + std::to_string(s.SurveyID) + "/" +
         std::to_string(s.IsUseLegacySQLFormat);
}

// Writes the elements in the container's own order with a comma after each: 1, 3 and 5 become
// "1,3,5,", and an empty container becomes an empty string.
template <class T>
std::string Join(const T& values) {
  std::string out;
  for (const auto& v : values) out += std::to_string(v) + ",";
  return out;
}

}  // namespace

// Prints one line per object, in list order, so a changed sequence shows up as well as a changed
// value. std::to_string writes floating-point values with six decimals, -1.25 as "-1.250000", so a
// difference smaller than that does not show.
std::string Describe(const CCampaign& c) {
  std::string out =
      "version " + std::to_string(c.VersionMajor) + "." + std::to_string(c.VersionMinor) +
      " languages " + std::to_string(c.DefaultLanguageID) + "/" +
      std::to_string(c.CurrentLanguageID) + " max " + std::to_string(c.MaxWaveID) + " " +
      std::to_string(c.MaxWaveOrder) + " " + std::to_string(c.MaxQuestionID) + " " +
      std::to_string(c.MaxQuestionClassID) + " " + std::to_string(c.MaxModalityID) + "\n";
  for (const auto& w : c.Waves) {
    out += "wave " + std::to_string(w->WaveID) + " " + std::to_string(w->WaveOrder) + " " +
           w->Name + "|" + w->Description + " " + std::to_string(w->WaveStart.Date) + " " +
           std::to_string(w->WaveEnd.Date) + " " + std::to_string(w->WaveMidpoint.Date) + " max " +
           std::to_string(w->MaxVolumeID) + "\n";
    for (const auto& v : w->Volumes) {
      // Pointers are printed as the VolumeID they lead to, or "-" for no ancestor, because
      // addresses differ between a campaign and its copy. Heirs are only counted.
      out += " volume " + std::to_string(v->VolumeID) + " " + v->Name + " wave " +
             std::to_string(v->WaveID) + " from " + std::to_string(v->InheritsFromVolumeID) +
             " ancestor " + (v->Ancestor ? std::to_string(v->Ancestor->VolumeID) : "-") +
             " heirs " + std::to_string(v->Inheritors.size()) + " type " +
             std::to_string(v->SourceType) + " strict " + std::to_string(v->IsMatchingStrict) +
             " methods " + Join(v->QuestionMatchingMethods) + ";" +
             Join(v->ResponseMatchingMethods) + " main " + std::to_string(v->IsMainVolume) +
             " merge " + std::to_string(v->InterviewMergeMethod) + " link " +
             std::to_string(v->MainVolumeLinkQuestionID) + "/" + v->ThisVolumeLinkQuestionID +
             " status " + std::to_string(v->Status) + " meta " + Source(v->MetaData) + " case " +
             Source(v->CaseData) + " options " + std::to_string(v->CaseSensitiveMatching) +
             std::to_string(v->MatchUsingAncestorValues) + std::to_string(v->AddNoNewQuestions) +
             " reconcile " + Join(v->ReconciliationSourceQuestionIDs) + "\n";
      for (const auto& m : v->QuestionMatchings)
        out += "  qm " + std::to_string(m->QuestionID) + " " + std::to_string(m->VolumeID) + " " +
               m->SourceID + " " + std::to_string(m->StartVolumeID) + ".." +
               std::to_string(m->EndVolumeID) + "\n";
      for (const auto& m : v->ModalityMatchings)
        out += "  rm " + std::to_string(m->ModalityID) + " " + std::to_string(m->QuestionID) + " " +
               std::to_string(m->VolumeID) + " " + m->ModalitySourceID + " " +
               std::to_string(m->StartVolumeID) + ".." + std::to_string(m->EndVolumeID) + "\n";
      // In id order: the indexes are hash tables.
      for (const auto& [id, position] : std::map<std::int32_t, int>(v->QuestionMatchingIndex.begin(),
                                                                    v->QuestionMatchingIndex.end()))
        out += "  qi " + std::to_string(id) + ">" + std::to_string(position) + "\n";
      // Two hash tables with the same content may iterate in different sequences, so an unsorted
      // dump could differ between equal campaigns. The position after ">" ties each index entry to
      // the matching list printed above it.
      for (const auto& [id, position] : std::map<std::int32_t, int>(v->ModalityMatchingIndex.begin(),
                                                                    v->ModalityMatchingIndex.end()))
        out += "  ri " + std::to_string(id) + ">" + std::to_string(position) + "\n";
    }
  }
  for (const auto& q : c.Questions) {
    // The five answer flags from IsDontKnow to IsRanked are run together without spaces. For BRAND
    // the fourth digit is 1, because IsMultiple is set.
    out += "question " + std::to_string(q->QuestionID) + " " + std::to_string(q->IsDeleted) + " " +
           std::to_string(q->Order) + " " + q->Shortcut + " " + std::to_string(q->Indent) + " " +
           std::to_string(q->ElementType) + " " + std::to_string(q->QuestionType) + " " +
           std::to_string(q->IsDontKnow) + std::to_string(q->IsSemiOpen) +
           std::to_string(q->IsScale) + std::to_string(q->IsMultiple) +
           std::to_string(q->IsRanked) + " " + std::to_string(q->MaxResponseCount) + " " +
           std::to_string(q->Decimals) + " " + std::to_string(q->MinValue) + " " +
           std::to_string(q->MaxValue) + " " + std::to_string(q->IsLevelLink) + " " +
           std::to_string(q->LinkQuestionID) + " " + std::to_string(q->IsProbabilityQuestion) +
           " " + std::to_string(q->DateType) + " " + std::to_string(q->QuestionClassID) + " " +
           q->Versions + " " + q->UserData + " " + std::to_string(q->IsDevelopLevels) + " " +
           std::to_string(q->AppearanceVolumeID) + " " + std::to_string(q->DeletionWaveID) + " " +
           std::to_string(q->IsVisibleInAnalyse) + "\n";
    for (const auto& cap : q->Captions)
      out += "  caption " + std::to_string(cap->QuestionID) + " " +
             std::to_string(cap->LanguageID) + " " + cap->LongCaption + "|" + cap->ShortCaption +
             "\n";
    // Prints the question's own list of responses by id only; their fields follow once, from the
    // campaign's list. A response that is in one list and not in the other is thereby visible.
    for (const CModality* m : q->Modalities)
      out += "  response " + std::to_string(m->ModalityID) + "\n";
  }
  for (const auto& k : c.QuestionClasses)
    out += "class " + std::to_string(k->QuestionClassID) + " " + k->Caption + "\n";
  for (const auto& m : c.Modalities) {
    out += "modality " + std::to_string(m->ModalityID) + " " + std::to_string(m->QuestionID) + " " +
           std::to_string(m->IsDeleted) + " " + std::to_string(m->ModalityOrder) + " " +
           std::to_string(m->Value) + " " + m->EntryCode + " " + std::to_string(m->IsExclusive) +
           " " + std::to_string(m->RotationBehaviour) + " " + m->Versions + " " + m->UserData +
           " " + std::to_string(m->AppearanceVolumeID) + " " + std::to_string(m->DeletionWaveID) +
           " " + std::to_string(m->BaseType) + "\n";
    for (const auto& cap : m->Captions)
      out += "  caption " + std::to_string(cap->ModalityID) + " " +
             std::to_string(cap->QuestionID) + " " + std::to_string(cap->LanguageID) + " " +
             cap->ShortCaption + "\n";
  }
  for (const auto& l : c.Languages)
    out += "language " + std::to_string(l->LanguageID) + " " + std::to_string(l->IsDefault) + " " +
           l->LanguageName + " " + l->Abbreviation + "\n";
  for (const auto& v : c.Versions)
    out += "qversion " + std::to_string(v->VersionID) + " " + v->LongCaption + "|" +
           v->ShortCaption + "\n";
  // Mergings have no identifier of their own, so the three numbers together are what tells them
  // apart.
  for (const auto& m : c.ModalityMergings)
    out += "merging " + std::to_string(m->MasterModalityID) + " " +
           std::to_string(m->ChildModalityID) + " " + std::to_string(m->MergeVolumeID) + "\n";
  return out;
}

}  // namespace nuvra_wave::fixture
