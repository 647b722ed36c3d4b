// Saving a campaign: every save runs in one transaction, checked before
// anything is written.
#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <utility>

#include "campaign/database/CampaignReading.h"
#include "campaign/database/CampaignRecordsets.h"
#include "campaign/database/CampaignSchema.h"
#include "campaign/database/DBAccessDAO.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "nuvcmn/StaticTools.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"

namespace tide {

using namespace nuvra_wave;
using nuvra_wave::CQuestion;
using platform::jet::Value;

namespace {

// Step names shared by CheckTexts and the saves, so a text that is too long is reported under the
// same operation as a failure while writing that table.
const char* kSaveCampaign = "CDBAccessDAO::SaveCampaign";
const char* kSaveLanguages = "CDBAccessDAO::SaveLanguages";
const char* kSaveQuestionClasses = "CDBAccessDAO::SaveQuestionClasses";
const char* kSaveWaves = "CDBAccessDAO::SaveWaves";
const char* kSaveQuestions = "CDBAccessDAO::SaveQuestions";
const char* kSaveModalities = "CDBAccessDAO::SaveModalities";
const char* kSaveModalityMergings = "CDBAccessDAO::SaveModalityMergings";
const char* kSaveVersions = "CDBAccessDAO::SaveVersions";

// Finds the row of the key on "PrimaryKey": edits it, or adds a new one.
void EditOrAdd(CDaoTableRecordset& rs, const std::vector<Value>& key) {
  // The recordset must already be on the index "PrimaryKey", with the key values in that index's
  // order. Nothing is stored yet: the caller fills the fields and calls Update. The key fields
  // have to be filled too, as a new row does not get them from the key passed here.
  if (rs.Seek("=", key))
    rs.Edit();
  else
    rs.AddNew();
}

// A volume reference that names no volume (-1) is stored as Null: the
// relations to Volumes refuse any other value that names no row.
void StoreVolumeReferences(CDaoTableRecordset& rs, bool write, std::int32_t appearanceVolumeID) {
  // The columns Update is to leave alone. This function ends the Edit or AddNew its caller began,
  // so the caller makes no Update of its own.
  std::vector<std::string> skipped;
  if (!write) {
    // Both columns keep what the file holds, although the caller has filled the members.
    skipped = {"AppearanceVolumeID", "DeletionWaveID"};
  } else if (appearanceVolumeID == -1) {
    // The Null is set on the raw field, and the column is then skipped, since Update would
    // otherwise write the member's -1 over it. DeletionWaveID is still written in this case.
    rs.Raw().SetField("AppearanceVolumeID", Value::Null());
    skipped = {"AppearanceVolumeID"};
  }
  rs.Update(skipped);
}

// The texts a save writes, checked against their columns before writing.
class CTextCheck {
 public:
  // Holds a reference to the caller's error text and writes a refusal straight into it, so that
  // string must outlive the check.
  explicit CTextCheck(std::string& error) : m_error(error) {}

  bool operator()(const char* operation, const std::string& owner, const char* table, const char* column,
                  const std::string& text) {
    // Looked up once a column: the names are the literals of the checks below.
    auto [at, fresh] = m_sizes.try_emplace({table, column}, 0);
    // The engine's schema is asked only when the pair is new to the map; later texts of the same
    // column reuse the size.
    if (fresh) at->second = CampaignColumnSize(table, column);
    const int size = at->second;
    // A size of 0 means there is no limit to check, and a text of any length passes.
    if (size == 0) return true;
    std::size_t length = CStaticTools::CharCount(text);
    // The limit itself is allowed: in a column of 50 characters a text of 50 passes and one of 51
    // is refused. The count is in characters, as the message says.
    if (length <= static_cast<std::size_t>(size)) return true;
    std::string message = owner;
    message.append(": the text of ").append(table).append(".").append(column).append(" has ");
    message.append(std::to_string(length)).append(" characters, more than the ").append(std::to_string(size));
    message.append(" the column holds");
    m_error = ErrorText(operation, message);
    return false;
  }

 private:
  std::string& m_error;
  // The keys are compared by address, not by spelling. Pass only string literals: a buffer reused
  // for another name would find the size of the old one. The same name at two addresses merely
  // costs a second lookup.
  std::map<std::pair<const char*, const char*>, int> m_sizes;
};

// Question 12 with the shortcut Q5 gives "question 12 (Q5)", so the user can find the question by
// either.
std::string QuestionName(const CQuestion& q) {
  return "question " + std::to_string(q.QuestionID) + " (" + q.Shortcut + ")";
}

}  // namespace

// The argument is a sum of the kCheck bits: 63 is 1+2+4+8+16+32, all but the waves, and 127 adds
// their 64. The check stops at the first text that is too long and names its owner in the error
// text. It writes nothing to the file and needs no transaction.
bool CDBAccessDAO::CheckTexts(const CCampaign& campaign, unsigned tables) {
  CTextCheck check(m_lastError);
  if ((tables & kCheckCampaign) &&
      (!check(kSaveCampaign, "the campaign", "Campaigns", "Name", campaign.Name) ||
       !check(kSaveCampaign, "the campaign", "Campaigns", "VersionNumber", campaign.VersionNumber)))
    return false;
  for (const auto& language : campaign.Languages)
    if ((tables & kCheckLanguages) && language && !check(kSaveLanguages, "language " + std::to_string(language->LanguageID), "Languages",
                           "LanguageName", language->LanguageName))
      return false;
  for (const auto& c : campaign.QuestionClasses)
    if ((tables & kCheckClasses) && c && !check(kSaveQuestionClasses, "question class " + std::to_string(c->QuestionClassID),
                    "QuestionClasses", "Caption", c->Caption))
      return false;
  for (const auto& v : campaign.Versions)
    if ((tables & kCheckVersions) && v && (!check(kSaveVersions, "version " + std::to_string(v->VersionID), "Versions", "LongCaption",
                     v->LongCaption) ||
              !check(kSaveVersions, "version " + std::to_string(v->VersionID), "Versions", "ShortCaption",
                     v->ShortCaption)))
      return false;
  // The name is built only for questions that are really checked, so a save of another table does
  // not pay for it.
  for (const auto& q : campaign.Questions) {
    if (!q || !(tables & kCheckQuestions)) continue;
    std::string name = QuestionName(*q);
    if (!check(kSaveQuestions, name, "Questions", "Shortcut", q->Shortcut) ||
        !check(kSaveQuestions, name, "Questions", "UserData", q->UserData))
      return false;
    // A caption has no name of its own, so the message names the question and the language.
    for (const auto& caption : q->Captions)
      if (!check(kSaveQuestions, name + ", language " + std::to_string(caption->LanguageID), "QuestionCaptions",
                 "ShortCaption", caption->ShortCaption))
        return false;
  }
  for (const auto& m : campaign.Modalities) {
    if (!m || !(tables & kCheckModalities)) continue;
    std::string name = "response " + std::to_string(m->ModalityID) + " of question " + std::to_string(m->QuestionID);
    if (!check(kSaveModalities, name, "Modalities", "EntryCode", m->EntryCode) ||
        !check(kSaveModalities, name, "Modalities", "UserData", m->UserData))
      return false;
  }
  // Only the waves with their volumes and matchings are left, so a save that does not write them
  // is done here.
  if (!(tables & kCheckWaves)) return true;
  for (const auto& wave : campaign.Waves) {
    if (!check(kSaveWaves, "wave " + std::to_string(wave->WaveID), "Waves", "Name", wave->Name)) return false;
    for (const auto& volume : wave->Volumes) {
      std::string name = "volume " + std::to_string(volume->VolumeID);
      // The lists of matching methods are checked in the text form SaveWavesRows stores, because
      // the column limits that text and not the number of entries.
      if (!check(kSaveWaves, name, "Volumes", "Name", volume->Name) ||
          !check(kSaveWaves, name, "Volumes", "ThisVolumeLinkQuestionID", volume->ThisVolumeLinkQuestionID) ||
          !check(kSaveWaves, name, "Volumes", "QuestionMatchingMethods",
                 GetIdListText(volume->QuestionMatchingMethods)) ||
          !check(kSaveWaves, name, "Volumes", "ResponseMatchingMethods",
                 GetIdListText(volume->ResponseMatchingMethods)))
        return false;
      for (const auto& m : volume->QuestionMatchings)
        if (!check(kSaveWaves, name + ", matching of question " + std::to_string(m->QuestionID),
                   "QuestionMatchings", "SourceID", m->SourceID))
          return false;
      for (const auto& m : volume->ModalityMatchings)
        if (!check(kSaveWaves, name + ", matching of response " + std::to_string(m->ModalityID),
                   "ModalityMatchings", "ModalitySourceID", m->ModalitySourceID))
          return false;
    }
  }
  return true;
}

// ---- Composite saves ----

bool CDBAccessDAO::SaveAll(const CCampaign& campaign) {
  // Everything is checked here before the first write, though each save below checks its own part
  // again for callers that use it alone. Without this, a text too long in the last table would be
  // found only after the others had been written and had to be rolled back.
  if (!CheckTexts(campaign, kCheckAll)) return false;
  return RunStep("CDBAccessDAO::SaveAll", [&] {
    // The order matters: question classes and volumes are written before the questions that refer
    // to them, questions before their responses, and mergings after the responses and volumes they
    // name. The chain stops at the first failure, and RunStep then undoes the tables already
    // written.
    return SaveCampaign(campaign) && SaveLanguages(campaign) && SaveQuestionClasses(campaign) &&
           SaveWaves(campaign) && SaveQuestions(campaign, true) && SaveModalities(campaign, true) &&
           SaveModalityMergings(campaign) && SaveVersions(campaign);
  });
}

bool CDBAccessDAO::SaveQuestionsOnly(const CCampaign& campaign) {
  if (!CheckTexts(campaign, kCheckQuestionnaire)) return false;
  return RunStep("CDBAccessDAO::SaveQuestionsOnly", [&] {
    // Calls the row functions directly, because SaveQuestions and SaveModalities would also remove
    // the rows the campaign does not hold. The first false leaves the volume references as stored,
    // the second keeps those rows. The inner RunStep gives them the same step names as the full
    // save.
    return SaveCampaign(campaign) && SaveLanguages(campaign) && SaveQuestionClasses(campaign) &&
           RunStep(kSaveQuestions, [&] { return SaveQuestionsRows(campaign, false, false); }) &&
           RunStep(kSaveModalities, [&] { return SaveModalitiesRows(campaign, false, false); }) &&
           SaveVersions(campaign);
  });
}

namespace {

// Visits every row in table order and deletes those `removed` names.
template <class RS, class Pred>
void DeleteRows(RS& rs, Pred removed) {
  // Starts at the current row and does not go back to the first, so hand over a recordset that has
  // just been opened. It ends past the last row; callers that go on using the recordset set an
  // index and seek.
  for (; !rs.IsEOF(); rs.MoveNext())
    if (removed(rs)) rs.Delete();
}

}  // namespace

// ---- One table each ----

bool CDBAccessDAO::SaveCampaign(const CCampaign& campaign) {
  if (!CheckTexts(campaign, kCheckCampaign)) return false;
  return RunStep(kSaveCampaign, [&] {
    CCampaignsRS rs;
    rs.Open(*m_database);
    // The table is used as a single row: the first one is edited, and one is added only when the
    // table is empty. ReadCampaign likewise takes the first row.
    if (rs.IsEOF())
      rs.AddNew();
    else
      rs.Edit();
    rs.m_Name = campaign.Name;
    rs.m_Description = campaign.Description;
    rs.m_VersionNumber = campaign.VersionNumber;
    rs.Update();
    return true;
  });
}

bool CDBAccessDAO::SaveLanguages(const CCampaign& campaign) {
  if (!CheckTexts(campaign, kCheckLanguages)) return false;
  return RunStep(kSaveLanguages, [&] {
    CLanguagesRS rs;
    rs.Open(*m_database);
    // A language taken out of the campaign keeps its row, but not as the
    // default: the file would read back in it.
    for (; !rs.IsEOF(); rs.MoveNext()) {
      // Rows of languages still in the campaign are left to the loop below. Say the file holds
      // language 1 as default and the campaign now has only language 2: row 1 loses its flag here
      // and row 2 gets it below. Otherwise ReadLanguages would meet two defaults and keep the last
      // one.
      if (!rs.m_IsDefault || campaign.FindLanguage(rs.m_LanguageID)) continue;
      rs.Edit();
      rs.m_IsDefault = false;
      rs.Update();
    }
    // Seek needs an index, while the walk above went in table order, so the index is set only now.
    rs.SetCurrentIndex("PrimaryKey");
    for (const auto& language : campaign.Languages) {
      if (!language) continue;
      EditOrAdd(rs, {Value::Long(language->LanguageID)});
      rs.m_LanguageID = language->LanguageID;
      rs.m_IsDefault = language->IsDefault;
      rs.m_LanguageName = language->LanguageName;
      rs.Update();
    }
    return true;
  });
}

bool CDBAccessDAO::SaveQuestionClasses(const CCampaign& campaign) {
  if (!CheckTexts(campaign, kCheckClasses)) return false;
  return RunStep(kSaveQuestionClasses, [&] {
    CQuestionClassesRS rs;
    rs.Open(*m_database);
    rs.SetCurrentIndex("PrimaryKey");
    // Adds and updates only: the row of a class that the campaign no longer has stays in the file.
    for (const auto& c : campaign.QuestionClasses) {
      if (!c) continue;
      EditOrAdd(rs, {Value::Long(c->QuestionClassID)});
      rs.m_QuestionClassID = c->QuestionClassID;
      rs.m_Caption = c->Caption;
      rs.Update();
    }
    return true;
  });
}

bool CDBAccessDAO::SaveVersions(const CCampaign& campaign) {
  if (!CheckTexts(campaign, kCheckVersions)) return false;
  return RunStep(kSaveVersions, [&] {
    CVersionsRS rs;
    rs.Open(*m_database);
    rs.SetCurrentIndex("PrimaryKey");
    // Adds and updates only, as for the question classes.
    for (const auto& v : campaign.Versions) {
      if (!v) continue;
      EditOrAdd(rs, {Value::Long(v->VersionID)});
      rs.m_VersionID = v->VersionID;
      rs.m_LongCaption = v->LongCaption;
      rs.m_ShortCaption = v->ShortCaption;
      rs.Update();
    }
    return true;
  });
}

bool CDBAccessDAO::SaveModalityMergings(const CCampaign& campaign) {
  // No text check comes first, because a merging consists of identifiers alone.
  return RunStep(kSaveModalityMergings, [&] {
    CModalityMergingsRS rs;
    rs.Open(*m_database);
    // Mergings the campaign no longer holds (an unreconciled or removed
    // volume, an undone merge) leave the file first.
    std::set<std::pair<std::int32_t, std::int32_t>> held;
    // A merging is known by the ordered pair of master and child, which is also its key in the
    // file: (5, 7) and (7, 5) are two mergings. The volume is not part of it, so a changed volume
    // updates the row instead of replacing it.
    for (const auto& m : campaign.ModalityMergings)
      if (m) held.emplace(m->MasterModalityID, m->ChildModalityID);
    DeleteRows(rs, [&](CModalityMergingsRS& r) {
      return held.count({r.m_MasterModalityID, r.m_ChildModalityID}) == 0;
    });
    rs.SetCurrentIndex("PrimaryKey");
    for (const auto& m : campaign.ModalityMergings) {
      if (!m) continue;
      EditOrAdd(rs, {Value::Long(m->MasterModalityID), Value::Long(m->ChildModalityID)});
      rs.m_MasterModalityID = m->MasterModalityID;
      rs.m_ChildModalityID = m->ChildModalityID;
      rs.m_MergeVolumeID = m->MergeVolumeID;
      rs.Update();
    }
    return true;
  });
}

bool CDBAccessDAO::SaveQuestions(const CCampaign& campaign, bool writeVolumeReferences) {
  if (!CheckTexts(campaign, kCheckQuestions)) return false;
  // The last argument also removes the questions the campaign no longer holds, which
  // SaveQuestionsOnly avoids.
  return RunStep(kSaveQuestions, [&] { return SaveQuestionsRows(campaign, writeVolumeReferences, true); });
}

// Writes the questions with their captions and needs a transaction around it, which both callers
// provide through RunStep. The campaign's version number has to be that of the open file, since
// the recordset is built for it.
bool CDBAccessDAO::SaveQuestionsRows(const CCampaign& campaign, bool writeVolumeReferences, bool removeRows) {
  // A removal that fails fails the save: a row left behind would come back.
  if (removeRows && !DeleteRemovedQuestions(campaign)) return false;
  CQuestionsRS rs(campaign.VersionNumber);
  rs.Open(*m_database);
  rs.SetCurrentIndex("PrimaryKey");
  CQuestionCaptionsRS captions;
  captions.Open(*m_database);
  // A caption a question of the campaign no longer has (a language taken
  // out, an undone caption) leaves the file.
  DeleteRows(captions, [&](CQuestionCaptionsRS& r) {
    // A caption whose question the campaign does not hold is kept. SaveQuestionsOnly depends on
    // this: deleted questions skipped on reading keep their rows, and so must keep their captions.
    // This clean-up runs whatever removeRows says, so a language taken out of a question loses its
    // caption in both kinds of save.
    const CQuestion* q = campaign.FindQuestion(r.m_QuestionID);
    return q && std::none_of(q->Captions.begin(), q->Captions.end(),
                             [&](const auto& c) { return c && c->LanguageID == r.m_LanguageID; });
  });
  // The walk above has ended past the last row; the captions below are found by key.
  captions.SetCurrentIndex("PrimaryKey");
  for (const auto& question : campaign.Questions) {
    if (!question) continue;
    const CQuestion& q = *question;
    EditOrAdd(rs, {Value::Long(q.QuestionID)});
    rs.m_QuestionID = q.QuestionID;
    rs.m_IsDeleted = q.IsDeleted;
    rs.m_Order = q.Order;
    rs.m_Shortcut = q.Shortcut;
    rs.m_Indent = q.Indent;
    rs.m_ElementType = q.ElementType;
    rs.m_QuestionType = q.QuestionType;
    rs.m_IsDontKnow = q.IsDontKnow;
    rs.m_IsSemiOpen = q.IsSemiOpen;
    rs.m_IsScale = q.IsScale;
    rs.m_IsMultiple = q.IsMultiple;
    rs.m_IsRanked = q.IsRanked;
    rs.m_MaxResponseCount = q.MaxResponseCount;
    rs.m_Decimals = q.Decimals;
    rs.m_MinValue = q.MinValue;
    rs.m_MaxValue = q.MaxValue;
    rs.m_IsLevelLink = q.IsLevelLink;
    rs.m_LinkQuestionID = q.LinkQuestionID;
    rs.m_IsProbabilityQuestion = q.IsProbabilityQuestion;
    rs.m_DateType = q.DateType;
    rs.m_QuestionClassID = q.QuestionClassID;
    rs.m_Versions = q.Versions;
    rs.m_UserData = q.UserData;
    rs.m_IsDevelopLevels = q.IsDevelopLevels;
    rs.m_IsVisibleInAnalyse = q.IsVisibleInAnalyse;
    // Both members are filled in every case; StoreVolumeReferences decides whether they reach the
    // file.
    rs.m_AppearanceVolumeID = q.AppearanceVolumeID;
    rs.m_DeletionWaveID = q.DeletionWaveID;
    StoreVolumeReferences(rs, writeVolumeReferences, q.AppearanceVolumeID);
    // Captions follow their question's row, so that a new question is stored before anything
    // refers to it.
    for (const auto& caption : q.Captions) {
      // One row for each question and language: question 12 with captions in languages 1 and 2
      // uses the keys (12, 1) and (12, 2).
      EditOrAdd(captions, {Value::Long(q.QuestionID), Value::Long(caption->LanguageID)});
      captions.m_QuestionID = q.QuestionID;
      captions.m_LanguageID = caption->LanguageID;
      captions.m_LongCaption = caption->LongCaption;
      captions.m_ShortCaption = caption->ShortCaption;
      captions.Update();
    }
  }
  return true;
}

bool CDBAccessDAO::SaveModalities(const CCampaign& campaign, bool writeVolumeReferences) {
  if (!CheckTexts(campaign, kCheckModalities)) return false;
  // Removes the responses the campaign no longer holds as well, unlike SaveQuestionsOnly.
  return RunStep(kSaveModalities, [&] { return SaveModalitiesRows(campaign, writeVolumeReferences, true); });
}

// Works like SaveQuestionsRows, on responses: removals first, then captions that were dropped,
// then each response followed by its captions. It too needs the caller's transaction.
bool CDBAccessDAO::SaveModalitiesRows(const CCampaign& campaign, bool writeVolumeReferences, bool removeRows) {
  if (removeRows && !DeleteRemovedModalities(campaign)) return false;
  CModalitiesRS rs(campaign.VersionNumber);
  rs.Open(*m_database);
  rs.SetCurrentIndex("PrimaryKey");
  CModalityCaptionsRS captions;
  captions.Open(*m_database);
  DeleteRows(captions, [&](CModalityCaptionsRS& r) {
    // As for questions, captions of a response unknown to the campaign stay; only a language
    // missing from a response it does hold is removed.
    const CModality* m = campaign.FindModality(r.m_ModalityID);
    return m && std::none_of(m->Captions.begin(), m->Captions.end(),
                             [&](const auto& c) { return c && c->LanguageID == r.m_LanguageID; });
  });
  captions.SetCurrentIndex("PrimaryKey");
  for (const auto& modality : campaign.Modalities) {
    if (!modality) continue;
    const CModality& m = *modality;
    EditOrAdd(rs, {Value::Long(m.ModalityID)});
    rs.m_ModalityID = m.ModalityID;
    rs.m_QuestionID = m.QuestionID;
    rs.m_IsDeleted = m.IsDeleted;
    rs.m_ModalityOrder = m.ModalityOrder;
    rs.m_Value = m.Value;
    rs.m_EntryCode = m.EntryCode;
    rs.m_IsExclusive = m.IsExclusive;
    rs.m_RotationBehaviour = m.RotationBehaviour;
    rs.m_Versions = m.Versions;
    rs.m_UserData = m.UserData;
    rs.m_BaseType = m.BaseType;
    // Passed on to StoreVolumeReferences, which writes the two references, skips them or stores
    // Null for -1.
    rs.m_AppearanceVolumeID = m.AppearanceVolumeID;
    rs.m_DeletionWaveID = m.DeletionWaveID;
    StoreVolumeReferences(rs, writeVolumeReferences, m.AppearanceVolumeID);
    for (const auto& caption : m.Captions) {
      EditOrAdd(captions, {Value::Long(m.ModalityID), Value::Long(caption->LanguageID)});
      captions.m_ModalityID = m.ModalityID;
      captions.m_QuestionID = caption->QuestionID;
      captions.m_LanguageID = caption->LanguageID;
      captions.m_ShortCaption = caption->ShortCaption;
      captions.Update();
    }
  }
  return true;
}

bool CDBAccessDAO::SaveWaves(const CCampaign& campaign) {
  if (!CheckTexts(campaign, kCheckWaves)) return false;
  return RunStep(kSaveWaves, [&] { return SaveWavesRows(campaign); });
}

// Writes waves, volumes and both kinds of matching. Three recordsets stay open across the loops
// while the removal steps open their own on the same tables. Any false return makes the caller's
// RunStep roll the whole step back.
bool CDBAccessDAO::SaveWavesRows(const CCampaign& campaign) {
  // Removed waves leave first, which also frees their WaveOrder values for the waves that stay.
  if (!DeleteRemovedWaves(campaign) || !DeleteRemovedVolumes(campaign)) return false;
  CWavesRS waves;
  waves.Open(*m_database);
  waves.SetCurrentIndex("PrimaryKey");
  CVolumesRS volumes(campaign.VersionNumber);
  volumes.Open(*m_database);
  volumes.SetCurrentIndex("PrimaryKey");
  CQuestionMatchingsRS questionMatchings;
  questionMatchings.Open(*m_database);
  questionMatchings.SetCurrentIndex("PrimaryKey");
  // Done once for the whole campaign, so rows of volumes that are gone leave too. Question
  // matchings are instead cleared volume by volume in the loop below.
  if (!DeleteRemovedModalityMatchings(campaign)) return false;
  CModalityMatchingsRS modalityMatchings;
  modalityMatchings.Open(*m_database);
  modalityMatchings.SetCurrentIndex("PrimaryKey");

  // WaveOrder is unique: waves that moved would collide with the stored
  // order of another wave, so the stored orders are first set apart.
  for (std::size_t i = 0; i < campaign.Waves.size(); ++i) {
    // Waves not yet in the file have no stored order to move, and waves whose order is unchanged
    // can keep theirs.
    if (!waves.Seek("=", {Value::Long(campaign.Waves[i]->WaveID)})) continue;
    if (waves.m_WaveOrder == campaign.Waves[i]->WaveOrder) continue;
    waves.Edit();
    // Each moved wave gets a different value from the bottom of the range, which no real order may
    // use. Swapping orders 1 and 2 first stores INT_MIN and INT_MIN + 1, and the loop below then
    // writes 2 and 1 without meeting a duplicate.
    waves.m_WaveOrder = INT_MIN + static_cast<std::int32_t>(i);
    waves.Update();
  }

  // Waves are written from last to first. As the moved orders have been set apart, the direction
  // cannot cause a clash, provided the campaign's own orders are distinct.
  for (auto w = campaign.Waves.rbegin(); w != campaign.Waves.rend(); ++w) {
    const CWave& wave = **w;
    EditOrAdd(waves, {Value::Long(wave.WaveID)});
    waves.m_WaveID = wave.WaveID;
    waves.m_WaveOrder = wave.WaveOrder;
    waves.m_Name = wave.Name;
    waves.m_Description = wave.Description;
    // An unset date is stored as Null, also over a date stored before.
    waves.m_WaveStart = wave.WaveStart;
    waves.m_WaveEnd = wave.WaveEnd;
    waves.m_WaveMidpoint = wave.WaveMidpoint;
    waves.Update();

    for (const auto& v : wave.Volumes) {
      const CVolume& volume = *v;
      EditOrAdd(volumes, {Value::Long(volume.VolumeID)});
      volumes.m_VolumeID = volume.VolumeID;
      volumes.m_Name = volume.Name;
      volumes.m_WaveID = volume.WaveID;
      volumes.m_InheritsFromVolumeID = volume.InheritsFromVolumeID;
      volumes.m_SourceType = volume.SourceType;
      volumes.m_IsMatchingStrict = volume.IsMatchingStrict;
      // The same text form that CheckTexts measured; change both together.
      volumes.m_QuestionMatchingMethods = GetIdListText(volume.QuestionMatchingMethods);
      volumes.m_ResponseMatchingMethods = GetIdListText(volume.ResponseMatchingMethods);
      volumes.m_MetaData = GetSourceInfoText(volume.MetaData, nullptr);
      volumes.m_CaseData = GetSourceInfoText(volume.CaseData, &campaign);
      volumes.m_IsMainVolume = volume.IsMainVolume;
      volumes.m_InterviewMergeMethod = volume.InterviewMergeMethod;
      volumes.m_MainVolumeLinkQuestionID = volume.MainVolumeLinkQuestionID;
      volumes.m_ThisVolumeLinkQuestionID = volume.ThisVolumeLinkQuestionID;
      volumes.m_Status = volume.Status;
      volumes.m_CaseSensitiveMatching = volume.CaseSensitiveMatching;
      volumes.m_MatchUsingAncestorValues = volume.MatchUsingAncestorValues;
      volumes.m_AddNoNewQuestions = volume.AddNoNewQuestions;
      // Copied because WriteTokensLong takes a vector of long; the identifiers are stored as one
      // text with ';' between them.
      std::vector<long> ids(volume.ReconciliationSourceQuestionIDs.begin(),
                            volume.ReconciliationSourceQuestionIDs.end());
      volumes.m_ReconciliationSourceQuestionIDs = CStaticTools::WriteTokensLong(ids, ';');
      volumes.Update();

      // Comes after the volume's row and before its matchings are written, so that only matchings
      // the volume still holds remain to be updated.
      if (!DeleteRemovedQuestionMatchings(volume)) return false;
      for (const auto& m : volume.QuestionMatchings) {
        // Sought directly and not through EditOrAdd, because the result also decides whether there
        // is a row to delete.
        bool found = questionMatchings.Seek("=", {Value::Long(m->QuestionID), Value::Long(m->VolumeID)});
        // A matching with EndVolumeID -1 has no row in the file: a stored one is deleted, and
        // without one there is nothing to do. The removal step above does not catch it, since the
        // volume still holds the matching.
        if (m->EndVolumeID == -1) {
          if (found) questionMatchings.Delete();
          continue;
        }
        if (found)
          questionMatchings.Edit();
        else
          questionMatchings.AddNew();
        questionMatchings.m_QuestionID = m->QuestionID;
        questionMatchings.m_VolumeID = m->VolumeID;
        questionMatchings.m_SourceID = m->SourceID;
        questionMatchings.m_StartVolumeID = m->StartVolumeID;
        questionMatchings.m_EndVolumeID = m->EndVolumeID;
        questionMatchings.Update();
      }
      for (const auto& m : volume.ModalityMatchings) {
        // The key has three parts here, with the question between response and volume; the values
        // must come in this order.
        bool found = modalityMatchings.Seek(
            "=", {Value::Long(m->ModalityID), Value::Long(m->QuestionID), Value::Long(m->VolumeID)});
        // The same rule as for question matchings: -1 means no row.
        if (m->EndVolumeID == -1) {
          if (found) modalityMatchings.Delete();
          continue;
        }
        if (found)
          modalityMatchings.Edit();
        else
          modalityMatchings.AddNew();
        modalityMatchings.m_ModalityID = m->ModalityID;
        modalityMatchings.m_QuestionID = m->QuestionID;
        modalityMatchings.m_VolumeID = m->VolumeID;
        modalityMatchings.m_ModalitySourceID = m->ModalitySourceID;
        modalityMatchings.m_StartVolumeID = m->StartVolumeID;
        modalityMatchings.m_EndVolumeID = m->EndVolumeID;
        modalityMatchings.Update();
      }
    }
  }
  return true;
}

// ---- Removing rows ----

namespace {

// The index gives an identifier's position in the list, and the entry counts only if the position
// lies in the list and the slot is not empty. If identifier 9 points to position 4 in a list of
// three, or to an emptied slot, it is not held and its row can go. Finding the identifier in the
// index alone would keep such rows.
template <class T, class Index>
bool Holds(const std::vector<std::unique_ptr<T>>& list, const Index& index, std::int32_t id) {
  auto it = index.find(id);
  return it != index.end() && it->second >= 0 && it->second < static_cast<int>(list.size()) &&
         list[it->second] != nullptr;
}

}  // namespace

bool CDBAccessDAO::DeleteRemovedWaves(const CCampaign& campaign) {
  return RunStep("CDBAccessDAO::DeleteRemovedWaves", [&] {
    CWavesRS rs;
    rs.Open(*m_database);
    // Compares each stored row with the campaign, so a campaign without waves empties the table.
    // Call it only with a campaign that has been read completely.
    DeleteRows(rs, [&](CWavesRS& r) { return campaign.FindWave(r.m_WaveID) == nullptr; });
    return true;
  });
}

bool CDBAccessDAO::DeleteRemovedVolumes(const CCampaign& campaign) {
  return RunStep("CDBAccessDAO::DeleteRemovedVolumes", [&] {
    CVolumesRS rs(campaign.VersionNumber);
    rs.Open(*m_database);
    // A volume is looked up in the whole campaign, so one that moved to another wave keeps its
    // row.
    DeleteRows(rs, [&](CVolumesRS& r) { return campaign.FindVolume(r.m_VolumeID) == nullptr; });
    return true;
  });
}

bool CDBAccessDAO::DeleteRemovedQuestions(const CCampaign& campaign) {
  return RunStep("CDBAccessDAO::DeleteRemovedQuestions", [&] {
    CQuestionsRS rs(campaign.VersionNumber);
    rs.Open(*m_database);
    // Also removes rows flagged as deleted that were skipped on reading, because the campaign does
    // not hold them. This is why SaveQuestionsOnly does not run this step.
    DeleteRows(rs, [&](CQuestionsRS& r) { return !Holds(campaign.Questions, campaign.QuestionIndex, r.m_QuestionID); });
    return true;
  });
}

bool CDBAccessDAO::DeleteRemovedModalities(const CCampaign& campaign) {
  return RunStep("CDBAccessDAO::DeleteRemovedModalities", [&] {
    CModalitiesRS rs(campaign.VersionNumber);
    rs.Open(*m_database);
    DeleteRows(rs,
               [&](CModalitiesRS& r) { return !Holds(campaign.Modalities, campaign.ModalityIndex, r.m_ModalityID); });
    return true;
  });
}

namespace {

// The row belongs to the volume that holds it (VolumeID), whatever the
// start of its span.
bool ModalityMatchingRemoved(const CVolume* volume, const SModalityMatchingsRow& row) {
  // Without a volume in the campaign the row has no holder left.
  if (!volume) return true;
  // The lookup goes by response alone, but the question is part of the row's key and must agree
  // too. If the row says response 4 of question 2 and the volume now matches response 4 under
  // question 3, the old row goes and SaveWavesRows adds a new one.
  const CModalityMatching* m = volume->FindModalityMatching(row.m_ModalityID);
  return !m || m->QuestionID != row.m_QuestionID;
}

}  // namespace

bool CDBAccessDAO::DeleteRemovedModalityMatchings(const CCampaign& campaign) {
  return RunStep("CDBAccessDAO::DeleteRemovedModalityMatchings", [&] {
    CModalityMatchingsRS rs;
    rs.Open(*m_database);
    // One walk serves all volumes, each row being tested against the volume it names.
    DeleteRows(rs, [&](CModalityMatchingsRS& r) {
      return ModalityMatchingRemoved(campaign.FindVolume(r.m_VolumeID), r);
    });
    return true;
  });
}

bool CDBAccessDAO::DeleteRemovedModalityMatchings(const CVolume& volume) {
  return RunStep("CDBAccessDAO::DeleteRemovedModalityMatchings", [&] {
    CModalityMatchingsRS rs;
    rs.Open(*m_database);
    // Limited to the rows of this volume; those of other volumes stay, even if the campaign has
    // dropped them.
    DeleteRows(rs, [&](CModalityMatchingsRS& r) {
      return r.m_VolumeID == volume.VolumeID && ModalityMatchingRemoved(&volume, r);
    });
    return true;
  });
}

bool CDBAccessDAO::DeleteRemovedQuestionMatchings(const CVolume& volume) {
  // SaveWavesRows calls this for each volume, and each call walks the whole table, so the work
  // grows with volumes times rows.
  return RunStep("CDBAccessDAO::DeleteRemovedQuestionMatchings", [&] {
    CQuestionMatchingsRS rs;
    rs.Open(*m_database);
    // The row's key is its holding VolumeID (StartVolumeID may name an
    // earlier volume): a matching the holder dropped goes whatever its start.
    DeleteRows(rs, [&](CQuestionMatchingsRS& r) {
      return r.m_VolumeID == volume.VolumeID && volume.FindQuestionMatching(r.m_QuestionID) == nullptr;
    });
    return true;
  });
}

// ---- Deleted flags ----

namespace {

// Sets the flag on rows found by their identifier and leaves the rows in place. The first key
// field of the recordset's "PrimaryKey" must be that identifier.
template <class RS>
void FlagDeleted(RS& rs, const std::vector<std::int32_t>& ids) {
  rs.SetCurrentIndex("PrimaryKey");
  for (std::int32_t id : ids) {
    // An identifier with no row in the file is passed over; the rest are still flagged and the
    // step succeeds.
    if (!rs.Seek("=", {Value::Long(id)})) continue;
    // Edited through the raw recordset so that only IsDeleted is written; the other columns keep
    // their stored values.
    rs.Raw().Edit();
    rs.Raw().SetField("IsDeleted", Value::Bool(true));
    rs.Raw().Update();
  }
}

}  // namespace

// Flags the rows, where DeleteRemovedQuestions removes them. The campaign supplies only the
// version number the recordset is built for; its own questions are not changed, so the caller has
// to flag those itself if the model is to agree with the file.
bool CDBAccessDAO::DeleteQuestions(const CCampaign& campaign, const std::vector<std::int32_t>& ids) {
  return RunStep("CDBAccessDAO::DeleteQuestions", [&] {
    CQuestionsRS rs(campaign.VersionNumber);
    rs.Open(*m_database);
    FlagDeleted(rs, ids);
    return true;
  });
}

// The same for responses. Their captions and matchings are not touched.
bool CDBAccessDAO::DeleteModalities(const CCampaign& campaign, const std::vector<std::int32_t>& ids) {
  return RunStep("CDBAccessDAO::DeleteModalities", [&] {
    CModalitiesRS rs(campaign.VersionNumber);
    rs.Open(*m_database);
    FlagDeleted(rs, ids);
    return true;
  });
}

}  // namespace tide
