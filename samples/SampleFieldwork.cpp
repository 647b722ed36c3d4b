/*
 * Walks seeded respondents through the interview engine and stores the interviews that the quota
 * lets through. RunFieldwork prepares the file, the other-specify texts and the quota, then for
 * each seed lets Avancer move to a slot and AnswerAtSlot fill it until the walk stops. One random
 * sequence serves a whole walk, so an extra or missing draw changes that seed's later answers. The
 * interviews share one transaction, rolled back on the first failure.
 */
#include "samples/SampleFieldwork.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/DebugWindow.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Quota.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/jet/Value.h"
#include "samples/CoffeeSurvey.h"

namespace nuvsample {

namespace {

using Err = CMasqueSaisie::ErrorPtr;

std::string Number(double v, int decimals) {
  char buffer[64];
  // to_chars ignores the locale, so the decimal separator is a point everywhere. It writes no
  // terminator, hence the string built from two pointers.
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// What respondents say in their own words, by question; other questions get
// the general remarks.
const std::map<std::string_view, std::vector<const char*>> kOpenTexts = {
    {"POURQUOI",
     {"Pour me réveiller le matin.", "J’aime le goût, tout simplement.",
      "C’est une habitude depuis l’université.", "Pour la pause avec les collègues.",
      "Ça m’aide à tenir l’après-midi.", "Par plaisir, surtout le week-end."}},
    {"AIME",
     {"Le goût corsé.", "Le prix raisonnable.", "On la trouve partout.",
      "L’arôme quand on ouvre le paquet.", "Elle est douce, sans amertume.", "Le côté équitable."}},
    {"AMELIORER",
     {"Moins d’emballage.", "Des prix plus bas.", "Plus de cafés bio en rayon.",
      "Des capsules recyclables.", "Rien, tout va bien."}},
};
const std::vector<const char*> kRemarks = {
    "Questionnaire un peu long.", "Rien à ajouter.", "Très intéressant, merci.",
    "Certaines questions se ressemblent.", "Bonne idée de parler du café !"};

// The other-specify texts respondents give, by semi-open question.
const std::map<std::string_view, std::vector<const char*>> kOtherTexts = {
    {"PROFESSION", {"Intermittent du spectacle", "En congé parental", "Agriculteur"}},
    {"TYPES", {"Café turc", "Cold brew"}},
    {"LIEUX", {"Chez des amis", "À la salle de sport"}},
    {"BOISSONS", {"Maté", "Lait chaud au miel"}},
    {"NOTOR", {"Starbucks", "Illy", "Segafredo"}},
    {"TYPEMACHINE", {"Machine à dosettes souples", "Percolateur"}},
    {"MAGASIN", {"Marché", "Épicerie fine"}},
};

// Takes exactly one draw on either path.
std::string OpenText(const CQuestion& q, CRandomSequence& rng) {
  if (q.GetShortcut() == "EMAIL")
    return "repondant" + std::to_string(rng.NextBelow(100000)) + "@exemple.fr";
  const auto it = kOpenTexts.find(q.GetShortcut());
  const std::vector<const char*>& texts = it != kOpenTexts.end() ? it->second : kRemarks;
  return texts[static_cast<std::size_t>(rng.NextBelow(static_cast<int>(texts.size())))];
}

// Routing scripts that fail are a fault of the sample.
class CScriptErrors : public IMasqueDebugWindow {
 public:
  long PostDebugMessage(int message, long, const std::string& text) override {
    // Other messages are ignored. Only the first error is kept, and RunFieldwork reads it once the
    // walk has stopped.
    if (message == kInfiniteRecursion || message == kUnknownShortcutInScript ||
        message == kScriptRunTimeError)
      if (m_first.empty()) m_first = std::to_string(message) + " " + text;
    return 0;
  }
  long PostScriptError(const SScriptError& error) override {
    if (m_first.empty())
      m_first = "script error " + std::to_string(error.code) + " in: " + error.script;
    return 0;
  }
  std::string m_first;
};

// Adds each semi-open question's other texts to the file (their codes from
// the store) and to the questionnaire the walks use.
bool AddOtherTexts(CDBStructure& db, CQuestionnaire& q, std::string& error) {
  // Owns the new answers until the save has succeeded; owners[k] is the question that texts[k]
  // belongs to.
  std::vector<std::unique_ptr<CSemiOpen>> texts;
  std::vector<CQuestion*> owners;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    CQuestion* question = q.GetAdrQuestion(i);
    const auto it = kOtherTexts.find(question->GetShortcut());
    if (!question->m_semiOpen || it == kOtherTexts.end()) continue;
    for (const char* text : it->second) {
      auto so = std::make_unique<CSemiOpen>(0, text);
      so->SetShortCaption(kFrench, text);
      so->m_language = kFrench;
      so->m_questionId = question->GetCodeQuestion();
      texts.push_back(std::move(so));
      owners.push_back(question);
    }
  }
  // Borrowed pointers, so `texts` must keep its objects until the save returns.
  std::vector<CModalite*> rows;
  for (auto& so : texts) rows.push_back(so.get());
  if (!db.SaveSemiOpenResponses(rows, q)) {
    error = "other-specify texts: " + db.GetLastError();
    return false;
  }
  // Handed over only after the save, because AnswerAtSlot builds its answer codes from the ids the
  // store gave.
  for (std::size_t k = 0; k < texts.size(); ++k) owners[k]->AddSemiOpen(std::move(texts[k]));
  return true;
}

}  // namespace

CRandomSequence Respondent(int seed) {
  // The unsigned product wraps modulo 2^32, and the odd factor keeps different seeds different:
  // seed 1 gives 2654435761, seed 2 gives 1013904226.
  return CRandomSequence(static_cast<std::uint32_t>(seed) * 2654435761u);
}

std::int32_t VersionOfSeed(int seed) { return seed % 2 ? kVersionFull : kVersionShort; }

// Seeds 3, 11, 19 and so on are English. They are all odd, so English interviews always use the
// full version.
std::uint32_t LanguageOfSeed(int seed) { return seed % 8 == 3 ? kEnglish : kFrench; }

bool AnswerAtSlot(CMasqueSaisie& e, int slot, CRandomSequence& rng, std::string& why) {
  const CQuestion& q = e.GetQuestionnaire()->GetQuestion(e.GetReponse(slot).GetQuestionIndex());
  auto pick = [&](int n) { return rng.NextBelow(n); };
  Err err;
  bool ok = true;
  switch (q.GetTypeQuestion()) {
    case nuv::kTypeClosed: {
      // The question's responses and, when linked, those its source brings;
      // the link then takes away what the respondent did not choose there.
      std::vector<std::int32_t> codes;
      q.GetAllModalityCodes(codes, q.m_linkType != 0);
      // Runs parallel to `codes`: a nonzero entry removes the code at the same index.
      const std::vector<std::uint8_t> excluded = e.IntegrerLiaison(slot, codes);
      std::vector<std::int32_t> offered;
      for (std::size_t k = 0; k < codes.size(); ++k)
        if (!excluded[k]) offered.push_back(codes[k]);
      std::vector<std::int32_t> chosen;
      // With nothing offered, "no answer" is taken without a draw; otherwise it comes up about
      // once in fifteen, where the question allows it.
      if (q.m_allowDK && (offered.empty() || pick(15) == 0)) {
        chosen = {nuv::kCodeNoAnswer};
      } else if (offered.empty()) {
        why = "nothing to choose";
        return false;
      } else {
        // Taking the front of a shuffled list gives a random choice without repeats.
        rng.Shuffle(offered);
        const int most =
            q.m_multiple ? std::min<int>(q.m_maxResponses, static_cast<int>(offered.size())) : 1;
        // With five codes offered and a maximum of three, `most` is 3, pick gives 0 to 2, and one
        // to three codes are kept.
        chosen.assign(offered.begin(), offered.begin() + 1 + pick(most));
        if (q.m_semiOpen && pick(8) == 0) {
          // Other, with one of the texts respondents gave, when there are some.
          const int known = q.GetSemiOpenCount();
          // Replaces the last code instead of adding one, so the count stays within the maximum. A
          // known text is answered by its negated id.
          chosen.back() = known > 0 ? -q.GetSemiOpen(pick(known)).GetId() : nuv::kCodeOtherSpecify;
        }
      }
      ok = e.StockerReponseModalite(slot, true, chosen, err);
      break;
    }
    case nuv::kTypeNumeric: {
      const int decimals = q.m_length;
      const double scale = std::pow(10.0, decimals);
      // Counts whole steps from the minimum, rounded down so the last one does not pass the
      // maximum. From 0 to 10 with one decimal there are 100 steps; the + 1 below makes 10
      // reachable, and a draw of 37 gives 3.7.
      const double steps = std::floor((q.m_maximum - q.m_minimum) * scale);
      const double v = q.m_minimum + rng.NextBelow(static_cast<int>(steps) + 1) / scale;
      ok = e.StockerReponseNumerique(slot, Number(v, decimals), true, err);
      break;
    }
    case nuv::kTypeOpen:
      ok = e.StockerReponseOuverte(slot, OpenText(q, rng), true, err);
      break;
    case nuv::kTypeDate:
      ok = e.StockerReponseDate(
          slot, "2024-" + Number(1 + pick(12), 0) + "-" + Number(1 + pick(28), 0), true, err);
      break;
    default:
      why = "unexpected question type";
      return false;
  }
  if (!ok) why = err ? err->m_message : "refused";
  return ok;
}

bool RunFieldwork(const std::string& path, int count, SFieldwork& result, std::int32_t firstId) {
  result = {};
  auto fail = [&](std::string text) {
    result.error = path + ": " + text;
    return false;
  };
  CDBStructure db(path);  // also lets CQuestionnaire::Read read the .qes
  CQuestionnaire q;
  if (!q.Read(path)) return fail(q.GetLastError());
  q.PreparerSaisie();
  if (!db.Open(false)) return fail(db.GetLastError());
  if (!db.VerifyResponseStructure(q)) return fail(db.GetLastError());
  std::int32_t agents[3] = {};
  const char* names[3][2] = {{"Martin", "Claire"}, {"Bernard", "Karim"}, {"Petit", "Sophie"}};
  for (int k = 0; k < 3; ++k)
    if (!db.AddAgent(agents[k], names[k][0], names[k][1])) return fail(db.GetLastError());
  // `fail` takes its text by value, so result.error can be both its argument and the string it
  // overwrites.
  if (!AddOtherTexts(db, q, result.error)) return fail(result.error);

  // Shared by all the walks: each one is checked against the interviews counted before it.
  CQuota quota;
  AddAgeSexQuota(quota, q, kSampleQuotaPerBand);
  // One transaction for the whole fieldwork: a commit per interview would
  // sync the file 500 times.
  platform::jet::Database& file = db.GetDatabase();
  file.BeginTrans();
  const platform::jet::OleDate firstDay = platform::jet::MakeDate(2025, 3, 3, 9, 0);
  // Counts written interviews, not seeds: a screened-out contact uses up a seed and the loop goes
  // on. For 500 interviews it gives up after seed 10000.
  for (int seed = 1; result.interviews < count; ++seed) {
    // A full quota would send every contact away.
    if (seed > 20 * count) {
      file.Rollback();
      return fail("the quota sends every contact away");
    }
    CRandomSequence rng = Respondent(seed);
    // Declared before the engine, so it outlives the engine that holds its address.
    CScriptErrors errors;
    CMasqueSaisie e(&q);
    e.SetDebugWindow(&errors);
    e.SetQuota(&quota);
    e.SetVersion(VersionOfSeed(seed));
    if (!e.Creer(seed)) {
      file.Rollback();
      return fail("seed " + std::to_string(seed) + ": " + e.GetLastError());
    }
    e.SetLanguage(LanguageOfSeed(seed));
    // Stops a routing that keeps going round: 40 slots allow 90 steps.
    const int bound = 2 * e.GetNbreReponse() + 10;
    int steps = 0;
    for (; steps < bound && e.Avancer(); ++steps) {
      std::string why;
      const int slot = e.m_currentPosition;
      if (!AnswerAtSlot(e, slot, rng, why)) {
        file.Rollback();
        return fail("seed " + std::to_string(seed) + ": " +
                    q.GetQuestion(e.GetReponse(slot).GetQuestionIndex()).GetShortcut() +
                    " refused: " + why);
      }
      const int code =
          e.GetReponse(slot).GetCodes().empty() ? 0 : e.GetReponse(slot).GetCodes().back();
      // Looks at the last code because AnswerAtSlot puts an other-specify text there.
      result.otherTexts += code <= -11;
    }
    std::string walkError = errors.m_first;
    // The later assignment wins, so the engine's own error replaces the step limit, which replaces
    // a script error.
    if (steps >= bound) walkError = "the walk does not end";
    if (e.GetWalkError()) walkError = e.GetWalkError()->m_message;
    if (!walkError.empty()) {
      file.Rollback();
      return fail("seed " + std::to_string(seed) + ": " + walkError);
    }
    // Tested after the errors, so a failed walk is never counted as screened out.
    if (e.IsScreenedOut()) {
      ++result.screenedOut;
      continue;
    }
    const bool complete = !e.IsIncomplete();
    CQuotaCategory category;
    quota.GetCategoryForInterview(e, category, !complete);
    if (complete)
      quota.AddCompleteInterview(category);
    else
      quota.AddIncompleteInterview(category);
    // Interviews over two weeks, 36 a day from nine o'clock, 20 to 60
    // seconds an answer.
    const int n = result.interviews;
    // The first division is between integers and gives the day. Interview 40 falls on day 1,
    // fourth quarter of an hour: ten o'clock on the second day.
    const double start = firstDay.days + n / 36 + (n % 36) * 15.0 / (24 * 60);
    e.SetStartTime(start);
    // One pace is drawn for the whole interview: 30 answers at 40 seconds make 20 minutes, turned
    // into a fraction of a day.
    e.SetEndTime(start + steps * (20.0 + rng.NextBelow(41)) / 86400.0);
    const std::int32_t agent = agents[n % 3];
    e.SetAgentId(agent);
    // Numbering follows written interviews, so screened-out seeds leave no gaps; 0 leaves the
    // number to the store. The seed is stored too, which lets the walk be replayed.
    std::int32_t id = firstId > 0 ? firstId + n : 0;
    if (!db.WriteMasque(q, e, id, seed, agent, complete, false)) {
      file.Rollback();
      return fail("seed " + std::to_string(seed) + ": " + db.GetLastError());
    }
    ++result.interviews;
    ++(complete ? result.completes : result.incompletes);
  }
  file.CommitTrans();
  return true;
}

}  // namespace nuvsample
