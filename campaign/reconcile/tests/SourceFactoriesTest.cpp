// The factories and caption copiers that make campaign items from a source,
// and a volume's source taken into a campaign by a command that records
// everything in the volume's change record, run through the history.
#include <gtest/gtest.h>

#include <filesystem>

#include "campaign/commands/CommandHistory.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignRecords.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/ReconciliationRecord.h"
#include "campaign/reconcile/SourceImport.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/CoffeeSurvey.h"

namespace {

using nuvra_wave::kOpenEnd;

// Finds the wave or makes it, so several volumes can share one. The reference is taken before the
// move and stays valid, because only the ownership passes to the wave. A volume that names itself
// as ancestor is a root. Ancestors are given by identifier here, and a test that needs them linked
// calls LinkAncestors afterwards.
nuvra_wave::CVolume& FacVolume(nuvra_wave::CCampaign& campaign, std::int32_t waveID,
                               std::int32_t volumeID, std::int32_t ancestor) {
  nuvra_wave::CWave* wave = campaign.FindWave(waveID);
  if (!wave) {
    auto made = std::make_unique<nuvra_wave::CWave>();
    made->WaveID = waveID;
    made->WaveOrder = waveID;
    wave = made.get();
    campaign.AddWave(std::move(made));
  }
  auto volume = std::make_unique<nuvra_wave::CVolume>();
  volume->VolumeID = volumeID;
  volume->InheritsFromVolumeID = ancestor;
  volume->WaveID = waveID;
  nuvra_wave::CVolume& added = *volume;
  wave->AddVolume(std::move(volume));
  return added;
}

// The factory proposes an identifier of its own; it is replaced before the question is added, so
// the campaign receives the question with its final identifier.
nuvra_wave::CQuestion& FacQuestion(nuvra_wave::CCampaign& campaign, std::int32_t id,
                                   const std::string& shortcut) {
  auto question = tide::NewCampaignQuestion(campaign, nullptr, shortcut, -1);
  question->QuestionID = id;
  nuvra_wave::CQuestion& added = *question;
  campaign.AddQuestion(std::move(question));
  return added;
}

// The campaign owns the response while the question only points at it. The pointer must therefore
// go to the question before the move empties the unique_ptr. The order is one above the question's
// highest so far, so responses line up in the order of the calls.
nuvra_wave::CModality& FacResponse(nuvra_wave::CCampaign& campaign,
                                   nuvra_wave::CQuestion& question, std::int32_t id,
                                   const std::string& code) {
  auto response = std::make_unique<nuvra_wave::CModality>();
  response->ModalityID = id;
  response->QuestionID = question.QuestionID;
  response->ModalityOrder = question.MaxModalityOrder + 1;
  response->EntryCode = code;
  nuvra_wave::CModality& added = *response;
  question.AddModality(response.get());
  campaign.AddModality(std::move(response));
  return added;
}

}  // namespace

TEST(SourceFactories, QuestionFromSourceTakesEveryField) {
  nuvra_wave::CCampaign campaign;
  nuvra_wave::CVolume& root = FacVolume(campaign, 1, 1, 1);
  nuvra_wave::CVolume& child = FacVolume(campaign, 2, 2, 1);
  // Joins the child to the root, through whose matchings the link of the source question is
  // resolved below.
  ASSERT_TRUE(campaign.LinkAncestors());
  FacQuestion(campaign, 40, "Q40");
  // Source question 7 stands for campaign question 40 at the root only. The child has no such
  // matching, so a link to source 7 can become 40 only by way of the ancestor.
  root.AddQuestionMatching(tide::NewQuestionMatching(40, "7", root));

  ::CQuestion source(1, 1, "Q9");
  source.SetCodeQuestion(9);
  source.SetLevel(3);
  source.m_allowDK = true;
  source.m_semiOpen = true;
  source.m_scaled = true;
  source.m_multiple = true;
  source.m_ranked = true;
  source.m_maxResponses = 4;
  source.m_length = 2;
  // Both limits are exact in binary, so they can be compared with EXPECT_EQ.
  source.m_minimum = -1.5;
  source.m_maximum = 99.25;
  source.m_levelLink = true;
  source.m_linkType = 1;
  source.m_linkSource = 7;
  source.m_probability = true;
  source.m_dateKind = 2;
  source.m_questionClass = 5;
  source.SetVersions({1, 2, 5});
  source.SetUserData("ud");
  source.m_developLevels = true;
  source.m_visibleAnalysis = false;

  // Order 12 is given, the source's identifier is to be kept and the indent is left open with -1.
  // Identifier 9 is free in the campaign, so it is kept.
  auto q = tide::NewQuestionFromSource(campaign, child, source, 12, true, -1);
  EXPECT_EQ(q->QuestionID, 9);
  EXPECT_EQ(q->IsDeleted, 0);
  EXPECT_EQ(q->Order, 12);
  EXPECT_EQ(q->Shortcut, "Q9");
  EXPECT_EQ(q->Indent, 3);  // an order was given: the source's level
  EXPECT_EQ(q->ElementType, 1);
  EXPECT_EQ(q->QuestionType, 1);
  // One sum stands for five flags of 0 or 1: a single flag lost on the way would give 4.
  EXPECT_EQ(q->IsDontKnow + q->IsSemiOpen + q->IsScale + q->IsMultiple + q->IsRanked, 5);
  EXPECT_EQ(q->MaxResponseCount, 4);
  EXPECT_EQ(q->Decimals, 2);
  EXPECT_EQ(q->MinValue, -1.5);
  EXPECT_EQ(q->MaxValue, 99.25);
  EXPECT_EQ(q->IsLevelLink, 1);
  EXPECT_EQ(q->LinkQuestionID, 40);  // matched at the ancestor volume
  EXPECT_EQ(q->IsProbabilityQuestion, 1);
  EXPECT_EQ(q->DateType, 2);
  EXPECT_EQ(q->QuestionClassID, 5);
  EXPECT_EQ(q->Versions, "1;2;5");
  EXPECT_EQ(q->UserData, "ud");
  EXPECT_EQ(q->IsDevelopLevels, 1);
  EXPECT_EQ(q->IsVisibleInAnalyse, 0);
  EXPECT_EQ(q->AppearanceVolumeID, 2);
  EXPECT_EQ(q->DeletionWaveID, kOpenEnd);

  // Indent and order defaults, identifiers, no link, no class.
  source.m_linkSource = 8;  // matched nowhere
  source.m_questionClass = 0;
  source.SetVersions({});
  // The campaign holds one question made by the test, identifier 40 at order 1. Without keeping,
  // the next identifier is therefore 41, and an order of -1 gives 2. An open indent becomes 1 when
  // the order is open too, but the source's level 3 when an order is given.
  struct Case {
    std::int32_t order, indent;
    bool keep;
    std::int32_t sourceID, id, wantOrder, wantIndent;
  } cases[] = {
      {-1, -1, false, 9, 41, 2, 1},    // highest id + 1, highest order + 1, indent 1
      {-1, 6, true, 9, 9, 2, 6},       // a given indent wins
      {3, -1, true, 40, 10000, 3, 3},  // identifier taken: 10000
      {3, -1, true, 1, 10000, 3, 3},   // the Wave question's identifier is never kept
  };
  for (const Case& c : cases) {
    source.SetCodeQuestion(c.sourceID);
    // The question made is never added to the campaign and is freed at the end of the turn, so
    // each case starts from the same highest identifier and order.
    auto made = tide::NewQuestionFromSource(campaign, child, source, c.order, c.keep, c.indent);
    EXPECT_EQ(made->QuestionID, c.id) << c.sourceID;
    EXPECT_EQ(made->Order, c.wantOrder) << c.sourceID;
    EXPECT_EQ(made->Indent, c.wantIndent) << c.sourceID;
    EXPECT_EQ(made->LinkQuestionID, -1);
    EXPECT_EQ(made->QuestionClassID, -1);
    EXPECT_EQ(made->Versions, "");
  }
}

TEST(SourceFactories, ResponsesCaptionsMatchingsAndMergingsFromTheirParts) {
  nuvra_wave::CCampaign campaign;
  // Volume 3 lies in wave 1, so an appearance volume of 3 below cannot be the wave's identifier
  // taken by mistake.
  nuvra_wave::CVolume& volume = FacVolume(campaign, 1, 3, 3);
  // With a second volume present, the default of the campaign's first volume is a real choice
  // between 3 and 4.
  FacVolume(campaign, 1, 4, 4);
  nuvra_wave::CQuestion& question = FacQuestion(campaign, 2, "Q2");
  question.IsDontKnow = 1;
  // Eight responses, 100 to 107 with codes "1" to "8", and a ninth with a far higher identifier.
  // The next free identifier is then 100001 and the next order 10.
  for (int i = 0; i < 8; ++i) FacResponse(campaign, question, 100 + i, std::to_string(i + 1));
  FacResponse(campaign, question, 100000, "ab");

  ::CModalite source;
  // Response 100 exists already, so although the call below asks to keep the identifier, the
  // result is 100001.
  source.SetCode(100);
  source.SetValue(2.5);
  source.SetEntryCode("AB");  // used, ignoring case: 9 responses + don't-know gives width 2
  source.SetExclusive(true);
  source.m_rotation = 3;
  source.m_baseType = 2;
  source.SetVersions({4});
  source.SetUserData("r");
  auto r = tide::NewModalityFromSource(campaign, volume, question, source, -1, true);
  EXPECT_EQ(r->ModalityID, 100001);
  EXPECT_EQ(r->QuestionID, 2);
  EXPECT_EQ(r->ModalityOrder, 10);
  EXPECT_EQ(r->Value, 2.5);
  EXPECT_EQ(r->IsExclusive, 1);
  EXPECT_EQ(r->RotationBehaviour, 3);
  EXPECT_EQ(r->BaseType, 2);
  EXPECT_EQ(r->Versions, "4");
  EXPECT_EQ(r->UserData, "r");
  EXPECT_EQ(r->EntryCode, "11");
  EXPECT_EQ(r->AppearanceVolumeID, 3);
  EXPECT_EQ(r->DeletionWaveID, kOpenEnd);
  source.SetEntryCode("");
  // The first response was not added to the question or the campaign, so 100001 is still the next
  // identifier. This time the order is given and taken as it is.
  r = tide::NewModalityFromSource(campaign, volume, question, source, 4, false);
  EXPECT_EQ(r->ModalityID, 100001);  // highest + 1
  EXPECT_EQ(r->ModalityOrder, 4);
  EXPECT_EQ(r->EntryCode, "");  // never renumbered

  // Without a volume the question appears from the campaign's first one. Question 2 is the highest
  // so far, hence identifier 3.
  auto plain = tide::NewCampaignQuestion(campaign, nullptr, "new", -1);
  EXPECT_EQ(plain->QuestionID, 3);
  EXPECT_EQ(plain->Order, campaign.MaxOrder + 1);
  EXPECT_EQ(plain->Indent, 1);
  EXPECT_EQ(plain->ElementType, 0);
  EXPECT_EQ(plain->LinkQuestionID, -1);
  EXPECT_EQ(plain->AppearanceVolumeID, 3);  // the campaign's first volume
  EXPECT_EQ(plain->DeletionWaveID, kOpenEnd);
  EXPECT_EQ(tide::NewCampaignQuestion(campaign, &volume, "v", 7)->Order, 7);

  auto language = tide::NewCampaignLanguage(1036, true, "French", "FRA");
  EXPECT_EQ(language->LanguageID, 1036);
  EXPECT_EQ(language->IsDefault, 1);
  EXPECT_EQ(language->Abbreviation, "FRA");

  // A new matching begins at the volume it is made for and has no end yet, which kOpenEnd marks.
  auto qm = tide::NewQuestionMatching(2, "17", volume);
  EXPECT_EQ(qm->QuestionID, 2);
  EXPECT_EQ(qm->VolumeID, 3);
  EXPECT_EQ(qm->SourceID, "17");
  EXPECT_EQ(qm->StartVolumeID, 3);
  EXPECT_EQ(qm->EndVolumeID, kOpenEnd);
  auto mm = tide::NewModalityMatching(101, "5", volume, question);
  EXPECT_EQ(mm->ModalityID, 101);
  EXPECT_EQ(mm->QuestionID, 2);
  EXPECT_EQ(mm->ModalitySourceID, "5");
  EXPECT_EQ(mm->StartVolumeID, 3);
  EXPECT_EQ(mm->EndVolumeID, kOpenEnd);
  auto merging = tide::NewModalityMerging(*campaign.FindModality(100), *campaign.FindModality(101),
                                          volume);
  EXPECT_EQ(merging->MasterModalityID, 100);
  EXPECT_EQ(merging->ChildModalityID, 101);
  EXPECT_EQ(merging->MergeVolumeID, 3);

  // Captions: all, or only the missing ones (an empty caption counts).
  ::CQuestion sourceQuestion(1, 1, "S");
  // The source has two languages, and 1033 has a long caption only. The campaign question is given
  // an empty 1033 caption, so just 1036 is missing from it.
  sourceQuestion.SetLocalisedLongCaption(1036, "Long fr");
  sourceQuestion.SetLocalisedShortCaption(1036, "Court");
  sourceQuestion.SetLocalisedLongCaption(1033, "Long en");
  question.AddCaption(tide::NewQuestionCaption(2, 1033, "", ""));
  std::vector<nuvra_wave::CQuestionCaption*> created;
  tide::CopyMissingQuestionCaptions(question, sourceQuestion, &created);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0]->LanguageID, 1036);
  EXPECT_EQ(question.GetLongCaption(1036), "Long fr");
  EXPECT_EQ(question.GetShortCaption(1036), "Court");
  EXPECT_EQ(question.GetLongCaption(1033), "");
  created.clear();
  // The question has both languages by now, so a full copy finds no free place and leaves the
  // existing captions as they are.
  tide::CopyQuestionCaptions(question, sourceQuestion, &created);
  EXPECT_TRUE(created.empty());  // both refused: none listed
  // The raw pointer is handed to an owner on the next line, since this question never joins the
  // campaign and nothing else would free it.
  auto* fresh = tide::NewQuestionFromSource(campaign, volume, sourceQuestion, -1, false, -1).release();
  std::unique_ptr<nuvra_wave::CQuestion> owned(fresh);
  tide::CopyQuestionCaptions(*fresh, sourceQuestion, &created);
  EXPECT_EQ(created.size(), 2u);
  EXPECT_EQ(fresh->GetLongCaption(1033), "Long en");
  // A copied caption carries the identifier of the campaign question it went to.
  EXPECT_EQ(created[0]->QuestionID, fresh->QuestionID);

  ::CModalite sourceResponse;
  sourceResponse.SetLocalisedShortCaption(1036, "Oui");
  sourceResponse.SetLocalisedShortCaption(1033, "Yes");
  nuvra_wave::CModality& target = *campaign.FindModality(101);
  // The existing caption in 1033 must survive the copy, so only 1036 is created.
  target.AddCaption(tide::NewModalityCaption(2, 101, 1033, "kept"));
  std::vector<nuvra_wave::CModalityCaption*> createdResponses;
  tide::CopyMissingResponseCaptions(question, target, sourceResponse, &createdResponses);
  ASSERT_EQ(createdResponses.size(), 1u);
  EXPECT_EQ(createdResponses[0]->ModalityID, 101);
  EXPECT_EQ(createdResponses[0]->QuestionID, 2);
  EXPECT_EQ(target.GetShortCaption(1036), "Oui");
  EXPECT_EQ(target.GetShortCaption(1033), "kept");
  createdResponses.clear();
  // Response 102 has no captions yet, so both languages are copied and listed.
  tide::CopyResponseCaptions(question, *campaign.FindModality(102), sourceResponse,
                             &createdResponses);
  EXPECT_EQ(createdResponses.size(), 2u);
  // The list is optional: without one the captions are still copied, just not reported to the
  // caller.
  tide::CopyResponseCaptions(question, *campaign.FindModality(103), sourceResponse, nullptr);
  EXPECT_EQ(campaign.FindModality(103)->GetCaptionCount(), 2);
}

namespace {

// Takes a volume's source into the campaign as the reconciliation does with
// unmatched items: a question of the same shortcut gets its missing
// captions and a matching; any other source question becomes a campaign
// question with its responses. Everything goes into the change record;
// undo takes it all out again, redo puts the same objects back.
class CCmdTakeSource : public tide::CCmdVirtual {
 public:
  CCmdTakeSource(nuvra_wave::CCampaign& campaign, nuvra_wave::CVolume& volume)
      : CCmdVirtual(&campaign), m_volume(volume) {}
  // The objects in the record have one owner at a time. After Execute or Redo that is the campaign
  // or the volume, and freeing them here would delete them twice. After Undo only the record still
  // points at them, so they must be freed here or they leak.
  ~CCmdTakeSource() override {
    if (m_undone) tide::DeleteAddedObjects(m_record);
  }

  bool Execute(tide::CallBackInfoPtr& info) override {
    nuvra_wave::CCampaign& campaign = *m_campaign;
    // Comes before any change to the campaign, so a failed read leaves the campaign untouched and
    // the record empty.
    if (!tide::ReadVolumeSourceIfEmpty(m_volume, 3, 1036)) {
      SetErrorText("unreadable source");
      return false;
    }
    const CQuestionnaire& source = *m_volume.SourceQuestionnaire;
    tide::ImportSourceLanguages(campaign, source, &m_record);
    tide::ImportSourceQuestionClasses(campaign, source, &m_record);
    tide::ImportSourceVersions(campaign, source, &m_record);
    for (int i = 0; i < source.GetNbreQuestion(); ++i) {
      const ::CQuestion& sq = source.GetQuestion(i);
      const std::string sourceID = std::to_string(sq.GetCodeQuestion());
      nuvra_wave::CQuestion* question = campaign.FindQuestionByShortcut(sq.GetShortcut());
      if (question) {
        // This question was in the campaign before the command, so its new captions are recorded
        // one by one: Undo has to remove them and leave the question in place.
        tide::CopyMissingQuestionCaptions(*question, sq, &m_record.addedQuestionCaptions);
      } else {
        auto made = tide::NewQuestionFromSource(campaign, m_volume, sq, -1, true, -1);
        // The pointer is kept because made is empty after the move below, while the record, the
        // responses and the matching still need the question.
        question = made.get();
        // No list is passed, because these captions leave and return together with their question.
        // If they were recorded, Undo would look them up in a question it had already removed.
        tide::CopyQuestionCaptions(*question, sq, nullptr);
        campaign.AddQuestion(std::move(made));
        m_record.addedQuestions.push_back(question);
        for (int j = 0; j < sq.GetNbreModalite(); ++j) {
          const ::CModalite& sr = sq.GetModalite(j);
          // Each response is added to the question and the campaign before the next one is made,
          // because the next order, and the identifier if the source's is taken, are worked out
          // from those already there.
          auto response = tide::NewModalityFromSource(campaign, m_volume, *question, sr, -1, true);
          tide::CopyResponseCaptions(*question, *response, sr, nullptr);
          // The matching and the record both need the response, so they come before the move that
          // gives it to the campaign.
          m_record.addedModalityMatchings.push_back(AddModalityMatching(
              tide::NewModalityMatching(response->ModalityID, std::to_string(sr.GetCode()),
                                        m_volume, *question)));
          m_record.addedModalities.push_back(response.get());
          question->AddModality(response.get());
          campaign.AddModality(std::move(response));
        }
      }
      // Both branches end here: a question that was found and one that was made each get a
      // matching to the source question.
      m_record.addedQuestionMatchings.push_back(
          AddQuestionMatching(tide::NewQuestionMatching(question->QuestionID, sourceID, m_volume)));
    }
    info.reset();
    return true;
  }

  // Takes things out in the reverse of their dependencies: matchings, responses, questions,
  // captions, then versions, classes and languages. Each Remove call hands back ownership and
  // release() drops it without deleting, so the record's pointers stay valid for Redo or for the
  // destructor.
  bool Undo(tide::CallBackInfoPtr& info) override {
    nuvra_wave::CCampaign& campaign = *m_campaign;
    for (auto* m : m_record.addedModalityMatchings)
      static_cast<void>(m_volume.RemoveModalityMatching(m->ModalityID).release());
    for (auto* m : m_record.addedQuestionMatchings)
      static_cast<void>(m_volume.RemoveQuestionMatching(m->QuestionID).release());
    // Responses go before questions, since the lookup of their question is used without a null
    // check. The question's plain pointer is detached first, so it does not keep a response that
    // it no longer has.
    for (auto* r : m_record.addedModalities) {
      campaign.FindQuestion(r->QuestionID)->DetachModality(r->ModalityID);
      static_cast<void>(campaign.RemoveModality(r->ModalityID).release());
    }
    for (auto* q : m_record.addedQuestions)
      static_cast<void>(campaign.RemoveQuestion(q->QuestionID).release());
    // These captions sit in questions that existed before the command, so the lookup still
    // succeeds once the added questions are gone.
    for (auto* c : m_record.addedQuestionCaptions)
      static_cast<void>(campaign.FindQuestion(c->QuestionID)->RemoveCaption(c->LanguageID).release());
    for (auto* v : m_record.addedVersions)
      static_cast<void>(campaign.RemoveVersion(v->VersionID).release());
    for (auto* c : m_record.addedQuestionClasses)
      static_cast<void>(campaign.RemoveQuestionClass(c->QuestionClassID).release());
    for (auto* l : m_record.addedLanguages)
      static_cast<void>(campaign.RemoveLanguage(l->LanguageID).release());
    // Classes that were in the campaign already are not removed; they get back the caption noted
    // in the record.
    for (const auto& [id, caption] : m_record.oldQuestionClassCaptions)
      campaign.FindQuestionClass(id)->Caption = caption;
    // From here on the record is the only owner of the objects taken out.
    m_undone = true;
    info.reset();
    return true;
  }

  // Puts the same objects back, with owners before whatever refers to them. Each raw pointer is
  // wrapped in a unique_ptr again, which returns the ownership that Undo had released. No factory
  // runs, so identifiers, orders and captions are those of the first run.
  bool Redo(tide::CallBackInfoPtr& info) override {
    nuvra_wave::CCampaign& campaign = *m_campaign;
    for (auto* l : m_record.addedLanguages) campaign.AddLanguage(std::unique_ptr<nuvra_wave::CLanguage>(l));
    for (auto* c : m_record.addedQuestionClasses)
      campaign.AddQuestionClass(std::unique_ptr<nuvra_wave::CQuestionClass>(c));
    for (auto* v : m_record.addedVersions) campaign.AddVersion(std::unique_ptr<nuvra_wave::CVersion>(v));
    for (auto* c : m_record.addedQuestionCaptions)
      campaign.FindQuestion(c->QuestionID)->AddCaption(std::unique_ptr<nuvra_wave::CQuestionCaption>(c));
    for (auto* q : m_record.addedQuestions) campaign.AddQuestion(std::unique_ptr<nuvra_wave::CQuestion>(q));
    // The question must be back in the campaign by now, as its lookup is not checked. Going
    // through the record in order restores the order of the responses within each question.
    for (auto* r : m_record.addedModalities) {
      campaign.FindQuestion(r->QuestionID)->AddModality(r);
      campaign.AddModality(std::unique_ptr<nuvra_wave::CModality>(r));
    }
    for (auto* m : m_record.addedQuestionMatchings)
      m_volume.AddQuestionMatching(std::unique_ptr<nuvra_wave::CQuestionMatching>(m));
    for (auto* m : m_record.addedModalityMatchings)
      m_volume.AddModalityMatching(std::unique_ptr<nuvra_wave::CModalityMatching>(m));
    // The campaign and the volume own everything again, so the destructor must leave the objects
    // alone.
    m_undone = false;
    info.reset();
    return true;
  }

  void CreateCallBackInfo(tide::CallBackInfoPtr& info) override { info.reset(); }
  // The reference is valid only as long as the command, which the history owns once it has been
  // run.
  const tide::VolumeReconciliationRecord& Record() const { return m_record; }

 private:
  // Returns the address for the record while the volume takes the ownership; it is read before the
  // move, after which m would be null.
  nuvra_wave::CQuestionMatching* AddQuestionMatching(
      std::unique_ptr<nuvra_wave::CQuestionMatching> m) {
    nuvra_wave::CQuestionMatching* kept = m.get();
    m_volume.AddQuestionMatching(std::move(m));
    return kept;
  }
  nuvra_wave::CModalityMatching* AddModalityMatching(
      std::unique_ptr<nuvra_wave::CModalityMatching> m) {
    nuvra_wave::CModalityMatching* kept = m.get();
    m_volume.AddModalityMatching(std::move(m));
    return kept;
  }

  nuvra_wave::CVolume& m_volume;
  // Lists raw pointers, so it frees nothing by itself; m_undone tells who owns the objects.
  tide::VolumeReconciliationRecord m_record;
  bool m_undone = false;
};

// Runs a command through the history with no delegates, callbacks or view selection, so that it
// can be undone and redone like any other.
bool FacRun(tide::CCommandHistory& history, std::unique_ptr<tide::CCmdVirtual> command) {
  std::unique_ptr<tide::CPostExecuteDelegatesBase> delegates;
  std::unique_ptr<tide::SPreCommandCallbacks> pre;
  std::unique_ptr<tide::SViewSelection> view;
  return history.ExecuteAndRecordCommand(command, delegates, pre, view);
}

// Questions, responses, captions and matchings as one comparable text.
std::string FacSnapshot(const nuvra_wave::CCampaign& campaign, const nuvra_wave::CVolume& volume) {
  // Follows the order of the campaign's own lists, so an object put back in another place makes
  // the texts differ even if nothing is lost.
  std::string text;
  for (const auto& l : campaign.Languages) text += "L" + std::to_string(l->LanguageID) + ";";
  for (const auto& v : campaign.Versions) text += "V" + std::to_string(v->VersionID) + v->LongCaption + ";";
  for (const auto& c : campaign.QuestionClasses)
    text += "C" + std::to_string(c->QuestionClassID) + c->Caption + ";";
  for (const auto& q : campaign.Questions) {
    text += "\nQ" + std::to_string(q->QuestionID) + q->Shortcut + "@" + std::to_string(q->Order);
    // The long caption comes first: short "mine" and long "mine long" in English read "[1033mine
    // long|mine]".
    for (const auto& c : q->Captions)
      text += "[" + std::to_string(c->LanguageID) + c->LongCaption + "|" + c->ShortCaption + "]";
    for (const nuvra_wave::CModality* r : q->Modalities) {
      text += " R" + std::to_string(r->ModalityID) + "=" + r->EntryCode;
      for (const auto& c : r->Captions) text += "[" + std::to_string(c->LanguageID) + c->ShortCaption + "]";
    }
  }
  text += "\nM";
  for (const auto& m : volume.QuestionMatchings) text += std::to_string(m->QuestionID) + ">" + m->SourceID + ",";
  // Question matchings are written out pair by pair, but response matchings only by their number.
  text += std::to_string(volume.ModalityMatchings.size());
  return text;
}

}  // namespace

TEST(SourceFactories, AVolumeSourceTakenInUndoesAndRedoes) {
  nuvtest::CTempFolder folder;
  const std::string path = folder.File("cafe.qes");
  auto survey = nuvsample::MakeCoffeeSurvey();
  // The reader is set for the class as a whole, not for one questionnaire, and has to be in place
  // before the command reads the volume's source from the file.
  CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
  ASSERT_TRUE(survey->SaveToQesFormat(path)) << survey->GetLastError();

  nuvra_wave::CCampaign campaign;
  nuvra_wave::CVolume& volume = FacVolume(campaign, 1, 1, 1);
  // The volume holds no questionnaire yet, only this path, so running the command has to load it.
  volume.MetaData.SourceString = path;
  // The Wave question occupies identifier 1, so the source question with code 1 cannot keep its
  // own and becomes 10000.
  campaign.CreateWaveQuestion(1, "Wave", 1036);
  // A campaign question of the same shortcut as the source's sex question,
  // with an English caption only.
  const ::CQuestion* sex = nullptr;
  ASSERT_TRUE(survey->FindQuestionById(nuvsample::Ids::kSex, sex));
  nuvra_wave::CQuestion& existing = FacQuestion(campaign, 500, sex->GetShortcut());
  existing.AddCaption(tide::NewQuestionCaption(500, 1033, "mine", "mine long"));
  // Taken after the existing question and its caption are set up, so both undos must bring back
  // exactly this state.
  const std::string before = FacSnapshot(campaign, volume);

  tide::CCommandHistory history;
  auto command = std::make_unique<CCmdTakeSource>(campaign, volume);
  // Kept because the move empties command. The pointer is good only while the history holds the
  // command, so it must not be used after Clear.
  CCmdTakeSource* taken = command.get();
  ASSERT_TRUE(FacRun(history, std::move(command)));
  const std::string after = FacSnapshot(campaign, volume);
  const tide::VolumeReconciliationRecord& record = taken->Record();
  // The sex question is found by its shortcut and not added, so there is one question fewer than
  // in the source. It still gets a matching, so the matchings equal the full number.
  EXPECT_EQ(record.addedQuestions.size(), static_cast<std::size_t>(survey->GetNbreQuestion() - 1));
  EXPECT_EQ(record.addedQuestionMatchings.size(), static_cast<std::size_t>(survey->GetNbreQuestion()));
  // Only French was missing from the existing question; captions of the added questions are not
  // listed separately.
  ASSERT_EQ(record.addedQuestionCaptions.size(), 1u);
  EXPECT_EQ(record.addedQuestionCaptions[0]->LanguageID, 1036);
  EXPECT_EQ(existing.GetLongCaption(1033), "mine long");  // kept
  EXPECT_EQ(existing.GetLongCaption(1036), sex->GetLocalisedLongCaption(1036));
  EXPECT_EQ(record.linkQuestionId, -1);
  EXPECT_EQ(record.oldDefaultLanguageId, -1);
  // The source's questions keep their identifiers, except the clash with
  // the Wave question's 1; their responses keep theirs as well.
  for (int i = 0; i < survey->GetNbreQuestion(); ++i) {
    const ::CQuestion& sq = survey->GetQuestion(i);
    // This one lives on as question 500 and would fail the identifier check below.
    if (sq.GetCodeQuestion() == nuvsample::Ids::kSex) continue;
    const nuvra_wave::CQuestion* q = campaign.FindQuestionByShortcut(sq.GetShortcut());
    ASSERT_NE(q, nullptr) << sq.GetShortcut();
    EXPECT_EQ(q->QuestionID, sq.GetCodeQuestion() == 1 ? 10000 : sq.GetCodeQuestion());
    EXPECT_EQ(q->Modalities.size(), static_cast<std::size_t>(sq.GetNbreModalite()));
    EXPECT_EQ(q->GetLongCaption(1036), sq.GetLocalisedLongCaption(1036));
    EXPECT_EQ(q->AppearanceVolumeID, 1);
    for (std::size_t j = 0; j < q->Modalities.size(); ++j)
      EXPECT_EQ(q->Modalities[j]->GetShortCaption(1033),
                sq.GetModalite(static_cast<int>(j)).GetLocalisedShortCaption(1033));
  }

  // Undo, redo and undo again: the second undo works on objects that have been out of the campaign
  // and back, so it also checks that the record's pointers survived the round trip. It leaves the
  // command undone, the state in which its destructor has something to free.
  ASSERT_TRUE(history.UndoLastCommandGroup());
  EXPECT_EQ(FacSnapshot(campaign, volume), before);
  ASSERT_TRUE(history.RedoLastCommandGroup());
  EXPECT_EQ(FacSnapshot(campaign, volume), after);
  ASSERT_TRUE(history.UndoLastCommandGroup());
  EXPECT_EQ(FacSnapshot(campaign, volume), before);
  // The undone command owns what it took out and frees it (ASan checks).
  history.Clear();
  // Freeing the undone command must not touch the campaign, which no longer refers to any of its
  // objects.
  EXPECT_EQ(FacSnapshot(campaign, volume), before);
}

// Builds by hand the tangle of ownership an undone run can leave, then checks that each cleanup
// function empties its own lists. An object reachable in two ways must be freed once, and one that
// only a list knows must not be forgotten.
TEST(SourceFactories, ARecordStartsEmptyAndFreesWhatItLists) {
  tide::VolumeReconciliationRecord record;
  EXPECT_EQ(record.linkQuestionId, -1);
  EXPECT_EQ(record.status, -1);
  EXPECT_EQ(record.oldDefaultLanguageId, -1);
  EXPECT_EQ(record.oldCurrentLanguageId, -1);
  EXPECT_TRUE(record.addedQuestions.empty() && record.removedQuestionMatchings.empty() &&
              record.FirstMap.empty() && record.addedLanguages.empty());

  // Detached objects as an undone run leaves them: a caption listed both on
  // its own and inside a listed question, a response the question points at.
  nuvra_wave::CCampaign campaign;
  nuvra_wave::CVolume& volume = FacVolume(campaign, 1, 1, 1);
  auto question = tide::NewCampaignQuestion(campaign, &volume, "Q", -1);
  auto caption = tide::NewQuestionCaption(question->QuestionID, 1036, "s", "l");
  // The address is taken before the move. The question owns the caption from then on, so the entry
  // in this list must not lead to a second delete.
  record.addedQuestionCaptions.push_back(caption.get());
  question->AddCaption(std::move(caption));
  // Not listed on its own, so it can be freed only along with its question.
  question->AddCaption(tide::NewQuestionCaption(question->QuestionID, 1033, "own", ""));
  auto response = std::make_unique<nuvra_wave::CModality>();
  response->AddCaption(tide::NewModalityCaption(2, 1, 1036, "r"));
  // The same overlap one level down: the response owns this caption, and the record lists it too.
  record.addedModalityCaptions.push_back(response->Captions.front().get());
  // The question only points at the response, which is listed separately on the next line and is
  // freed through that list.
  question->AddModality(response.get());
  record.addedModalities.push_back(response.release());
  record.addedQuestions.push_back(question.release());
  // No response holds this caption, so the list is the only way to reach it. Skipping every listed
  // caption as already owned would leak this one.
  record.addedModalityCaptions.push_back(tide::NewModalityCaption(2, 9, 1036, "lone").release());
  record.addedLanguages.push_back(tide::NewCampaignLanguage(1031, false, "", "").release());
  record.addedVersions.push_back(new nuvra_wave::CVersion);
  record.addedQuestionClasses.push_back(new nuvra_wave::CQuestionClass);
  record.addedQuestionMatchings.push_back(tide::NewQuestionMatching(2, "1", volume).release());
  // The question is fetched from the record because release() has left the local pointer null.
  record.addedModalityMatchings.push_back(
      tide::NewModalityMatching(1, "1", volume, *record.addedQuestions[0]).release());
  // Removed matchings are the opposite case: they have left the volume when a run stands, whereas
  // added objects are out of the campaign when a run is undone. That is why there are two cleanup
  // functions.
  record.removedQuestionMatchings.push_back(tide::NewQuestionMatching(3, "2", volume).release());
  record.removedModalityMatchings.push_back(new nuvra_wave::CModalityMatching);

  tide::DeleteAddedObjects(record);
  EXPECT_TRUE(record.addedQuestions.empty() && record.addedModalities.empty() &&
              record.addedQuestionCaptions.empty() && record.addedModalityCaptions.empty() &&
              record.addedLanguages.empty() && record.addedVersions.empty() &&
              record.addedQuestionClasses.empty() && record.addedQuestionMatchings.empty() &&
              record.addedModalityMatchings.empty());
  // Deleting the added objects must leave the removed matchings alone, as an undo would put those
  // back into the volume.
  EXPECT_EQ(record.removedQuestionMatchings.size(), 1u);
  tide::DeleteRemovedMatchings(record);
  EXPECT_TRUE(record.removedQuestionMatchings.empty() && record.removedModalityMatchings.empty());
}
