// Every kind of command on a campaign built and reconciled by commands, in
// seeded random sequences: each step is undone and redone at once (the
// campaign before, then after, with the same objects), and the whole
// sequence is saved into the campaign's file, undone to the start, saved
// again and redone to its end. A refused
// command must leave the campaign as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>

#include "campaign/database/DBAccessDAO.h"
#include "campaign/model/CampaignRecords.h"
#include "campaign/reconcile/CaptionCommands.h"
#include "campaign/reconcile/CreationCommands.h"
#include "campaign/reconcile/DeepCommands.h"
#include "campaign/reconcile/MatchCreationCommands.h"
#include "campaign/reconcile/MatchingCommands.h"
#include "campaign/reconcile/OrderingCommands.h"
#include "campaign/reconcile/PropertyCommands.h"
#include "campaign/reconcile/RemovalCommands.h"
#include "campaign/reconcile/RuleCommands.h"
#include "campaign/reconcile/tests/CommandCampaign.h"
#include "nuvcmn/Modalite.h"

namespace {

using CommandPtr = std::unique_ptr<tide::CCmdVirtual>;

// The dump without empty caption records: a caption change in a new
// language leaves one on undo by design, and readers see no caption there.
std::string SeededDump(const nuvra_wave::CCampaign& c) {
  // Works on the text of the dump, line by line, and leaves the campaign alone. Both sides of each
  // comparison go through the same filter, so an empty caption left by undo does not count as a
  // difference.
  std::istringstream in(rtest::Dump(c));
  std::string out, line;
  while (std::getline(in, line)) {
    // Caption lines can be indented, so the record name is looked for at the first character that
    // is not a blank.
    const std::size_t at = line.find_first_not_of(' ');
    if (at != std::string::npos && line.compare(at, 8, "caption ") == 0) {
      const std::size_t quote = line.find('\'');
      // Everything from the first quote to the end of the line is the text part. One or two empty
      // texts drop the line; a caption with either text filled is kept.
      const std::string texts = line.substr(quote);
      if (texts == "''" || texts == "'' ''") continue;
    }
    out += line + "\n";
  }
  return out;
}

// Each volume's two sources as the campaign holds them.
std::string SourcePaths(const nuvra_wave::CCampaign& c) {
  // Each volume gives two lines, questionnaire source first and then case source, each with the
  // volume number, the path format and the path as stored. A path rewritten from relative to
  // absolute therefore shows as a difference even if it names the same file.
  std::string out;
  for (const auto& wave : c.Waves)
    for (const auto& volume : wave->Volumes)
      for (const auto* info : {&volume->MetaData, &volume->CaseData})
        out += std::to_string(volume->VolumeID) + " " + std::to_string(info->SourceFilePathFormat) + " " +
               info->SourceString + "\n";
  return out;
}

// What the windows show of the campaign: its waves, volumes and matchings,
// its questions and responses in their lists' order with their captions;
// not the order numbers, which a file read numbers afresh, nor the
// campaign's counters, language names and count of responses (a response
// no question holds is not kept).
std::string ShownDump(const nuvra_wave::CCampaign& c) {
  // Starts from the filtered dump, so empty captions are gone already, and then removes what a
  // saved and reread campaign may number or count differently.
  std::istringstream in(SeededDump(c));
  std::string out, line;
  while (std::getline(in, line)) {
    // Searching backwards from position 0 can match only at the start of the line, so these words
    // inside a caption do not drop it.
    if (line.rfind("campaign ", 0) == 0 || line.rfind("language ", 0) == 0 ||
        line.rfind("responses ", 0) == 0)
      continue;
    // Each field is cut from its leading blank up to the next blank: "x order=12 y" becomes "x y".
    // A field at the end of the line is cut to the end. Lines starting with "wave" keep theirs, so
    // the order of waves is still compared.
    for (const char* field : {" order=", " maxOrder="}) {
      const std::size_t at = line.find(field);
      if (at == std::string::npos || line.compare(0, 4, "wave") == 0) continue;
      const std::size_t end = line.find(' ', at + 1);
      line.erase(at, end == std::string::npos ? std::string::npos : end - at);
    }
    out += line + "\n";
  }
  return out;
}

// Order numbers are unique and follow the lists: questions in the campaign,
// responses in their question.
std::string SeededOrderFault(const nuvra_wave::CCampaign& c) {
  // Each number must be greater than the one before it, so duplicates are faults too, while gaps
  // such as 1, 2, 5 are allowed. The first fault is returned as text, and an empty text means
  // none.
  for (std::size_t i = 1; i < c.Questions.size(); ++i)
    if (c.Questions[i]->Order <= c.Questions[i - 1]->Order)
      return "question " + std::to_string(c.Questions[i]->QuestionID) + " order " +
             std::to_string(c.Questions[i]->Order) + " after " + std::to_string(c.Questions[i - 1]->Order);
  // Responses are compared only within their question, so the numbers may start again in the next
  // one.
  for (const auto& q : c.Questions)
    for (std::size_t i = 1; i < q->Modalities.size(); ++i)
      if (q->Modalities[i]->ModalityOrder <= q->Modalities[i - 1]->ModalityOrder)
        return "response " + std::to_string(q->Modalities[i]->ModalityID) + " of question " +
               std::to_string(q->QuestionID);
  return {};
}

// The campaign under test together with the one source of chance for a sequence. All choices draw
// from this generator, so a seed repeats its sequence; an added, removed or moved draw changes
// what follows for every seed. The campaign is held by reference and must outlive the run.
struct SSeededRun {
  rtest::SCommandCampaign& s;
  std::mt19937 rng;

  // Gives 0 to n - 1. For n of 0 or less it gives 0 without drawing.
  int Below(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng); }
  // Null for an empty list, which the factories turn into a skipped step. The pointer belongs to
  // the campaign, not to the caller.
  template <class T>
  T* Pick(const std::vector<T*>& items) {
    return items.empty() ? nullptr : items[static_cast<std::size_t>(Below(static_cast<int>(items.size())))];
  }
  std::vector<nuvra_wave::CVolume*> Volumes() {
    std::vector<nuvra_wave::CVolume*> out;
    for (const auto& w : s.c.Waves)
      for (const auto& v : w->Volumes) out.push_back(v.get());
    return out;
  }
  std::vector<nuvra_wave::CWave*> Waves() {
    std::vector<nuvra_wave::CWave*> out;
    for (const auto& w : s.c.Waves) out.push_back(w.get());
    return out;
  }
  std::vector<nuvra_wave::CQuestion*> Questions() {
    std::vector<nuvra_wave::CQuestion*> out;
    for (const auto& q : s.c.Questions) out.push_back(q.get());
    return out;
  }
  // A question with at least `n` responses.
  nuvra_wave::CQuestion* QuestionWithResponses(std::size_t n = 1) {
    // The questions are filtered before the draw, so one draw is enough and null means that no
    // question has so many responses.
    std::vector<nuvra_wave::CQuestion*> out;
    for (const auto& q : s.c.Questions)
      if (q->Modalities.size() >= n) out.push_back(q.get());
    return Pick(out);
  }
  // Accepts the null of a failed question pick and passes it on, so a caller needs to check only
  // the response.
  nuvra_wave::CModality* Response(nuvra_wave::CQuestion* q) { return q ? Pick(q->Modalities) : nullptr; }
  // A volume whose source can be read, and one of its source questions.
  nuvra_wave::CVolume* SourceVolume() {
    // Draws one volume and does not try another if its source is missing, unreadable or without
    // questions. The source is read into the volume when needed, so later steps find it there.
    nuvra_wave::CVolume* v = Pick(Volumes());
    if (!v || !tide::ReadVolumeSourceIfEmpty(*v, 1, 1033) || !v->SourceQuestionnaire ||
        v->SourceQuestionnaire->GetNbreQuestion() == 0)
      return nullptr;
    return v;
  }
  // Only for a volume that SourceVolume returned: that check guarantees a questionnaire with at
  // least one question.
  const CQuestion* SourceQuestion(nuvra_wave::CVolume* v) {
    return &v->SourceQuestionnaire->GetQuestion(Below(v->SourceQuestionnaire->GetNbreQuestion()));
  }
  // Null when the source question has no responses; the callers then give up the step.
  const CModalite* SourceResponse(const CQuestion* q) {
    return q->GetNbreModalite() == 0 ? nullptr : &q->GetModalite(Below(q->GetNbreModalite()));
  }
  // The member pointer names the list to search, question matchings or response matchings, so one
  // function serves both. The lists of all volumes are joined before the draw, which gives each
  // matching the same chance whatever volume it is in.
  template <class M>
  M* Matching(const std::vector<std::unique_ptr<M>> nuvra_wave::CVolume::*list) {
    std::vector<M*> all;
    for (nuvra_wave::CVolume* v : Volumes())
      for (const auto& m : v->*list) all.push_back(m.get());
    return Pick(all);
  }
  // One of a thousand texts, "t0" to "t999", so a change may now and then set the text that is
  // already there.
  std::string Text() { return "t" + std::to_string(Below(1000)); }
};

using Factory = std::function<CommandPtr(SSeededRun&)>;

// The table is built once and its positions serve as the numbers of the kinds, both in the
// shuffled plan and in the counts of use. A factory looks at the campaign as it is when called and
// returns null if nothing fits. Reordering or adding entries changes what each seed does.
const std::vector<std::pair<const char*, Factory>>& SeededFactories() {
  using namespace tide;
  static const std::vector<std::pair<const char*, Factory>> table = {
      {"unreconcile volume", [](SSeededRun& r) -> CommandPtr {
         auto* v = r.Pick(r.Volumes());
         return v ? std::make_unique<CCmdUnreconcileVolume>(&r.s.c, v->VolumeID, r.Below(2) == 1) : nullptr;
       }},
      {"remove volume", [](SSeededRun& r) -> CommandPtr {
         auto* v = r.Pick(r.Volumes());
         return v ? std::make_unique<CCmdRemoveVolume>(&r.s.c, v->VolumeID, r.Below(2) == 1) : nullptr;
       }},
      {"change question", [](SSeededRun& r) -> CommandPtr {
         auto* q = r.Pick(r.Questions());
         static const int codes[] = {2, 3, 11, 21};
         const int code = codes[r.Below(4)];
         // The value has to suit the property: codes 2 and 21 get a text, codes 3 and 11 a number
         // from 0 to 8 written as text.
         return q ? std::make_unique<CCmdChangeQuestion>(&r.s.c, q, code,
                                                         CValue(code == 2 || code == 21 ? r.Text() : std::to_string(r.Below(9))))
                  : nullptr;
       }},
      {"change response", [](SSeededRun& r) -> CommandPtr {
         auto* m = r.Response(r.QuestionWithResponses());
         static const int codes[] = {3, 4, 8};
         const int code = codes[r.Below(3)];
         // Code 3 gets a text that reads as a number, the other two a free text.
         return m ? std::make_unique<CCmdChangeModality>(&r.s.c, m, code, CValue(code == 3 ? std::string("1.5") : r.Text()))
                  : nullptr;
       }},
      {"change wave", [](SSeededRun& r) -> CommandPtr {
         auto* w = r.Pick(r.Waves());
         return w ? std::make_unique<CCmdChangeWave>(&r.s.c, w, 0, CValue(r.Text())) : nullptr;
       }},
      {"change campaign", [](SSeededRun& r) -> CommandPtr {
         return std::make_unique<CCmdChangeCampaign>(&r.s.c, 2, CValue(r.Text()));
       }},
      {"change language", [](SSeededRun& r) -> CommandPtr {
         std::vector<nuvra_wave::CLanguage*> languages;
         for (const auto& l : r.s.c.Languages) languages.push_back(l.get());
         auto* l = r.Pick(languages);
         return l ? std::make_unique<CCmdChangeLanguage>(&r.s.c, l, r.Below(2) ? 2 : 3, CValue(r.Text())) : nullptr;
       }},
      {"change volume", [](SSeededRun& r) -> CommandPtr {
         auto* v = r.Pick(r.Volumes());
         if (!v) return nullptr;
         // Half of the steps set property 0 to a text; the rest set property 9 or 12 to true or
         // false.
         if (r.Below(2)) return std::make_unique<CCmdChangeVolume>(&r.s.c, v, 0, VolumePropertyValue(r.Text()));
         return std::make_unique<CCmdChangeVolume>(&r.s.c, v, r.Below(2) ? 9 : 12, VolumePropertyValue(r.Below(2) == 1));
       }},
      {"remove wave", [](SSeededRun& r) -> CommandPtr {
         auto* w = r.Pick(r.Waves());
         return w ? std::make_unique<CCmdRemoveWave>(&r.s.c, w->WaveID) : nullptr;
       }},
      {"prepare default language", [](SSeededRun& r) -> CommandPtr {
         return std::make_unique<CCmdPrepDefLang>(&r.s.c);
       }},
      {"question caption", [](SSeededRun& r) -> CommandPtr {
         auto* q = r.Pick(r.Questions());
         // One of two languages is chosen. Where the question has no caption in it yet, undo can
         // leave the empty record that SeededDump filters out.
         return q ? std::make_unique<CCmdChangeQuestionShortCaption>(&r.s.c, q, kQuestionShortCaptionCode,
                                                                     CCaptionValue(r.Text(), r.Below(2) ? 1033 : 1036))
                  : nullptr;
       }},
      {"response caption", [](SSeededRun& r) -> CommandPtr {
         auto* m = r.Response(r.QuestionWithResponses());
         return m ? std::make_unique<CCmdChangeModalityShortCaption>(&r.s.c, m, kModalityShortCaptionCode,
                                                                     CCaptionValue(r.Text(), r.Below(2) ? 1033 : 1036))
                  : nullptr;
       }},
      {"add language", [](SSeededRun& r) -> CommandPtr {
         // A language the campaign lacks, as the languages dialog offers.
         const std::int32_t id = r.Below(2) ? 1036 : 1031;
         // Once the campaign has the language, the step is skipped until an undo or another
         // command takes it away.
         return r.s.c.FindLanguage(id) ? nullptr
                                       : std::make_unique<CCmdAddLanguage>(&r.s.c, id, r.Below(3) == 0, "L", "l");
       }},
      {"new chapter", [](SSeededRun& r) -> CommandPtr {
         // Half of the chapters name no volume. The position runs from -1 to 4, so a negative one
         // and one beyond a short list both come up.
         return std::make_unique<CCmdCreateChapter>(&r.s.c, r.Below(2) ? r.Pick(r.Volumes()) : nullptr, "chapter",
                                                    r.Below(6) - 1);
       }},
      {"new question", [](SSeededRun& r) -> CommandPtr {
         auto* v = r.SourceVolume();
         return v ? std::make_unique<CCmdNewQuestion>(&r.s.c, v, r.SourceQuestion(v)) : nullptr;
       }},
      {"new response", [](SSeededRun& r) -> CommandPtr {
         auto* v = r.SourceVolume();
         auto* q = r.Pick(r.Questions());
         const CModalite* source = v ? r.SourceResponse(r.SourceQuestion(v)) : nullptr;
         // The target question is picked apart from the source, so the new response may come from
         // a source question that has nothing to do with it.
         return source && q ? std::make_unique<CCmdNewModality>(&r.s.c, v, q, source, r.Below(6) - 1) : nullptr;
       }},
      {"create question matching", [](SSeededRun& r) -> CommandPtr {
         // As the page does it: only what the volume does not see matched.
         auto* v = r.SourceVolume();
         auto* q = r.Pick(r.Questions());
         // A second matching over the same range would be the very fault that SeededDoubleMatching
         // reports, so a question the volume already sees matched is passed over.
         if (!v || !q || v->FindQuestionMatchingAt(q->QuestionID, v->VolumeID)) return nullptr;
         // One response that is already matched is enough to give up the step, even if the
         // question itself is free.
         for (const nuvra_wave::CModality* m : q->Modalities)
           if (v->FindModalityMatchingAt(m->ModalityID, v->VolumeID)) return nullptr;
         return std::make_unique<CCmdCreateQuesMatching>(rtest::Context(r.s.c), v, q, r.SourceQuestion(v));
       }},
      {"create response matching", [](SSeededRun& r) -> CommandPtr {
         auto* v = r.SourceVolume();
         auto* m = r.Response(r.QuestionWithResponses());
         const CModalite* source = v ? r.SourceResponse(r.SourceQuestion(v)) : nullptr;
         // The source may be null because no volume was readable or because the source question
         // has no responses; either way the step is skipped.
         if (!source || !m || v->FindModalityMatchingAt(m->ModalityID, v->VolumeID)) return nullptr;
         return std::make_unique<CCmdCreateModMatching>(rtest::Context(r.s.c), v, m, source);
       }},
      {"break response matching", [](SSeededRun& r) -> CommandPtr {
         auto* v = r.Pick(r.Volumes());
         auto* m = r.Response(r.QuestionWithResponses());
         if (!v || !m) return nullptr;
         const auto* seen = v->FindModalityMatchingAt(m->ModalityID, v->VolumeID);
         // Passes the source response the volume sees, or an empty text if it sees none. The pair
         // is drawn blindly, so the command also meets responses that are not matched in this
         // volume.
         return std::make_unique<CCmdBreakModMatching>(&r.s.c, v, m, seen ? seen->ModalitySourceID : std::string());
       }},
      {"break question matching", [](SSeededRun& r) -> CommandPtr {
         auto* v = r.Pick(r.Volumes());
         auto* q = r.Pick(r.Questions());
         if (!v || !q) return nullptr;
         const auto* seen = v->FindQuestionMatchingAt(q->QuestionID, v->VolumeID);
         return std::make_unique<CCmdBreakQuesMatching>(&r.s.c, v, q, seen ? seen->SourceID : std::string());
       }},
      {"remove response matching", [](SSeededRun& r) -> CommandPtr {
         // Draws an existing matching rather than a volume and an item, so there is something to
         // remove whenever the campaign has any response matching.
         auto* m = r.Matching(&nuvra_wave::CVolume::ModalityMatchings);
         return m ? std::make_unique<CCmdRemoveModalityMatching>(&r.s.c, m) : nullptr;
       }},
      {"remove question matching", [](SSeededRun& r) -> CommandPtr {
         auto* m = r.Matching(&nuvra_wave::CVolume::QuestionMatchings);
         return m ? std::make_unique<CCmdRemoveQuestionMatching>(&r.s.c, m) : nullptr;
       }},
      {"merge responses", [](SSeededRun& r) -> CommandPtr {
         auto* q = r.QuestionWithResponses(2);
         auto* v = r.Pick(r.Volumes());
         if (!q || !v) return nullptr;
         auto* a = r.Response(q);
         auto* b = r.Response(q);
         // Two separate draws can hit the same response, and merging one with itself is no case to
         // test, so that step is skipped.
         return a != b ? std::make_unique<CCmdMergeModalities>(&r.s.c, v, a, b) : nullptr;
       }},
      {"remove duplicate response", [](SSeededRun& r) -> CommandPtr {
         auto* q = r.QuestionWithResponses(2);
         auto* v = r.Pick(r.Volumes());
         if (!q || !v) return nullptr;
         auto* a = r.Response(q);
         auto* b = r.Response(q);
         return a != b ? std::make_unique<CCmdRemoveDuplicateModality>(&r.s.c, r.s.c.FindWave(v->WaveID), v, q, a, b)
                       : nullptr;
       }},
      {"remove duplicate question", [](SSeededRun& r) -> CommandPtr {
         std::vector<nuvra_wave::CQuestion*> questions;
         // The wave question is left out, so it is never offered as either side of a duplicate.
         for (auto* q : r.Questions())
           if (q->QuestionID != nuvra_wave::kWaveQuestionID) questions.push_back(q);
         if (questions.size() < 2) return nullptr;
         // Shuffling and taking the first two gives two different questions without drawing again.
         std::shuffle(questions.begin(), questions.end(), r.rng);
         return std::make_unique<CCmdRemoveDuplicateQuestion>(&r.s.c, questions[0], questions[1]);
       }},
      {"deep break response", [](SSeededRun& r) -> CommandPtr {
         auto* q = r.QuestionWithResponses();
         auto* v = r.Pick(r.Volumes());
         // The question has at least one response, so the response passed here is not null.
         return q && v ? std::make_unique<CCmdDeepBreakModMatching>(&r.s.c, q, r.Response(q), nullptr, v->VolumeID)
                       : nullptr;
       }},
      {"deep break question", [](SSeededRun& r) -> CommandPtr {
         auto* q = r.Pick(r.Questions());
         auto* v = r.Pick(r.Volumes());
         return q && v ? std::make_unique<CCmdDeepBreakQuesMatching>(&r.s.c, q, nullptr, v->VolumeID) : nullptr;
       }},
      {"deep rematch response", [](SSeededRun& r) -> CommandPtr {
         auto* q = r.QuestionWithResponses();
         auto* v = r.Pick(r.Volumes());
         return q && v ? std::make_unique<CCmdDeepRematchModality>(rtest::Context(r.s.c), v, q, nullptr, r.Response(q))
                       : nullptr;
       }},
      {"deep rematch question", [](SSeededRun& r) -> CommandPtr {
         auto* q = r.Pick(r.Questions());
         auto* v = r.Pick(r.Volumes());
         return q && v ? std::make_unique<CCmdDeepRematchQuestion>(rtest::Context(r.s.c), v, q) : nullptr;
       }},
      {"move response", [](SSeededRun& r) -> CommandPtr {
         auto* q = r.QuestionWithResponses();
         return q ? std::make_unique<CCmdMoveResponse>(&r.s.c, q, r.Response(q), r.Below(2) == 1) : nullptr;
       }},
      {"swap responses", [](SSeededRun& r) -> CommandPtr {
         auto* q = r.QuestionWithResponses(2);
         // The two draws may give the same response; unlike merging, swapping a response with
         // itself is tried, and it must be refused cleanly or survive undo and redo.
         return q ? std::make_unique<CCmdSwapResponseOrder>(&r.s.c, r.Response(q), r.Response(q)) : nullptr;
       }},
      {"sort responses", [](SSeededRun& r) -> CommandPtr {
         auto* q = r.QuestionWithResponses();
         auto* w = r.Pick(r.Waves());
         return q && w ? std::make_unique<CCmdSortResponses>(&r.s.c, w, q, r.Below(2), r.Below(2), r.Below(2) == 1)
                       : nullptr;
       }},
      {"responses as in the source", [](SSeededRun& r) -> CommandPtr {
         // With fewer than two responses there is no order to restore.
         auto* q = r.QuestionWithResponses(2);
         auto* w = r.Pick(r.Waves());
         return q && w ? std::make_unique<CCmdReorderQuesModalities>(&r.s.c, w, q) : nullptr;
       }},
      {"questions as in the source", [](SSeededRun& r) -> CommandPtr {
         auto* w = r.Pick(r.Waves());
         return w ? std::make_unique<CCmdOrderCampaignQuestions>(&r.s.c, w) : nullptr;
       }},
      {"all responses as in the source", [](SSeededRun& r) -> CommandPtr {
         auto* w = r.Pick(r.Waves());
         return w ? std::make_unique<CCmdOrderCampaignModalities>(&r.s.c, w) : nullptr;
       }},
  };
  return table;
}

// No volume holds two matchings of one item that overlap.
std::string SeededDoubleMatching(const nuvra_wave::CCampaign& c) {
  // Each matching is compared with the later ones of the same volume, which visits every pair
  // once. The result is the first fault as text, or an empty text.
  for (const auto& w : c.Waves)
    for (const auto& v : w->Volumes) {
      // Two ranges overlap unless one ends before the other starts. The ends belong to the range:
      // with volumes in the order 1, 2, 3, the ranges 1-2 and 2-3 overlap in volume 2, while 1-1
      // and 2-3 do not. The campaign's own volume order decides, not the size of the numbers.
      auto overlap = [&](const auto& a, const auto& b) {
        return !c.IsVolumeBefore(a->EndVolumeID, b->StartVolumeID) && !c.IsVolumeBefore(b->EndVolumeID, a->StartVolumeID);
      };
      for (std::size_t i = 0; i < v->ModalityMatchings.size(); ++i)
        for (std::size_t j = i + 1; j < v->ModalityMatchings.size(); ++j)
          if (v->ModalityMatchings[i]->ModalityID == v->ModalityMatchings[j]->ModalityID &&
              overlap(v->ModalityMatchings[i], v->ModalityMatchings[j]))
            return "response " + std::to_string(v->ModalityMatchings[i]->ModalityID) + " in volume " + std::to_string(v->VolumeID);
      for (std::size_t i = 0; i < v->QuestionMatchings.size(); ++i)
        for (std::size_t j = i + 1; j < v->QuestionMatchings.size(); ++j)
          if (v->QuestionMatchings[i]->QuestionID == v->QuestionMatchings[j]->QuestionID &&
              overlap(v->QuestionMatchings[i], v->QuestionMatchings[j]))
            return "question " + std::to_string(v->QuestionMatchings[i]->QuestionID) + " in volume " + std::to_string(v->VolumeID);
    }
  return {};
}

// Every question and response appears in a volume of the campaign, and every
// merging joins responses of the campaign, as the file's relations require.
std::string SeededDanglingAppearance(const nuvra_wave::CCampaign& c) {
  // Empty places in the lists are passed over. Questions and responses need the volume they appear
  // in; a merging needs three things, its master, its child and its volume. A removal that forgets
  // one of them is caught here before any file is written.
  for (const auto& q : c.Questions)
    if (q && !c.FindVolume(q->AppearanceVolumeID)) return "question " + q->Shortcut;
  for (const auto& r : c.Modalities)
    if (r && !c.FindVolume(r->AppearanceVolumeID)) return "response " + std::to_string(r->ModalityID);
  for (const auto& m : c.ModalityMergings)
    if (m && (!c.FindModality(m->MasterModalityID) || !c.FindModality(m->ChildModalityID) ||
              !c.FindVolume(m->MergeVolumeID)))
      return "merging " + std::to_string(m->MasterModalityID) + "/" + std::to_string(m->ChildModalityID);
  return {};
}

// One seeded sequence; stops at the first fault. Every sequence ends saved
// and reopened; a `full` one also saves into the file it was written to at
// the start, compares that with a new file, and saves its undoing too.
void RunSeededSequence(unsigned seed, int steps, std::vector<int>& used, bool full) {
  // The trace puts the seed into each failure message, which is what is needed to run that
  // sequence again.
  SCOPED_TRACE("seed " + std::to_string(seed));
  rtest::SCommandCampaign s(true, true);
  SSeededRun run{s, std::mt19937(seed)};
  const auto& factories = SeededFactories();
  const std::string start = SeededDump(s.c);
  const std::string path = s.folder.Path() + "/seeded.vad", fresh = s.folder.Path() + "/fresh.vad";
  // Written before the first command, so that the save at the end has to bring an existing file up
  // to date with all the changes at once.
  if (full) rtest::CreateCampaignFileFromTemplate(path, s.c);
  // Building the campaign may have left commands in the history. They are not part of the
  // sequence, so its undoing stops at this count.
  const int startUndo = s.history.GetUndoCount();
  // Each kind once per round, in a seeded order.
  std::vector<int> kinds;
  // Whole rounds are added until there are enough kinds, so the list may be longer than the steps.
  // With as many steps as kinds, one round is made and each kind gets exactly one turn.
  for (int round = 0; static_cast<int>(kinds.size()) < steps; ++round) {
    std::vector<int> all(factories.size());
    for (std::size_t k = 0; k < all.size(); ++k) all[k] = static_cast<int>(k);
    std::shuffle(all.begin(), all.end(), run.rng);
    kinds.insert(kinds.end(), all.begin(), all.end());
  }
  for (int step = 0; step < steps; ++step) {
    const int kind = kinds[static_cast<std::size_t>(step)];
    // The command is made only now, since its pointers and choices must fit the campaign that the
    // earlier steps left.
    CommandPtr command = factories[static_cast<std::size_t>(kind)].second(run);
    // A kind that finds nothing to work on is skipped and not counted as used, though its draws
    // have moved the generator on.
    if (!command) continue;
    SCOPED_TRACE(std::string("step ") + std::to_string(step) + ": " + factories[static_cast<std::size_t>(kind)].first);
    const std::string before = SeededDump(s.c);
    // The dump compares contents, this compares the objects themselves. Commands hold plain
    // pointers to volumes, questions and responses, so an undo that put back equal copies would
    // leave other commands in the history pointing at the wrong objects.
    const auto objects = rtest::CampaignObjects(s.c);
    const int undoable = s.history.GetUndoCount();
    tide::CCmdVirtual* raw = command.get();
    (void)raw;
    // A refusal is a valid outcome, as the factories do not check all that a command requires. It
    // then has to leave both the campaign and the number of undoable commands unchanged.
    if (!rtest::Run(s.history, std::move(command))) {
      if (std::getenv("NUV_SEED_TRACE")) std::printf("seed %u step %d %s refused\n", seed, step, factories[static_cast<std::size_t>(kind)].first);
      ASSERT_EQ(SeededDump(s.c), before) << "a refused command changed the campaign";
      ASSERT_EQ(s.history.GetUndoCount(), undoable);
      continue;
    }
    ++used[static_cast<std::size_t>(kind)];
    // NUV_SEED_TRACE prints the campaign after each step, to follow a failing seed.
    if (std::getenv("NUV_SEED_TRACE")) std::printf("seed %u step %d %s\n%s\n", seed, step, factories[static_cast<std::size_t>(kind)].first, rtest::Dump(s.c).c_str());
    // These two checks let the step go on to its undo and redo, so one run can show more about the
    // fault; a wrong order ends the sequence at once.
    EXPECT_EQ(SeededDoubleMatching(s.c), "");
    EXPECT_EQ(SeededDanglingAppearance(s.c), "");
    ASSERT_EQ(SeededOrderFault(s.c), "");
    // Taken before the undo, as this is the state that redo must reach again.
    const std::string after = SeededDump(s.c);
    const auto objectsAfter = rtest::CampaignObjects(s.c);
    // Undo is compared with the state before the step and redo with the state after it, in
    // contents and in objects. The step ends redone, so the next one builds on it.
    ASSERT_TRUE(s.history.UndoLastCommandGroup());
    ASSERT_EQ(SeededDump(s.c), before);
    ASSERT_EQ(rtest::CampaignObjects(s.c), objects);
    ASSERT_EQ(SeededOrderFault(s.c), "") << "undone";
    ASSERT_TRUE(s.history.RedoLastCommandGroup());
    ASSERT_EQ(SeededDump(s.c), after);
    ASSERT_EQ(rtest::CampaignObjects(s.c), objectsAfter);
  }
  // The state that the last redo must reach again. The path formats set below go straight into the
  // volumes and not through the history, so undoing the sequence leaves them as they are.
  const std::string end = SeededDump(s.c);
  // Sources stored relative to the campaign file, as the wizard stores them.
  for (const auto& wave : s.c.Waves)
    for (const auto& volume : wave->Volumes)
      for (auto* info : {&volume->MetaData, &volume->CaseData})
        if (!info->SourceString.empty()) info->SourceFilePathFormat = nuvra_wave::VolumeSourceInfo::kPathRelative;
  // The file open since the start takes the result, then its undoing; the
  // file reopened holds the campaign as it was on screen.
  std::unique_ptr<nuvra_wave::CCampaign> reopened;
  if (full) {
    // The open file is saved over with all the changes of the sequence, compared with a new file
    // of the same campaign, and read back for the comparisons that follow.
    rtest::ExpectSavedInPlace(s.c, path, fresh, &reopened);
  } else {
    // The short form writes the file for the first time here, so it tests writing and reading but
    // not the updating of an existing file.
    rtest::CreateCampaignFileFromTemplate(path, s.c);
    reopened = vadtest::ReadCampaignFile(path);
  }
  // The full dump would differ here without any fault, because reading numbers the orders afresh;
  // only what the windows show has to agree.
  ASSERT_EQ(ShownDump(*reopened), ShownDump(s.c)) << "reopened";
  ASSERT_EQ(SourcePaths(*reopened), SourcePaths(s.c)) << "reopened";
  // Opened from another folder by a relative name and saved there, the file
  // still reads the same by its full name.
  {
    // The working folder belongs to the whole process, so it is remembered here and has to be put
    // back whatever the outcome, or later sequences would resolve relative names elsewhere.
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::create_directories(s.folder.Path() + "/elsewhere");
    std::filesystem::current_path(s.folder.Path() + "/elsewhere");
    tide::CDBAccessDAO relative;
    // Seen from the new folder, this name leads to the same file as the full path above.
    relative.SetDatabasePath("../seeded.vad");
    nuvra_wave::CCampaign byRelativeName;
    // The results are kept instead of asserted on the spot: a failed assertion returns from the
    // function and would skip the way back to the old folder. A failed opening also stops the
    // reading and the saving.
    const bool read = relative.Open() && relative.ReadAll(byRelativeName);
    const bool saved = read && relative.SaveAll(byRelativeName);
    relative.Close();
    // Put back only after the database is closed, as its relative name makes sense from the other
    // folder alone.
    std::filesystem::current_path(here);
    ASSERT_TRUE(read && saved) << relative.GetLastErrorText();
    ASSERT_EQ(ShownDump(byRelativeName), ShownDump(s.c)) << "reopened by a relative name";
    ASSERT_EQ(SourcePaths(byRelativeName), SourcePaths(s.c)) << "reopened by a relative name";
    // Reads the file by its full name once more, to show that saving under a relative name did not
    // rewrite the sources relative to the wrong folder.
    ASSERT_EQ(SourcePaths(*vadtest::ReadCampaignFile(path)), SourcePaths(s.c)) << "saved by a relative name";
  }
  // Counts the commands actually recorded. Skipped and refused steps add nothing, so this can be
  // less than the number of steps.
  const int done = s.history.GetUndoCount() - startUndo;
  // Until now each command was undone right after it ran. Here they are undone from last to first,
  // each meeting the state that the later ones left behind.
  for (int i = 0; i < done; ++i) ASSERT_TRUE(s.history.UndoLastCommandGroup());
  ASSERT_EQ(SeededDump(s.c), start);
  if (full) {
    // The file still holds the end of the sequence, so this save must take out what was added and
    // put back what was removed.
    rtest::ExpectSavedInPlace(s.c, path, fresh, &reopened);
    ASSERT_EQ(ShownDump(*reopened), ShownDump(s.c)) << "reopened at the start";
  }
  // Redoes the sequence in its old order, over objects that the long undo brought back, and must
  // arrive at the same end.
  for (int i = 0; i < done; ++i) ASSERT_TRUE(s.history.RedoLastCommandGroup());
  ASSERT_EQ(SeededDump(s.c), end);
}

}  // namespace

// Seeds 1 to 400 (NUV_SEEDS sets another last seed, NUV_SEED_FIRST the first);
// the seeds that once failed run whatever the range. The once-failing seeds
// and every tenth take the full round of saves; NUV_SEEDS_FULL makes them all.
TEST(SeededCommands, EveryKindOnAReconciledCampaignUndoesAndRedoes) {
  static constexpr int kOnceFailed[] = {31, 49, 147, 182, 218, 220, 241, 277, 281, 287, 298, 357};
  const char* env = std::getenv("NUV_SEEDS");
  // A text without a number reads as 0, which empties the range and leaves only the once-failing
  // seeds.
  const int seeds = env ? std::atoi(env) : 400;
  const char* first = std::getenv("NUV_SEED_FIRST");  // to rerun one failing seed
  // To repeat seed 57 in the range, set both ends to 57. The once-failing seeds outside the range
  // still run before it.
  const int from = first ? std::atoi(first) : 1;
  const bool allFull = std::getenv("NUV_SEEDS_FULL") != nullptr;
  const auto onceFailed = [&](int seed) {
    return std::find(std::begin(kOnceFailed), std::end(kOnceFailed), seed) != std::end(kOnceFailed);
  };
  // One tally for all sequences: a kind may be skipped or refused under one seed and run under
  // another, so only the sum says whether it was tested.
  std::vector<int> used(SeededFactories().size(), 0);
  // As many steps as kinds, so a sequence is exactly one shuffled round of the table.
  const int steps = static_cast<int>(SeededFactories().size());
  for (int seed : kOnceFailed) {
    if (seed >= from && seed <= seeds) continue;  // runs in the range
    RunSeededSequence(static_cast<unsigned>(seed), steps, used, true);
    // A fatal failure returns only from the sequence, not from the test, so it is asked for here;
    // otherwise the remaining seeds would run on.
    if (HasFatalFailure()) return;
  }
  for (int seed = from; seed <= seeds; ++seed) {
    // Seed 30 takes the full round as a tenth and 31 because it once failed, while 32 takes the
    // short one unless all are made full.
    RunSeededSequence(static_cast<unsigned>(seed), steps, used, allFull || seed % 10 == 0 || onceFailed(seed));
    if (HasFatalFailure()) return;
  }
  // Every kind ran at least once when enough seeds ran.
  if (seeds >= 12 && !first)
    for (std::size_t k = 0; k < used.size(); ++k) EXPECT_GT(used[k], 0) << SeededFactories()[k].first;
}
