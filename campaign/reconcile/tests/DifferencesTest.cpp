// The compared properties and their rules, the value texts, the property
// names, and the invalidation rule of the per-wave differences cache.
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <random>

#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/Differences.h"
#include "campaign/reconcile/RuleCommands.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "campaign/shell/DiffsOptions.h"
#include "campaign/shell/PropertyNames.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"

namespace {

// A source question in English, French and German (the German short caption
// empty), and a campaign question read from it: no difference yet.
struct SDfPair {
  nuvra_wave::CCampaign campaign;
  // Owns the source question and its responses, so s is valid only as long as this is.
  std::unique_ptr<CQuestionnaire> source;
  ::CQuestion* s = nullptr;
  // Stands alone and is not added to the campaign; the comparison gets it directly.
  nuvra_wave::CQuestion c;
  // Filled together with c by the constructor, with the campaign responses made from the source
  // responses.
  std::vector<std::unique_ptr<nuvra_wave::CModality>> responses;
  // Holds the address of the campaign member, so a pair has to stay where it was built.
  tide::SDiffsContext context;

  SDfPair() {
    rtest::Context(campaign);
    rtest::AddCampaignLanguage(campaign, 1033, true);
    // One response, with code 100, is enough here; the helpers and tests use index 0 throughout.
    rtest::SSrcQuestion q = rtest::Closed(10, "AGE", 1, 100);
    // Each question caption is a pair of short and long text, and a response has a single text.
    // The languages are 1033 English, 1036 French and 1031 German.
    q.captions[1036] = {"age fr", "Quel âge ?"};
    q.captions[1031] = {"", "Wie alt?"};
    q.responses[0].captions[1036] = "un";
    q.responses[0].captions[1031] = "";
    source = rtest::MakeSource({1033, 1036, 1031}, {q});
    source->FindQuestionById(10, s);
    // Comes last, after the captions are set, so that c and the responses start out equal to the
    // source in each language.
    c.FillFromQuestionnaireQuestion(*s, responses);
    context.campaign = &campaign;
  }
  // Gives the distinct property numbers. A caption that differs in three languages counts once
  // here; CaptionDiffs keeps the languages apart.
  std::set<int> QuestionDiffs() {
    tide::DiffInfoMultimap diffs;
    tide::CompareQuestionProperties(context, c, *s, diffs);
    std::set<int> out;
    for (const auto& d : diffs) out.insert(d.first);
    return out;
  }
  // Maps a caption property to each language that differs. Entries whose info is not a caption
  // info are dropped by the cast. The parameter hides the member of the same name, which is why
  // the member is reached through this.
  std::multimap<int, std::int32_t> CaptionDiffs(bool responses) {
    tide::DiffInfoMultimap diffs;
    if (responses) tide::CompareModalityProperties(context, *this->responses[0], s->GetModalite(0), diffs);
    else tide::CompareQuestionProperties(context, c, *s, diffs);
    std::multimap<int, std::int32_t> out;
    for (const auto& d : diffs)
      if (auto caption = tide::CastToCaptionDiffInfo(d.second)) out.emplace(d.first, caption->LanguageID);
    return out;
  }
};

}  // namespace

TEST(Differences, QuestionRules) {
  struct SCase {
    const char* name;
    std::function<void(nuvra_wave::CQuestion&)> change;
    // Property numbers expected to differ. An empty set means the change must go unnoticed, as
    // with "age" against "AGE", or indent and order, which are left out of the comparison.
    std::set<int> expected;
  } cases[] = {
      {"read from the source", [](auto&) {}, {}},
      {"shortcut in other case", [](auto& q) { q.Shortcut = "age"; }, {}},
      {"other shortcut", [](auto& q) { q.Shortcut = "AGE2"; }, {2}},
      {"indent, order, class, versions: fixed exclusions",
       [](auto& q) { q.Indent = 5; q.Order = 9; q.QuestionClassID = 3; q.Versions = "1;2"; }, {}},
      {"flags agree when both non-zero", [](auto& q) { q.IsMultiple = q.IsMultiple ? 0 : 1; }, {9}},
      {"date type 2 against 1", [](auto& q) { q.DateType = 2; }, {18}},
      {"user data ignoring case", [](auto& q) { q.UserData = "X"; }, {21}},
      {"minimum value nearly equal", [](auto& q) { q.MinValue += 1e-9; }, {}},
      {"maximum value", [](auto& q) { q.MaxValue = 1.01; }, {14}},
  };
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.name);
    // A new pair for each case, so that changes do not pile up: the shortcut case must report 2
    // alone, without anything left from the case before.
    SDfPair p;
    // Keep the captions equal so only the changed property shows.
    k.change(p.c);
    EXPECT_EQ(p.QuestionDiffs(), k.expected);
  }
  // Options: a question property without an entry is compared, one turned off is not.
  SDfPair p;
  p.c.Shortcut = "OTHER";
  tide::CQuestionDiffsOptions options;
  // The context keeps a pointer, so the change to the options below takes effect without setting
  // it again.
  p.context.questionOptions = &options;
  EXPECT_EQ(p.QuestionDiffs(), (std::set<int>{2}));
  // Property 2 is the shortcut. Switching it off empties the result although "OTHER" still differs
  // from "AGE".
  options.SetPropertyEnabled(2, 0);
  EXPECT_EQ(p.QuestionDiffs(), (std::set<int>{}));
}

TEST(Differences, ResponseRules) {
  struct SCase {
    double campaign, source;
    // Nearly equal values count as equal: 100 against 100.001 is off by 0.001 percent and passes,
    // while 1 against 1.01 is off by 1 percent and differs.
    bool differs;
  } values[] = {{0, 0, false}, {100, 100.001, false}, {1, 1.01, true}};
  tide::CModalityDiffsOptions options;
  // Responses work the other way round from questions: a property is compared only once it is
  // switched on, so property 3, the value, needs an entry here.
  options.SetPropertyEnabled(3, 1);
  for (const SCase& k : values) {
    SCOPED_TRACE(std::to_string(k.campaign) + " against " + std::to_string(k.source));
    SDfPair p;
    p.context.modalityOptions = &options;
    p.responses[0]->Value = k.campaign;
    // GetModalite gives a const reference, so the cast is needed to set a value on the source
    // side.
    const_cast<CModalite&>(p.s->GetModalite(0)).SetValue(k.source);
    tide::DiffInfoMultimap diffs;
    EXPECT_EQ(tide::CompareModalityProperties(p.context, *p.responses[0], p.s->GetModalite(0), diffs), k.differs);
  }
  // A response property without an entry is not compared; entry code and versions never are.
  SDfPair p;
  // Two changes are made at once. The user data may show only when its property is switched on;
  // the entry code must stay out even then.
  p.responses[0]->UserData = "changed";
  p.responses[0]->EntryCode = "99";
  tide::DiffInfoMultimap diffs;
  EXPECT_FALSE(tide::CompareModalityProperties(p.context, *p.responses[0], p.s->GetModalite(0), diffs));
  tide::CModalityDiffsOptions all;
  // Response properties run from 0 to 12, so this switches all of them on.
  for (int i = 0; i < 13; ++i) all.SetPropertyEnabled(i, 1);
  p.context.modalityOptions = &all;
  ASSERT_TRUE(tide::CompareModalityProperties(p.context, *p.responses[0], p.s->GetModalite(0), diffs));
  // The first comparison must have added nothing, because the same map is used for both. The
  // single entry is property 8, the user data.
  EXPECT_EQ(diffs.size(), 1u);
  EXPECT_EQ(diffs.begin()->first, 8);
}

TEST(Differences, CaptionsPerLanguage) {
  SDfPair p;
  tide::CModalityDiffsOptions all;
  for (int i = 0; i < 13; ++i) all.SetPropertyEnabled(i, 1);
  p.context.modalityOptions = &all;
  // Captions the campaign side lacks entirely.
  for (int language : {1033, 1036, 1031}) {
    // Removing a caption is not the same as emptying it: from here on the campaign side has no
    // entry for the language at all.
    p.c.RemoveCaption(language);
    p.responses[0]->RemoveCaption(language);
  }
  // Property 24 is the short caption and 25 the long one. English and French give two short
  // entries, and all three languages give a long one.
  auto questions = p.CaptionDiffs(false);
  EXPECT_EQ(questions.count(24), 2u);  // the empty German short caption is skipped
  EXPECT_EQ(questions.count(25), 3u);
  // Every language the source response lists differs, an empty caption included.
  CDWordArray listed;
  std::vector<std::string> texts;
  // The expected number is taken from what the source response itself lists, so the test does not
  // fix how empty texts are stored.
  p.s->GetModalite(0).GetAllLocalisedTexts(listed, texts);
  EXPECT_EQ(p.CaptionDiffs(true).count(9), listed.size());
  // Guards the line above, which would also hold if both counts were 0.
  EXPECT_GE(listed.size(), 2u);
  // With this flag just 1033 is left, so each caption property drops to one entry, for questions
  // and responses alike.
  p.context.compareCaptionsInDefaultLangOnly = true;
  questions = p.CaptionDiffs(false);
  EXPECT_EQ(questions.count(24), 1u);
  EXPECT_EQ(questions.find(24)->second, 1033);
  EXPECT_EQ(p.CaptionDiffs(true).count(9), 1u);
}

TEST(Differences, NamesAndTexts) {
  EXPECT_EQ(tide::FindQuestionPropertyByName("visible in zizuzoz"), 23);
  EXPECT_EQ(tide::FindQuestionPropertyByName("nothing"), 30);
  EXPECT_EQ(tide::FindQuestionPropertyByName(""), 28);
  // An unknown name gives the number just past the last property: the response properties end at
  // 12, so the answer is 13.
  EXPECT_EQ(tide::FindModalityPropertyByName("nothing"), 13);
  EXPECT_EQ(tide::FindModalityPropertyByName(""), 10);
  SDfPair p;
  std::string text;
  // The text is cut toward zero, not rounded: 3.7 gives "3" and not "4", and -3.7 gives "-3" and
  // not "-4".
  p.responses[0]->Value = 3.7;
  ASSERT_TRUE(tide::GetModalityPropertyText(p.context, *p.responses[0], 3, text, false));
  EXPECT_EQ(text, "3");
  p.responses[0]->Value = -3.7;
  ASSERT_TRUE(tide::GetModalityPropertyText(p.context, *p.responses[0], 3, text, false));
  EXPECT_EQ(text, "-3");
  p.responses[0]->RotationBehaviour = 2;
  // The last argument is true here, unlike in the calls around it, and the stored 2 comes back as
  // words.
  ASSERT_TRUE(tide::GetModalityPropertyText(p.context, *p.responses[0], 6, text, true));
  EXPECT_EQ(text, "Always follow previous");
  // False means that the property has no text to offer, so callers must check the result before
  // they use the string.
  EXPECT_FALSE(tide::GetModalityPropertyText(p.context, *p.responses[0], 4, text, false));
  // The text is coarser than the comparison: date type 2 reads "True", yet QuestionRules shows
  // that 2 against 1 is a difference.
  p.c.DateType = 2;
  ASSERT_TRUE(tide::GetQuestionPropertyText(p.context, p.c, 18, text));
  EXPECT_EQ(text, "True");
  EXPECT_FALSE(tide::GetQuestionPropertyText(p.context, p.c, 19, text));
  ASSERT_TRUE(tide::GetSourceQuestionPropertyText(p.context, *p.s, 26, text));
  EXPECT_EQ(text, "1");
  EXPECT_EQ(tide::GetQuestionLanguagePropertyName(p.campaign, 24, 1033),
            "Short captions for language '" + p.campaign.FindLanguage(1033)->LanguageName + "'.");
  // Language 4242 is not in the campaign, so the name falls back to the plain one without a
  // language. The next line shows that a property without languages, such as 2, gives no name
  // here.
  EXPECT_EQ(tide::GetQuestionLanguagePropertyName(p.campaign, 25, 4242), "Long captions");
  EXPECT_EQ(tide::GetQuestionLanguagePropertyName(p.campaign, 2, 1033), "");
}

TEST(DifferencesCache, InvalidationTouchesTheWaveAndTheLaterOnes) {
  nuvra_wave::CCampaign c;
  // Volume w belongs to wave w, so the campaign gets waves 1 to 3 in that order.
  for (int w = 1; w <= 3; ++w) rtest::AddVolume(c, w, w, w, {0}, {0});
  struct SCase {
    const char* name;
    std::function<void(tide::CWaveDiffsCache&)> act;
    // Both arrays are indexed by wave id minus 1. Dirty means that question 40 is marked for
    // recomputing while its stored differences stay; cleared means that the differences are gone
    // and a full pass is due. No case sets both for the same wave.
    bool dirty[3];
    bool cleared[3];
  } cases[] = {
      {"item in the second wave", [](auto& cache) { cache.InvalidateItem(2, 40); }, {false, true, true}, {false, false, false}},
      {"item in no wave", [](auto& cache) { cache.InvalidateItem(77, 40); }, {true, true, true}, {false, false, false}},
      {"from the second wave", [](auto& cache) { cache.InvalidateFromWave(2); }, {false, false, false}, {false, true, true}},
      {"from no wave", [](auto& cache) { cache.InvalidateFromWave(77); }, {false, false, false}, {true, true, true}},
      {"from 0", [](auto& cache) { cache.InvalidateFromWave(0); }, {false, false, false}, {true, true, true}},
  };
  // A wave that the cache cannot place, such as 77, counts as touching all three entries, so stale
  // results are not kept. For wave 2 the entry of wave 1 is left alone, because a change reaches
  // just its own wave and later ones.
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.name);
    tide::CWaveDiffsCache cache(&c);
    // With false as the second argument the lookup does not create an entry, and the empty list
    // confirms it.
    EXPECT_EQ(cache.GetWaveEntry(1, false), nullptr);
    EXPECT_TRUE(cache.Entries().empty());
    for (int w = 1; w <= 3; ++w) {
      tide::CampaignDiffsWaveEntry& entry = cache.ResetWaveEntry(w);
      entry.questionDiffs.emplace(tide::QuestionDiffKey{40, w}, tide::PropertyDiff{2, std::make_shared<tide::CDiffInfo>()});
      // A reset entry already asks for a full pass. The flag must be lowered first, or the check
      // at the end could not tell whether the invalidation raised it.
      entry.needsFullPass = false;
    }
    k.act(cache);
    for (int w = 1; w <= 3; ++w) {
      tide::CampaignDiffsWaveEntry* entry = cache.GetWaveEntry(w, false);
      ASSERT_NE(entry, nullptr);
      // A cleared entry does not also list the question as dirty: the full pass is recorded on its
      // own.
      EXPECT_EQ(entry->IsQuestionDirty(40), k.dirty[w - 1]) << w;
      EXPECT_EQ(entry->questionDiffs.empty(), k.cleared[w - 1]) << w;
      EXPECT_EQ(entry->needsFullPass, k.cleared[w - 1]) << w;
    }
  }
}

TEST(DifferencesCache, EntriesEnumerateEraseAndReset) {
  nuvra_wave::CCampaign c;
  rtest::AddVolume(c, 1, 1, 1, {0}, {0});
  tide::CWaveDiffsCache cache(&c);
  tide::CampaignDiffsWaveEntry* entry = cache.GetWaveEntry(1, true);
  ASSERT_NE(entry, nullptr);
  // A new entry holds no results yet, so it starts out asking for a full pass.
  EXPECT_TRUE(entry->needsFullPass);
  // French goes into both the question and the response differences below, so its use count at the
  // end tells whether both were let go.
  auto french = std::make_shared<tide::CCaptionDiffInfo>(1036);
  auto german = std::make_shared<tide::CCaptionDiffInfo>(1031);
  entry->questionDiffs.emplace(tide::QuestionDiffKey{40, 1}, tide::PropertyDiff{24, french});
  // Same question, same property, other language: the entry must hold both side by side.
  entry->questionDiffs.emplace(tide::QuestionDiffKey{40, 1}, tide::PropertyDiff{24, german});
  entry->questionDiffs.emplace(tide::QuestionDiffKey{40, 1}, tide::PropertyDiff{27, std::make_shared<tide::CDiffInfo>()});
  entry->modalityDiffs.emplace(400, tide::PropertyDiff{9, french});
  tide::DiffInfoMultimap byProperty;
  // The result map already has 28 before the collecting starts, which is what keeps 27 out. An
  // empty map would not exercise that rule.
  byProperty.emplace(28, std::make_shared<tide::CDiffInfo>());
  tide::CollectQuestionDiffsByProperty(*entry, {40, 1}, byProperty);
  EXPECT_EQ(byProperty.count(27), 0u);  // skipped beside an entry of 27 or higher
  EXPECT_EQ(byProperty.count(24), 2u);
  // Removes one entry of property 24 and not both. The French one, added first, goes and the
  // German one stays.
  entry->EraseQuestionDiff(40, 1, 24);
  tide::QuestionDiffKey key;
  std::int32_t index = 0;
  std::vector<std::int32_t> seen;
  for (bool more = entry->FirstQuestionDiff(key, index); more; more = entry->NextQuestionDiff(key, index))
    seen.push_back(index);
  // One step for each stored difference. 27 is still there: it was skipped while collecting, not
  // taken out of the entry.
  EXPECT_EQ(seen, (std::vector<std::int32_t>{24, 27}));
  auto left = entry->questionDiffs.find({40, 1});
  EXPECT_EQ(left->second.second, german);
  std::int32_t modality = 0;
  ASSERT_TRUE(entry->FirstModalityDiff(modality, index));
  EXPECT_EQ(modality, 400);
  // There is a single response difference, so the first step finds 400 and the next one reports
  // the end.
  EXPECT_FALSE(entry->NextModalityDiff(modality, index));
  entry->needsFullPass = false;
  // The collected map shares the difference infos, so it has to be emptied before the use count at
  // the end can drop to 1.
  byProperty.clear();
  tide::CampaignDiffsWaveEntry& reset = cache.ResetWaveEntry(1);
  // A reset empties the entry in place, so pointers to it taken earlier stay usable.
  EXPECT_EQ(&reset, entry);
  EXPECT_FALSE(reset.FirstQuestionDiff(key, index));
  EXPECT_FALSE(reset.FirstModalityDiff(modality, index));
  EXPECT_TRUE(reset.needsFullPass);
  // Only the local pointer is left, so the reset released both the question and the response
  // differences.
  EXPECT_EQ(french.use_count(), 1);
}

TEST(DifferencesCache, TheApplicationMakesOneWithEachCampaign) {
  tide::SWaveAppHooks hooks;
  tide::InstallRuleCommands(hooks);
  // Checks that installing the rule commands has filled the hook; calling an empty std::function
  // would throw.
  ASSERT_TRUE(hooks.makeDiffsCache);
  nuvra_wave::CCampaign c;
  rtest::AddVolume(c, 1, 1, 1, {0}, {0});
  std::unique_ptr<tide::CCampaignDiffsCache> cache = hooks.makeDiffsCache(c);
  // The hook returns the general cache type. The cast shows which kind was made and gives access
  // to the wave entries.
  auto* waves = dynamic_cast<tide::CWaveDiffsCache*>(cache.get());
  ASSERT_NE(waves, nullptr);
  waves->ResetWaveEntry(1).needsFullPass = false;
  // Called through the base type with the wave object and not its id. The flag was lowered just
  // before, so finding it raised shows that the call reached the entry of wave 1.
  cache->InvalidateFromWave(c.Waves[0].get());
  EXPECT_TRUE(waves->GetWaveEntry(1, false)->needsFullPass);
}

// Random invalidations of a campaign whose waves are shuffled in order,
// against the rule worked out directly: an entry is touched by wave w when w
// is 0, is its own wave, is unknown, or comes earlier in wave order.
TEST(DifferencesCache, SeededInvalidationsAgainstTheRule) {
  // NUV_SEEDS sets how many seeds run, 30 without it. Seeds count up from 1, so a failure at seed
  // 45 needs a value of at least 45 to come up again.
  const char* env = std::getenv("NUV_SEEDS");
  const int seeds = env ? std::atoi(env) : 30;
  for (int seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(static_cast<unsigned>(seed));
    nuvra_wave::CCampaign c;
    // Two to six waves.
    const int waves = 2 + static_cast<int>(random() % 5);
    std::vector<int> orders(waves);
    // The orders are a shuffled 1 to waves, so a wave's id says nothing about its place. A cache
    // that compared ids instead of orders would soon disagree with the oracle.
    std::iota(orders.begin(), orders.end(), 1);
    std::shuffle(orders.begin(), orders.end(), random);
    for (int w = 1; w <= waves; ++w) {
      auto wave = std::make_unique<nuvra_wave::CWave>();
      wave->WaveID = w;
      wave->WaveOrder = orders[w - 1];
      c.AddWave(std::move(wave));
    }
    tide::CWaveDiffsCache cache(&c);
    // The keys also stand for the entries that exist: a wave is added when it is first reset, and
    // the cache must then have the same set of entries.
    std::map<int, std::set<int>> dirty;  // the oracle
    std::map<int, bool> full;
    // With the orders 3, 1, 2 for waves 1, 2, 3, an invalidation by wave 2 touches all three
    // entries, one by wave 3 touches waves 3 and 1, and one by wave 1 touches just its own.
    auto touched = [&](int by, int entry) {
      if (by == 0 || by == entry || by > waves) return true;
      return orders[by - 1] < orders[entry - 1];
    };
    for (int step = 0; step < 60; ++step) {
      // The remainder runs from 0 to waves + 1, and waves + 1 is the id that no wave has.
      const int wave = static_cast<int>(random() % (waves + 2));  // 0, a wave, or unknown
      // Just four question ids, 40 to 43, so that the same question is often marked twice and has
      // to stay a single mark.
      const int question = 40 + static_cast<int>(random() % 4);
      switch (random() % 4) {
        case 0:
          // Entries are created for real waves only; 0 and the unknown id serve for invalidations.
          if (wave >= 1 && wave <= waves) {
            cache.ResetWaveEntry(wave);
            dirty[wave].clear();
            full[wave] = true;
          }
          break;
        case 1:
          // The flag can be lowered only on an entry that exists, so the cache is asked first,
          // without creating one.
          if (wave >= 1 && wave <= waves && cache.GetWaveEntry(wave, false)) {
            cache.GetWaveEntry(wave, false)->needsFullPass = false;
            full[wave] = false;
          }
          break;
        case 2:
          // Marks a question and leaves the full-pass flag as it was, so the oracle changes just
          // the set.
          cache.InvalidateItem(wave, question);
          for (auto& [entry, set] : dirty)
            if (touched(wave, entry)) set.insert(question);
          break;
        default:
          // The marks are dropped and the flag is raised, since a full pass covers the single
          // questions too.
          cache.InvalidateFromWave(wave);
          for (auto& [entry, set] : dirty)
            if (touched(wave, entry)) {
              set.clear();
              full[entry] = true;
            }
      }
      // Compared after every step, so the trace names the first step that goes wrong. Equal sizes
      // also show that invalidating does not create entries.
      ASSERT_EQ(cache.Entries().size(), dirty.size()) << "step " << step;
      for (const auto& [entry, set] : dirty) {
        const tide::CampaignDiffsWaveEntry* e = cache.GetWaveEntry(entry, false);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->questionsToRecompute, set) << "step " << step << " wave " << entry;
        EXPECT_EQ(e->needsFullPass, full[entry]) << "step " << step << " wave " << entry;
      }
    }
  }
}
