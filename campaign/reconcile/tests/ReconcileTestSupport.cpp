/*
 * Builds source questionnaires and campaigns from plain values, prints a campaign as text and
 * sends commands through a history, so a test can set up, run and compare in a few lines. On the
 * source side, question structs go through MakeSource, and the questionnaire is then put on a
 * volume in memory or written out by WriteSource and named by its path. On the campaign side,
 * AddCampaignLanguage and AddVolume fill a campaign that the test owns, and Context points at it
 * without owning it, so the campaign must outlive the context. Dumps taken before and after a run
 * are compared as strings.
 */
#include "campaign/reconcile/tests/ReconcileTestSupport.h"

#include <algorithm>
#include <sstream>

#include "campaign/model/CampaignRecords.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/commands/PostExecuteDelegates.h"
#include "campaign/shell/TideStrings.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"

namespace rtest {

// The position in `languages` matters: the first entry is flagged as the default and made current,
// so {1036, 1033} gives a French questionnaire with English beside it. An empty list is accepted
// and leaves the current language untouched.
std::unique_ptr<CQuestionnaire> MakeSource(const std::vector<std::uint32_t>& languages,
                                           const std::vector<SSrcQuestion>& questions) {
  auto q = std::make_unique<CQuestionnaire>();
  q->SetName("source");
  for (std::size_t i = 0; i < languages.size(); ++i)
    q->AddLanguage(std::make_unique<CLanguage>(languages[i], i == 0));
  if (!languages.empty()) q->SetCurrentLanguage(languages[0]);
  for (const SSrcQuestion& s : questions) {
    auto question = std::make_unique<CQuestion>(s.element, s.type, s.shortcut);
    question->SetCodeQuestion(s.id);
    question->SetLevel(s.level);
    question->SetUserData(s.userData);
    for (const auto& [language, texts] : s.captions) {
      question->SetShortCaption(language, texts.first);
      question->SetLongCaption(language, texts.second);
    }
    for (const SSrcResponse& r : s.responses) {
      auto response = std::make_unique<CModalite>(r.id, "");
      for (const auto& [language, text] : r.captions) response->SetShortCaption(language, text);
      response->SetEntryCode(r.entry);
      response->SetUserData(r.userData);
      question->AddModalite(std::move(response));
    }
    q->AddQuestion(std::move(question));
  }
  // Question and response identifiers were set by hand above, so the counters are raised once
  // everything has been added.
  q->RaiseIdCounters();
  return q;
}

// Folder and name are joined as they are, so `folder` must end with a separator. The save works on
// a copy, which leaves the caller's const questionnaire as it was. A failed save gives an empty
// string, so callers check for that before using the path.
std::string WriteSource(const std::string& folder, const std::string& name,
                        const CQuestionnaire& questionnaire) {
  // The reader is set on the class, not on this object, so it stays in force after the function
  // returns.
  CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
  const std::string path = folder + name;
  CQuestionnaire copy(questionnaire);
  if (!copy.SaveToQesFormat(path)) return {};
  return path;
}

// Response identifiers run on from `firstResponseID` while entry codes and captions count from 1:
// Closed(10, "AGE", 3, 100) gives responses 100 to 102 with codes "1" to "3" and captions "AGE-r1"
// to "AGE-r3". Callers must space the first identifiers so that the ranges of two questions don't
// overlap.
SSrcQuestion Closed(std::int32_t id, const std::string& shortcut, int responses,
                    std::int32_t firstResponseID) {
  SSrcQuestion q;
  q.id = id;
  q.shortcut = shortcut;
  q.captions[1033] = {shortcut + " short", shortcut + " long caption"};
  for (int k = 0; k < responses; ++k) {
    SSrcResponse r;
    r.id = firstResponseID + k;
    r.entry = std::to_string(k + 1);
    r.captions[1033] = shortcut + "-r" + std::to_string(k + 1);
    q.responses.push_back(r);
  }
  return q;
}

std::string Dump(const nuvra_wave::CCampaign& c) {
  std::ostringstream out;
  out << "campaign default=" << c.DefaultLanguageID << " current=" << c.CurrentLanguageID
      << " maxQ=" << c.MaxQuestionID << " maxR=" << c.MaxModalityID << " maxOrder=" << c.MaxOrder
      << " maxClass=" << c.MaxQuestionClassID << " maxWave=" << c.MaxWaveID
      << " maxWaveOrder=" << c.MaxWaveOrder << "\n";
  for (const auto& l : c.Languages)
    out << "language " << l->LanguageID << " default=" << l->IsDefault << " " << l->LanguageName << "\n";
  for (const auto& v : c.Versions)
    out << "version " << v->VersionID << " '" << v->ShortCaption << "' '" << v->LongCaption << "'\n";
  for (const auto& k : c.QuestionClasses) out << "class " << k->QuestionClassID << " '" << k->Caption << "'\n";
  for (const auto& w : c.Waves) {
    out << "wave " << w->WaveID << " order=" << w->WaveOrder << " '" << w->Name << "'\n";
    for (const auto& v : w->Volumes) {
      // The inherited identifier and the ancestor pointer are printed separately, so a volume
      // whose link was not restored differs from one that is whole. A null ancestor prints as -1.
      out << " volume " << v->VolumeID << " '" << v->Name << "' status=" << v->Status
          << " inherits=" << v->InheritsFromVolumeID << " ancestor=" << (v->Ancestor ? v->Ancestor->VolumeID : -1)
          << " main=" << v->IsMainVolume << " link=" << v->MainVolumeLinkQuestionID << " inheritors=";
      for (const auto* i : v->Inheritors) out << i->VolumeID << ",";
      out << "\n";
      std::vector<const nuvra_wave::CQuestionMatching*> qm;
      for (const auto& m : v->QuestionMatchings) qm.push_back(m.get());
      // Sorting pointers by identifier keeps the text the same when undo and redo leave the list
      // in another order. The sort is stable, so two matchings of one question stay in list order
      // and a swap between them still shows.
      std::stable_sort(qm.begin(), qm.end(), [](auto* a, auto* b) { return a->QuestionID < b->QuestionID; });
      for (const auto* m : qm)
        out << "  qm q=" << m->QuestionID << " src=" << m->SourceID << " " << m->StartVolumeID << ".."
            << m->EndVolumeID << " owner=" << m->VolumeID << "\n";
      std::vector<const nuvra_wave::CModalityMatching*> rm;
      for (const auto& m : v->ModalityMatchings) rm.push_back(m.get());
      std::stable_sort(rm.begin(), rm.end(), [](auto* a, auto* b) { return a->ModalityID < b->ModalityID; });
      for (const auto* m : rm)
        out << "  rm r=" << m->ModalityID << " q=" << m->QuestionID << " src=" << m->ModalitySourceID << " "
            << m->StartVolumeID << ".." << m->EndVolumeID << " owner=" << m->VolumeID << "\n";
    }
  }
  for (const auto& q : c.Questions) {
    out << "question " << q->QuestionID << " order=" << q->Order << " '" << q->Shortcut << "' indent="
        << q->Indent << " el=" << q->ElementType << " type=" << q->QuestionType << " appears="
        << q->AppearanceVolumeID << " deleted=" << q->DeletionWaveID << " class=" << q->QuestionClassID
        << " user='" << q->UserData << "'" << (q->IsDeleted ? " is-deleted" : "") << "\n";
    std::vector<const nuvra_wave::CQuestionCaption*> captions;
    for (const auto& k : q->Captions) captions.push_back(k.get());
    std::sort(captions.begin(), captions.end(), [](auto* a, auto* b) { return a->LanguageID < b->LanguageID; });
    for (const auto* k : captions)
      out << "  caption " << k->LanguageID << " '" << k->ShortCaption << "' '" << k->LongCaption << "'\n";
    // These are plain pointers to responses the campaign owns, so in-campaign=0 reveals a response
    // that is still listed by its question but no longer held by the campaign.
    for (const auto* r : q->Modalities) {
      out << "  response " << r->ModalityID << " order=" << r->ModalityOrder << " code='" << r->EntryCode
          << "' appears=" << r->AppearanceVolumeID << " in-campaign=" << c.HasModality(r->ModalityID) << "\n";
      std::vector<const nuvra_wave::CModalityCaption*> rc;
      for (const auto& k : r->Captions) rc.push_back(k.get());
      std::sort(rc.begin(), rc.end(), [](auto* a, auto* b) { return a->LanguageID < b->LanguageID; });
      for (const auto* k : rc) out << "   caption " << k->LanguageID << " '" << k->ShortCaption << "'\n";
    }
  }
  // The count catches a response the campaign holds although no question lists it, which the lines
  // above would miss.
  out << "responses " << c.Modalities.size() << "\n";
  for (const auto& m : c.ModalityMergings)
    out << "merging " << m->MasterModalityID << " " << m->ChildModalityID << " at " << m->MergeVolumeID << "\n";
  return out.str();
}

tide::SReconcileContext Context(nuvra_wave::CCampaign& campaign) {
  // The comma expression turns the registration into the initialiser of a static, so it runs once
  // per process, however many contexts are made.
  static const bool registered = (tide::RegisterTideStrings(), true);
  (void)registered;
  tide::SReconcileContext context;
  context.campaign = &campaign;
  // A fixed time keeps the report text the same from run to run.
  context.timeText = [] { return std::string("17/12/2026 10:00:00"); };
  return context;
}

// Ownership moves in with the command, so a test that wants to read results from it afterwards
// takes a raw pointer before the call.
bool Run(tide::CCommandHistory& history, std::unique_ptr<tide::CCmdVirtual> command) {
  std::unique_ptr<tide::CPostExecuteDelegatesBase> delegates;
  std::unique_ptr<tide::SPreCommandCallbacks> pre;
  std::unique_ptr<tide::SViewSelection> view;
  return history.ExecuteAndRecordCommand(command, delegates, pre, view);
}

void AddCampaignLanguage(nuvra_wave::CCampaign& campaign, std::int32_t id, bool isDefault) {
  auto l = std::make_unique<nuvra_wave::CLanguage>(id);
  l->IsDefault = isDefault;
  campaign.AddLanguage(std::move(l));
  if (isDefault) campaign.CurrentLanguageID = id;
}

// A volume whose ancestor is its own identifier is a root. Otherwise the ancestor must have been
// added earlier for the two-way link to be made: AddVolume(c, 2, 2, 1, ...) links volume 2 to
// volume 1, while an unknown ancestor leaves the identifier set and no link. The wave is created
// on first use, with its identifier as its order.
nuvra_wave::CVolume& AddVolume(nuvra_wave::CCampaign& campaign, std::int32_t waveID,
                               std::int32_t volumeID, std::int32_t ancestor,
                               std::vector<std::uint32_t> questionMethods,
                               std::vector<std::uint32_t> responseMethods) {
  nuvra_wave::CWave* wave = campaign.FindWave(waveID);
  if (!wave) {
    auto made = std::make_unique<nuvra_wave::CWave>();
    made->WaveID = waveID;
    made->WaveOrder = waveID;
    made->Name = "W" + std::to_string(waveID);
    wave = made.get();
    campaign.AddWave(std::move(made));
  }
  auto volume = std::make_unique<nuvra_wave::CVolume>();
  volume->VolumeID = volumeID;
  volume->Name = "V" + std::to_string(volumeID);
  volume->InheritsFromVolumeID = ancestor;
  volume->WaveID = waveID;
  volume->QuestionMatchingMethods = std::move(questionMethods);
  volume->ResponseMatchingMethods = std::move(responseMethods);
  // Taken before the move: the volume stays at the same address when its owner changes, so the
  // reference can be linked and returned.
  nuvra_wave::CVolume& added = *volume;
  wave->AddVolume(std::move(volume));
  if (ancestor != volumeID) {
    if (nuvra_wave::CVolume* a = campaign.FindVolume(ancestor)) {
      added.Ancestor = a;
      a->AddInheritingVolume(&added);
    }
  }
  return added;
}

}  // namespace rtest
