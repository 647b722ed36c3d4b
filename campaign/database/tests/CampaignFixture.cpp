/*
 * Builds one fixed campaign in memory, stores it through the read-write back end, and compares
 * what a back end reads with what was built. The usual path is MakeCampaign, CreateCampaignFile, a
 * read by the back end under test, then ExpectSameCampaign. RowCount and DumpFile go past the
 * campaign model and look at the tables directly, so they also show rows that a reader would skip
 * or correct. Tests name questions, responses and volumes by literal ID, and some rely on
 * particular field values, so a change to the built campaign can break tests elsewhere.
 */
#include "CampaignFixture.h"

#include <gtest/gtest.h>

#include "campaign/database/CampaignSchema.h"
#include "campaign/database/DBAccessDAO.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"

namespace vadtest {

using namespace nuvra_wave;
using nuvra_wave::CQuestion;

namespace {

// Windows language identifiers. Tests also use 1033 as a bare number, so a change here must be
// made there too.
constexpr std::int32_t kFrench = 1036;
constexpr std::int32_t kEnglish = 1033;

// Adds a question and its responses, deriving most fields from the ID so that neighbouring items
// differ and a mix-up between them shows in a comparison. Responses take the question's appearance
// volume and the IDs id * 10 + i, so more than ten of them would run into the next question's IDs.
void AddQuestion(CCampaign& c, std::int32_t id, const std::string& shortcut, std::int32_t appearance,
                 std::int32_t deleted, int responses) {
  auto q = std::make_unique<CQuestion>();
  q->QuestionID = id;
  // The count before the question is added, so questions 2, 3, 4 and 5 get orders 0, 1, 2 and 3.
  q->Order = static_cast<std::int32_t>(c.Questions.size());
  q->Shortcut = shortcut;
  // Gives types 2, 0, 1, 2 for questions 2 to 5; the next line makes 3 and 5 multiple.
  q->QuestionType = id % 3;
  q->IsMultiple = id % 2;
  q->MaxResponseCount = id;
  // Both limits are exact in binary, so a round trip through a double column loses nothing.
  q->MinValue = -1.5;
  q->MaxValue = 99.25;
  q->QuestionClassID = 1;
  // Question 2 has an empty string and the others a filled one, so both forms go through a save.
  q->Versions = id == 2 ? "" : "1;2";
  q->UserData = "u" + shortcut;
  q->IsDevelopLevels = 1;
  // Question 3 alone is hidden. The test of an older file needs this 0 to see that the reader puts
  // 1 in its place.
  q->IsVisibleInAnalyse = id == 3 ? 0 : 1;
  q->AppearanceVolumeID = appearance;
  q->DeletionWaveID = kOpenEnd;
  q->IsDeleted = deleted;
  q->SetLongCaption(kFrench, "Question " + shortcut + " ?");
  q->SetShortCaption(kFrench, shortcut + " court");
  // English gets a long caption and no short one, so a half-filled caption is stored as well.
  q->SetLongCaption(kEnglish, "Question " + shortcut + " (en)");
  // Taken before the move, which leaves q null; the responses below are attached through this
  // pointer.
  CQuestion* question = q.get();
  c.AddQuestion(std::move(q));
  for (int i = 0; i < responses; ++i) {
    auto m = std::make_unique<CModality>();
    // Question 2 gets responses 20, 21 and 22, and question 5 gets 50 and 51.
    m->ModalityID = id * 10 + i;
    m->QuestionID = id;
    m->ModalityOrder = i;
    m->Value = i + 1;
    m->EntryCode = i == 0 ? "" : std::to_string(i);
    // True for the last response alone: 22 of question 2, 31 of question 3, 51 of question 5.
    m->IsExclusive = i == responses - 1;
    m->Versions = "";
    m->UserData = "r" + std::to_string(i);
    m->AppearanceVolumeID = appearance;
    m->DeletionWaveID = kOpenEnd;
    // Alternates 0 and 1, so response 21 holds 1. Tests of older files read it back as 0 or find
    // its column still Null, which a stored 0 would not tell apart as well.
    m->BaseType = static_cast<std::int16_t>(i % 2);
    auto caption = std::make_unique<CModalityCaption>();
    caption->ModalityID = m->ModalityID;
    caption->QuestionID = id;
    caption->LanguageID = kFrench;
    caption->ShortCaption = "Réponse " + std::to_string(i);
    m->AddCaption(std::move(caption));
    // A response is listed twice: the campaign takes the object and the question keeps a plain
    // pointer to it. Leaving out either call would make the two lists disagree.
    CModality* added = m.get();
    c.AddModality(std::move(m));
    question->AddModality(added);
  }
}

// Makes a volume that isn't linked to any other: the inherited volume is stored as an ID, and
// MakeCampaign sets the pointers afterwards. A volume without an ancestor passes its own ID as
// `inherits`, as 1 and 2 do. `folder` must end with a separator, because "data/" is appended to it
// directly.
std::unique_ptr<CVolume> MakeVolume(std::int32_t id, std::int32_t wave, std::int32_t inherits,
                                    const std::string& folder) {
  auto v = std::make_unique<CVolume>();
  v->VolumeID = id;
  v->Name = "Volume " + std::to_string(id);
  v->WaveID = wave;
  v->InheritsFromVolumeID = inherits;
  v->SourceType = 1;
  v->IsMatchingStrict = 1;
  // One list is filled and the next one empty, to show that both survive being stored.
  v->QuestionMatchingMethods = {1, 3, 5};
  v->ResponseMatchingMethods = {};
  v->IsMainVolume = id == 1;
  v->InterviewMergeMethod = 2;
  v->MainVolumeLinkQuestionID = 4;
  v->ThisVolumeLinkQuestionID = "Q4";
  v->Status = CVolume::kStatusReconciled;
  v->MetaData.SourceFilePathFormat = VolumeSourceInfo::kPathAbsolute;
  v->MetaData.SourceString = "/surveys/volume" + std::to_string(id) + ".qes";
  v->MetaData.SurveyID = id;
  // Marked relative although the string holds the full path, which lies under the campaign file's
  // folder. The metadata source above is absolute and lies elsewhere, so the two formats are both
  // covered.
  v->CaseData.SourceFilePathFormat = VolumeSourceInfo::kPathRelative;
  v->CaseData.SourceString = folder + "data/volume" + std::to_string(id) + ".qes";
  v->CaseData.IsUseLegacySQLFormat = 0;
  v->CaseSensitiveMatching = 1;
  v->MatchUsingAncestorValues = id == 3;
  v->AddNoNewQuestions = 1;
  v->ReconciliationSourceQuestionIDs = {2, 4};
  return v;
}

// Ties a question to a source name, from this volume on with no end. Setting EndVolumeID to -1
// later makes a save drop the row.
void Match(CVolume& v, std::int32_t question, const std::string& source) {
  auto m = std::make_unique<CQuestionMatching>();
  m->QuestionID = question;
  m->VolumeID = v.VolumeID;
  m->SourceID = source;
  m->StartVolumeID = v.VolumeID;
  m->EndVolumeID = kOpenEnd;
  v.AddQuestionMatching(std::move(m));
}

// The response counterpart of Match. Nothing here checks that the response belongs to the
// question, so the caller must pass a fitting pair, such as response 20 with question 2.
void MatchResponse(CVolume& v, std::int32_t modality, std::int32_t question, const std::string& source) {
  auto m = std::make_unique<CModalityMatching>();
  m->ModalityID = modality;
  m->QuestionID = question;
  m->VolumeID = v.VolumeID;
  m->ModalitySourceID = source;
  m->StartVolumeID = v.VolumeID;
  m->EndVolumeID = kOpenEnd;
  v.AddModalityMatching(std::move(m));
}

}  // namespace

// Builds from the outside in: waves first, then their volumes, then the questions, and last the
// matchings and the merging, which refer to IDs made before. The volumes must be attached to waves
// before FindVolume is asked for them.
std::unique_ptr<CCampaign> MakeCampaign(const std::string& campaignFile) {
  std::string folder = platform::files::FolderOf(campaignFile);
  auto c = std::make_unique<CCampaign>();
  c->Name = "Baromètre";
  // The line break is deliberate content: text on two lines has to come back unchanged.
  c->Description = "Suivi annuel\nsur deux lignes";
  c->SetVersionNumber("5,4,9,0");

  for (std::int32_t id : {kFrench, kEnglish}) {
    auto l = std::make_unique<CLanguage>(id);
    l->IsDefault = id == kFrench;
    c->AddLanguage(std::move(l));
  }
  c->CurrentLanguageID = kFrench;
  auto qc = std::make_unique<CQuestionClass>();
  qc->QuestionClassID = 1;
  qc->Caption = "Signalétique";
  c->AddQuestionClass(std::move(qc));
  auto version = std::make_unique<CVersion>();
  version->VersionID = 1;
  version->LongCaption = "Version longue";
  version->ShortCaption = "V1";
  c->AddVersion(std::move(version));

  auto w1 = std::make_unique<CWave>();
  w1->WaveID = 1;
  w1->WaveOrder = 1;
  w1->Name = "2025";
  w1->Description = "Première vague";
  // The second member is the status. ExpectSameCampaign compares the date itself when the status
  // is 0; the midpoint, with status 2, has no date to compare.
  w1->WaveStart = {45658.0, 0};
  w1->WaveEnd = {45700.5, 0};
  w1->WaveMidpoint = {0.0, 2};
  auto w2 = std::make_unique<CWave>();
  w2->WaveID = 2;
  w2->WaveOrder = 2;
  w2->Name = "2026";
  w2->WaveStart = {0.0, 2};
  w2->WaveEnd = {0.0, 2};
  w2->WaveMidpoint = {0.0, 2};
  // Taken before the moves, since w1 and w2 are null afterwards and the volumes are still to be
  // added.
  CWave* wave1 = w1.get();
  CWave* wave2 = w2.get();
  c->AddWave(std::move(w1));
  c->AddWave(std::move(w2));
  wave1->AddVolume(MakeVolume(1, 1, 1, folder));
  wave1->AddVolume(MakeVolume(2, 1, 2, folder));
  wave2->AddVolume(MakeVolume(3, 2, 1, folder));
  CVolume* v1 = c->FindVolume(1);
  CVolume* v3 = c->FindVolume(3);
  // MakeVolume stored just the ID of volume 1 in volume 3, so both directions of the link are set
  // by hand. The comparison checks the ancestor's ID and the number of inheritors.
  v3->Ancestor = v1;
  v1->Inheritors.push_back(v3);

  // The last three numbers are the volume of appearance, the deleted flag and the count of
  // responses. Question 3 is flagged deleted and question 4 has no responses; in all there are 3 +
  // 2 + 0 + 2 = 7 responses.
  AddQuestion(*c, 2, "Q2", 1, 0, 3);
  AddQuestion(*c, 3, "Q3", 1, 1, 2);
  AddQuestion(*c, 4, "Q4", 2, 0, 0);
  AddQuestion(*c, 5, "Q5", 3, 0, 2);

  // Each question is matched in the volume where it appears. Responses 22, 30, 31 and 51 stay
  // unmatched on purpose of coverage: a campaign need not match them all.
  Match(*v1, 2, "QA");
  Match(*v1, 3, "QB");
  Match(*c->FindVolume(2), 4, "QD");
  Match(*v3, 5, "QE");
  MatchResponse(*v1, 20, 2, "1");
  MatchResponse(*v1, 21, 2, "2");
  MatchResponse(*v3, 50, 5, "1");

  // Response 21 is merged into 20, both of question 2, at volume 3. A test that removes volume 3
  // therefore has to clear this merging too.
  auto merging = std::make_unique<CModalityMerging>();
  merging->MasterModalityID = 20;
  merging->ChildModalityID = 21;
  merging->MergeVolumeID = 3;
  c->ModalityMergings.push_back(std::move(merging));
  return c;
}

// Sizes are asserted before any indexing, so a shorter list ends the comparison instead of being
// read past its end; single values are merely expected, so one run reports many differences.
// Languages, waves, volumes, questions and responses must match by position, captions and
// matchings by ID. A failed assertion returns from this function alone, and the calling test goes
// on.
void ExpectSameCampaign(const CCampaign& e, const CCampaign& a, bool sameLanguageState) {
  EXPECT_EQ(e.Name, a.Name);
  EXPECT_EQ(e.Description, a.Description);
  EXPECT_EQ(e.VersionNumber, a.VersionNumber);
  EXPECT_EQ(e.DefaultLanguageID, a.DefaultLanguageID);
  if (sameLanguageState) {
    EXPECT_EQ(e.CurrentLanguageID, a.CurrentLanguageID);
  }
  ASSERT_EQ(e.Languages.size(), a.Languages.size());
  for (std::size_t i = 0; i < e.Languages.size(); ++i) {
    EXPECT_EQ(e.Languages[i]->LanguageID, a.Languages[i]->LanguageID);
    EXPECT_EQ(e.Languages[i]->IsDefault, a.Languages[i]->IsDefault);
    EXPECT_EQ(e.Languages[i]->LanguageName, a.Languages[i]->LanguageName);
    if (sameLanguageState) {
      EXPECT_EQ(e.Languages[i]->Abbreviation, a.Languages[i]->Abbreviation);
    }
  }
  ASSERT_EQ(e.QuestionClasses.size(), a.QuestionClasses.size());
  for (std::size_t i = 0; i < e.QuestionClasses.size(); ++i) {
    EXPECT_EQ(e.QuestionClasses[i]->QuestionClassID, a.QuestionClasses[i]->QuestionClassID);
    EXPECT_EQ(e.QuestionClasses[i]->Caption, a.QuestionClasses[i]->Caption);
  }
  ASSERT_EQ(e.Versions.size(), a.Versions.size());
  for (std::size_t i = 0; i < e.Versions.size(); ++i) {
    EXPECT_EQ(e.Versions[i]->VersionID, a.Versions[i]->VersionID);
    EXPECT_EQ(e.Versions[i]->LongCaption, a.Versions[i]->LongCaption);
    EXPECT_EQ(e.Versions[i]->ShortCaption, a.Versions[i]->ShortCaption);
  }
  ASSERT_EQ(e.Waves.size(), a.Waves.size());
  for (std::size_t i = 0; i < e.Waves.size(); ++i) {
    const CWave& ew = *e.Waves[i];
    const CWave& aw = *a.Waves[i];
    SCOPED_TRACE("wave " + std::to_string(ew.WaveID));
    EXPECT_EQ(ew.WaveID, aw.WaveID);
    EXPECT_EQ(ew.WaveOrder, aw.WaveOrder);
    EXPECT_EQ(ew.Name, aw.Name);
    EXPECT_EQ(ew.Description, aw.Description);
    for (auto [x, y] : {std::pair{ew.WaveStart, aw.WaveStart}, {ew.WaveEnd, aw.WaveEnd},
                        {ew.WaveMidpoint, aw.WaveMidpoint}}) {
      // Statuses agree when both are 0 or both are not: 2 against 1 passes, 2 against 0 fails.
      // Dates are compared in the first case alone, so a date beside another status is ignored.
      EXPECT_EQ(x.Status == 0, y.Status == 0);
      if (x.Status == 0) {
        EXPECT_DOUBLE_EQ(x.Date, y.Date);
      }
    }
    ASSERT_EQ(ew.Volumes.size(), aw.Volumes.size());
    for (std::size_t j = 0; j < ew.Volumes.size(); ++j) {
      const CVolume& ev = *ew.Volumes[j];
      const CVolume& av = *aw.Volumes[j];
      SCOPED_TRACE("volume " + std::to_string(ev.VolumeID));
      EXPECT_EQ(ev.VolumeID, av.VolumeID);
      EXPECT_EQ(ev.Name, av.Name);
      EXPECT_EQ(ev.WaveID, av.WaveID);
      EXPECT_EQ(ev.InheritsFromVolumeID, av.InheritsFromVolumeID);
      // The two campaigns hold different objects, so ancestors are compared by ID, with -1 for
      // none.
      EXPECT_EQ(ev.Ancestor ? ev.Ancestor->VolumeID : -1, av.Ancestor ? av.Ancestor->VolumeID : -1);
      EXPECT_EQ(ev.Inheritors.size(), av.Inheritors.size());
      EXPECT_EQ(ev.SourceType, av.SourceType);
      EXPECT_EQ(ev.IsMatchingStrict, av.IsMatchingStrict);
      EXPECT_EQ(ev.QuestionMatchingMethods, av.QuestionMatchingMethods);
      EXPECT_EQ(ev.ResponseMatchingMethods, av.ResponseMatchingMethods);
      EXPECT_EQ(ev.IsMainVolume, av.IsMainVolume);
      EXPECT_EQ(ev.InterviewMergeMethod, av.InterviewMergeMethod);
      EXPECT_EQ(ev.MainVolumeLinkQuestionID, av.MainVolumeLinkQuestionID);
      EXPECT_EQ(ev.ThisVolumeLinkQuestionID, av.ThisVolumeLinkQuestionID);
      EXPECT_EQ(ev.Status, av.Status);
      EXPECT_FALSE(ev.MetaData.IsDifferent(av.MetaData)) << av.MetaData.SourceString;
      EXPECT_FALSE(ev.CaseData.IsDifferent(av.CaseData)) << av.CaseData.SourceString;
      EXPECT_EQ(ev.CaseSensitiveMatching, av.CaseSensitiveMatching);
      EXPECT_EQ(ev.MatchUsingAncestorValues, av.MatchUsingAncestorValues);
      EXPECT_EQ(ev.AddNoNewQuestions, av.AddNoNewQuestions);
      EXPECT_EQ(ev.ReconciliationSourceQuestionIDs, av.ReconciliationSourceQuestionIDs);
      ASSERT_EQ(ev.QuestionMatchings.size(), av.QuestionMatchings.size());
      // Looked up by ID because the order of matchings doesn't matter. With equal counts and
      // unique IDs, finding each expected one also rules out extra ones.
      for (const auto& m : ev.QuestionMatchings) {
        const CQuestionMatching* o = av.FindQuestionMatching(m->QuestionID);
        ASSERT_NE(o, nullptr) << m->QuestionID;
        EXPECT_EQ(m->SourceID, o->SourceID);
        EXPECT_EQ(m->StartVolumeID, o->StartVolumeID);
        EXPECT_EQ(m->EndVolumeID, o->EndVolumeID);
      }
      ASSERT_EQ(ev.ModalityMatchings.size(), av.ModalityMatchings.size());
      for (const auto& m : ev.ModalityMatchings) {
        const CModalityMatching* o = av.FindModalityMatching(m->ModalityID);
        ASSERT_NE(o, nullptr) << m->ModalityID;
        EXPECT_EQ(m->QuestionID, o->QuestionID);
        EXPECT_EQ(m->ModalitySourceID, o->ModalitySourceID);
        EXPECT_EQ(m->StartVolumeID, o->StartVolumeID);
        EXPECT_EQ(m->EndVolumeID, o->EndVolumeID);
      }
    }
  }
  ASSERT_EQ(e.Questions.size(), a.Questions.size());
  for (std::size_t i = 0; i < e.Questions.size(); ++i) {
    const CQuestion& eq = *e.Questions[i];
    const CQuestion& aq = *a.Questions[i];
    SCOPED_TRACE("question " + std::to_string(eq.QuestionID));
    EXPECT_EQ(eq.QuestionID, aq.QuestionID);
    EXPECT_EQ(eq.IsDeleted, aq.IsDeleted);
    EXPECT_EQ(eq.Order, aq.Order);
    EXPECT_EQ(eq.Shortcut, aq.Shortcut);
    EXPECT_EQ(eq.QuestionType, aq.QuestionType);
    EXPECT_EQ(eq.IsMultiple, aq.IsMultiple);
    EXPECT_EQ(eq.MaxResponseCount, aq.MaxResponseCount);
    EXPECT_DOUBLE_EQ(eq.MinValue, aq.MinValue);
    EXPECT_DOUBLE_EQ(eq.MaxValue, aq.MaxValue);
    EXPECT_EQ(eq.QuestionClassID, aq.QuestionClassID);
    EXPECT_EQ(eq.Versions, aq.Versions);
    EXPECT_EQ(eq.UserData, aq.UserData);
    EXPECT_EQ(eq.IsDevelopLevels, aq.IsDevelopLevels);
    EXPECT_EQ(eq.AppearanceVolumeID, aq.AppearanceVolumeID);
    EXPECT_EQ(eq.DeletionWaveID, aq.DeletionWaveID);
    EXPECT_EQ(eq.IsVisibleInAnalyse, aq.IsVisibleInAnalyse);
    ASSERT_EQ(eq.Captions.size(), aq.Captions.size());
    for (const auto& caption : eq.Captions) {
      const CQuestionCaption* o = aq.FindCaption(caption->LanguageID);
      ASSERT_NE(o, nullptr);
      EXPECT_EQ(caption->LongCaption, o->LongCaption);
      EXPECT_EQ(caption->ShortCaption, o->ShortCaption);
    }
    ASSERT_EQ(eq.Modalities.size(), aq.Modalities.size());
    for (std::size_t j = 0; j < eq.Modalities.size(); ++j) {
      const CModality& em = *eq.Modalities[j];
      const CModality& am = *aq.Modalities[j];
      EXPECT_EQ(em.ModalityID, am.ModalityID);
      EXPECT_EQ(em.QuestionID, am.QuestionID);
      EXPECT_EQ(em.ModalityOrder, am.ModalityOrder);
      EXPECT_DOUBLE_EQ(em.Value, am.Value);
      EXPECT_EQ(em.EntryCode, am.EntryCode);
      EXPECT_EQ(em.IsExclusive, am.IsExclusive);
      EXPECT_EQ(em.UserData, am.UserData);
      EXPECT_EQ(em.AppearanceVolumeID, am.AppearanceVolumeID);
      EXPECT_EQ(em.DeletionWaveID, am.DeletionWaveID);
      EXPECT_EQ(em.BaseType, am.BaseType);
      ASSERT_EQ(em.Captions.size(), am.Captions.size());
      for (const auto& caption : em.Captions) {
        const CModalityCaption* o = am.FindCaption(caption->LanguageID);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(caption->ShortCaption, o->ShortCaption);
      }
    }
  }
  // The responses were compared through their questions; this count also catches one that the
  // campaign holds but no question lists.
  EXPECT_EQ(e.Modalities.size(), a.Modalities.size());
  EXPECT_EQ(e.MaxModalityID, a.MaxModalityID);
  ASSERT_EQ(e.ModalityMergings.size(), a.ModalityMergings.size());
  for (std::size_t i = 0; i < e.ModalityMergings.size(); ++i) {
    EXPECT_EQ(e.ModalityMergings[i]->MasterModalityID, a.ModalityMergings[i]->MasterModalityID);
    EXPECT_EQ(e.ModalityMergings[i]->ChildModalityID, a.ModalityMergings[i]->ChildModalityID);
    EXPECT_EQ(e.ModalityMergings[i]->MergeVolumeID, a.ModalityMergings[i]->MergeVolumeID);
  }
}

// SaveAll follows CreateDatabase with no Open between them. The function returns void because
// gtest's ASSERT macros need it to.
void CreateCampaignFile(const std::string& path, const CCampaign& campaign) {
  tide::CDBAccessDAO dao;
  dao.SetDatabasePath(path);
  ASSERT_TRUE(dao.CreateDatabase()) << dao.GetLastErrorText();
  ASSERT_TRUE(dao.SaveAll(campaign)) << dao.GetLastErrorText();
}

std::unique_ptr<CCampaign> ReadCampaignFile(const std::string& path) {
  tide::CDBAccessDAO dao;
  dao.SetDatabasePath(path);
  auto campaign = std::make_unique<CCampaign>();
  // A failed Open skips the read. The campaign is returned even then, perhaps empty but never
  // null, so callers may dereference it; the failure itself is recorded by the EXPECT.
  bool ok = dao.Open() && dao.ReadAll(*campaign);
  EXPECT_TRUE(ok) << dao.GetLastErrorText();
  return campaign;
}

// Takes a table name, not a query.
long RowCount(const std::string& path, const std::string& table) {
  auto db = platform::jet::Database::Open(path, true);
  auto rs = db.OpenRecordset(table, platform::jet::dbOpenTable);
  return rs.RecordCount();
}

// Writes a line with the table's name and its fields, then a line for each row with "|" after each
// value. An empty table still gives its heading, so a changed column shows too. The SELECT has no
// ORDER BY, so two dumps are equal when the rows also come in the same order.
std::string DumpFile(const std::string& path) {
  auto db = platform::jet::Database::Open(path, true);
  std::string out;
  for (const std::string& table : db.TableNames()) {
    auto def = db.GetTableDef(table);
    out += "[" + table + "]";
    for (const auto& f : def.fields) out += " " + f.name;
    out += "\n";
    auto rs = db.OpenRecordset("SELECT * FROM [" + table + "]", platform::jet::dbOpenSnapshot);
    for (; !rs.IsEOF(); rs.MoveNext()) {
      for (int i = 0; i < rs.FieldCount(); ++i) out += rs.GetField(i).ToText(true) + "|";
      out += "\n";
    }
  }
  return out;
}

}  // namespace vadtest
