// Walks random interviews through a generated 500-question questionnaire:
//   bench_engine [plain|loops|script|screens|versions] [interviews]   interviews walked per second
//   bench_engine compile [lines]                             compile time of a long script
//   bench_engine plan [questions]                            plan of a flat questionnaire (16,000)
// "loops" adds loops and an active quota, "script" writes every condition as
// a script, "screens" walks pages of four questions (AvancerEcran, StockerEcran),
// "versions" gives one question in seven and one response in five a version
// list (interviews alternate between the two versions, the responses offered
// read through IntegrerLiaison) and prints its time as a ratio to the plain
// walk's, run just before in the same process.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Version.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "BenchSize.h"

#include <benchmark/benchmark.h>
#include "nuvcmn/interview/Quota.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "nuvcmn/script/PrecompiledScript.h"

namespace {

constexpr int kQuestions = 500;
constexpr int kChapterEvery = 25;
bool g_scripts = false;  // every condition as a script

// Question id i + 1 for element i; chapters every 25 elements, then a cycle
// of single, multiple (rotated) and numeric questions.
std::int16_t KindOf(int i) {
  if (i % kChapterEvery == 0) return nuv::kTypeUnknown;
  switch (i % 3) {
    case 0: return nuv::kTypeNumeric;
    default: return nuv::kTypeClosed;
  }
}

void AddRouting(CQuestionnaire& q, int from, std::int16_t type, int to, std::int16_t kind,
                const std::string& codes = {}, const std::string& script = {}) {
  auto f = std::make_unique<CFiltre>();
  f->SetCodeQuestionDepart(from);
  f->SetTypeFiltre(type);
  f->SetCodeQuestionArrivee(to);
  f->m_conditionKind = kind;
  if (!codes.empty()) f->SetModalites(codes);
  if (!script.empty()) f->SetCondition(script);
  if (g_scripts && kind != 11 && kind != 10) {
    // The same condition written as a script.
    const std::string answer = "??Q" + std::to_string(from) + "??";
    std::string set = "{" + codes + "}";
    for (char& c : set)
      if (c == ';') c = ' ';
    std::string list;
    for (std::size_t i = 0; i < set.size(); ++i) list += set[i] == ' ' ? std::string(" ; ") : std::string(1, set[i]);
    f->SetCondition(kind == 12 ? answer + " Has " + list : answer + " HasAndNoOther " + list);
    f->m_conditionKind = 11;
  }
  q.AddFiltre(std::move(f));
}

std::unique_ptr<CQuestionnaire> MakeQuestionnaire(bool loops) {
  auto q = std::make_unique<CQuestionnaire>();
  q->SetName("bench");
  q->AddLanguage(std::make_unique<CLanguage>(1036, true));
  q->SetCurrentLanguage(1036);
  std::vector<std::vector<std::int32_t>> codes(kQuestions);
  for (int i = 0; i < kQuestions; ++i) {
    bool chapter = i % kChapterEvery == 0;
    auto e = std::make_unique<CQuestion>(chapter ? nuv::kElementChapter : nuv::kElementQuestion, KindOf(i),
                                         "Q" + std::to_string(i + 1));
    e->SetCodeQuestion(i + 1);
    e->SetLevel(chapter ? 1 : 2);
    e->SetShortCaption(1036, "Q" + std::to_string(i + 1));
    if (KindOf(i) == nuv::kTypeClosed) {
      bool multiple = i % 3 == 2;
      int n = multiple ? 6 : 5;
      for (int k = 0; k < n; ++k) {
        auto m = std::make_unique<CModalite>(q->NewResponseId(), "r" + std::to_string(k + 1));
        m->SetEntryCode(std::to_string(k + 1));
        codes[static_cast<std::size_t>(i)].push_back(m->GetCode());
        e->AddModalite(std::move(m));
      }
      if (multiple) {
        e->m_multiple = true;
        e->m_maxResponses = 3;
        e->m_rotationType = CMasqueSaisie::kRotationShuffle;
      }
    } else if (KindOf(i) == nuv::kTypeNumeric) {
      e->m_minimum = 0;
      e->m_maximum = 100;
    }
    q->AddQuestion(std::move(e));
    // A loop of three items with two questions in it at the end of every other chapter.
    if (loops && i % kChapterEvery == kChapterEvery - 1 && (i / kChapterEvery) % 2 == 0) {
      const int base = 10000 + i * 10;
      auto loop = std::make_unique<CQuestion>(nuv::kElementLoop, nuv::kLoopTable, "L" + std::to_string(base));
      loop->SetCodeQuestion(base);
      loop->SetLevel(2);
      for (int k = 0; k < 3; ++k) {
        auto m = std::make_unique<CModalite>(q->NewResponseId(), "item" + std::to_string(k + 1));
        m->SetEntryCode(std::to_string(k + 1));
        loop->AddModalite(std::move(m));
      }
      q->AddQuestion(std::move(loop));
      for (int k = 1; k <= 2; ++k) {
        auto inner = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeNumeric, "LQ" + std::to_string(base + k));
        inner->SetCodeQuestion(base + k);
        inner->SetLevel(3);
        inner->m_minimum = 0;
        inner->m_maximum = 100;
        q->AddQuestion(std::move(inner));
      }
    }
  }
  // Routings inside each chapter: skips on closed answers, forward jumps,
  // numeric bounds and a script condition every few questions.
  for (int i = 0; i + 4 < kQuestions; ++i) {
    if (i % kChapterEvery == 0 || (i + 4) / kChapterEvery != i / kChapterEvery) continue;
    const int id = i + 1;
    const auto& c = codes[static_cast<std::size_t>(i)];
    if (KindOf(i) == nuv::kTypeClosed && i % 3 == 1) {
      AddRouting(*q, id, CFiltre::kNePasPoser, id + 2, 12, std::to_string(c[0]));
      if (i % 10 == 1) AddRouting(*q, id, CFiltre::kAllerA, id + 4, 12, std::to_string(c[1]) + ";" + std::to_string(c[2]));
    } else if (KindOf(i) == nuv::kTypeClosed) {
      AddRouting(*q, id, CFiltre::kNePoserQueSi, id + 1, 15, std::to_string(c[0]) + ";" + std::to_string(c[3]));
    } else if (KindOf(i) == nuv::kTypeNumeric) {
      auto f = std::make_unique<CFiltre>();
      f->SetCodeQuestionDepart(id);
      f->SetTypeFiltre(CFiltre::kNePasPoser);
      f->SetCodeQuestionArrivee(id + 1);
      f->m_conditionKind = 17;
      f->SetBornes(20, nuv::kNotSet);
      if (g_scripts) {
        f->m_conditionKind = 11;
        f->SetCondition("$$Q" + std::to_string(id) + "$$ < 20");
      }
      q->AddFiltre(std::move(f));
      if (i % 15 == 0)
        AddRouting(*q, id, CFiltre::kAllerA, id + 3, 11, {}, "$$Q" + std::to_string(id) + "$$ > 90");
    }
  }
  return q;
}

// Pages of up to four questions of one chapter (a loop's questions on pages
// of their own), every element of a question on its page, in group 0.
void AddScreens(CQuestionnaire& q) {
  auto group = std::make_unique<CScreenGroup>();
  group->SetName("Desktop");
  q.AddScreenGroup(std::move(group));
  std::unique_ptr<CEcran> page;
  int onPage = 0, pageLevel = -1;
  auto close = [&] {
    if (!page) return;
    const int index = q.AddEcran(std::move(page));
    q.GetAdrScreenGroup(0)->AddScreen(index);
    onPage = 0;
  };
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    const CQuestion& question = q.GetQuestion(i);
    if (!question.EstQuestion()) {
      close();
      continue;
    }
    if (onPage == 4 || question.GetLevel() != pageLevel) close();
    pageLevel = question.GetLevel();
    if (!page) {
      page = std::make_unique<CEcran>(&q);
      page->SetGroup(0);
    }
    for (std::int16_t kind : {static_cast<std::int16_t>(kElemLabel),
                              static_cast<std::int16_t>(question.EstFermee() ? kElemResponseList : kElemNumeric)}) {
      auto e = std::make_unique<CElement>(kind);
      e->SetCodeQuestion(question.GetCodeQuestion());
      e->m_rect = CRectDouble(100, 300.0 * onPage, 2000, 250);
      page->AddElement(std::move(e));
    }
    ++onPage;
  }
  close();
}

// The answer of one slot drawn from the interview's generator.
void DrawAnswer(CMasqueSaisie& m, int slot, std::vector<std::int32_t>& codes, std::string& text) {
  CRandomSequence& random = m.GetRandom();
  const CQuestion& question = m.GetQuestionnaire()->GetQuestion(m.GetReponse(slot).GetQuestionIndex());
  codes.clear();
  text.clear();
  if (question.GetTypeQuestion() == nuv::kTypeNumeric) {
    text = std::to_string(random.NextBelow(101));
    return;
  }
  const std::vector<std::int32_t>& order = m.GetResponseOrder(slot);  // bound, not copied
  int n = question.m_multiple ? 1 + random.NextBelow(3) : 1;
  for (int k = 0; k < n; ++k) {
    std::int32_t c = order[static_cast<std::size_t>(random.NextBelow(static_cast<int>(order.size())))];
    if (std::find(codes.begin(), codes.end(), c) == codes.end()) codes.push_back(c);
  }
}

// One interview page by page; returns the number of questions answered.
int WalkScreens(CMasqueSaisie& m, std::int32_t seed) {
  m.Creer(seed, 0, false);
  std::unique_ptr<CEcran> screen;
  std::vector<CMasqueSaisie::SScreenAnswer> answers;
  std::vector<CMasqueSaisie::ErrorPtr> errors;
  int asked = 0;
  while (m.AvancerEcran(screen) && screen) {
    CListeTriee positions;
    screen->FindEntryPositions(positions, &m);
    answers.resize(static_cast<std::size_t>(positions.GetSize()));
    std::size_t k = 0;
    for (int p : positions) {
      answers[k].position = p;
      DrawAnswer(m, p, answers[k].codes, answers[k].text);
      ++k;
    }
    errors.clear();
    if (!m.StockerEcran(answers, true, errors)) break;  // a refused page would be shown again
    asked += positions.GetSize();
  }
  return asked;
}

// One interview with answers drawn from its own generator; returns the
// number of questions asked.
// Two versions; one question in seven belongs to version 1, the first
// response of one closed question in five to version 2.
void AddVersions(CQuestionnaire& q) {
  q.AddVersion(std::make_unique<CVersion>(1, "V1"));
  q.AddVersion(std::make_unique<CVersion>(2, "V2"));
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    CQuestion* e = q.GetAdrQuestion(i);
    if (!e->EstQuestion()) continue;
    if (i % 7 == 3) e->SetVersions({1});
    if (i % 5 == 1 && e->GetNbreModalite() > 1) e->GetAdrModalite(0)->SetVersions({2});
  }
}

bool g_versions = false;  // interviews in versions 1 and 2, the offered responses read

int WalkInterview(CMasqueSaisie& m, std::int32_t seed) {
  if (g_versions) m.SetVersion(1 + seed % 2);
  m.Creer(seed, 0, false);
  CRandomSequence& random = m.GetRandom();
  const CQuestionnaire& q = *m.GetQuestionnaire();
  CMasqueSaisie::ErrorPtr error;
  std::vector<std::int32_t> chosen;  // one buffer for every answer, as an entry form keeps its own
  int asked = 0;
  while (m.Avancer()) {
    ++asked;
    const int slot = m.m_currentPosition;
    const CQuestion& question = q.GetQuestion(m.GetReponse(slot).GetQuestionIndex());
    if (question.GetTypeQuestion() == nuv::kTypeNumeric) {
      m.StockerReponseNumerique(slot, std::to_string(random.NextBelow(101)), true, error);
    } else {
      const std::vector<std::int32_t>& order = m.GetResponseOrder(slot);  // bound, not copied
      int n = question.m_multiple ? 1 + random.NextBelow(3) : 1;
      chosen.clear();
      if (g_versions) {
        // The responses the form offers: those of the interview's version.
        const std::vector<std::uint8_t> withheld = m.IntegrerLiaison(slot, order);
        for (int k = 0; k < n; ++k) {
          const std::size_t at = static_cast<std::size_t>(random.NextBelow(static_cast<int>(order.size())));
          if (!withheld[at] && std::find(chosen.begin(), chosen.end(), order[at]) == chosen.end())
            chosen.push_back(order[at]);
        }
        if (chosen.empty())
          for (std::size_t k = 0; k < order.size() && chosen.empty(); ++k)
            if (!withheld[k]) chosen.push_back(order[k]);
        m.StockerReponseModalite(slot, true, chosen, error);
        continue;
      }
      for (int k = 0; k < n; ++k) {
        std::int32_t c = order[static_cast<std::size_t>(random.NextBelow(static_cast<int>(order.size())))];
        if (std::find(chosen.begin(), chosen.end(), c) == chosen.end()) chosen.push_back(c);
      }
      m.StockerReponseModalite(slot, true, chosen, error);
    }
  }
  return asked;
}

// An active quota over the first closed question, wide enough to screen few out.
void AddQuota(CQuota& quota, const CQuestionnaire& q) {
  const CQuestion* first = nullptr;
  q.FindQuestionById(2, first);
  auto question = std::make_unique<CQuotaQuestion>();
  question->SetQuestionId(2);
  question->SetQuestionShortcut("Q2");
  int node = quota.AddQuestion(0, std::move(question));
  for (int k = 0; k < first->GetNbreModalite(); ++k) {
    CQuotaResponse r;
    r.SetResponseId(first->GetModalite(k).GetCode());
    r.SetToken(100 + k);
    if (k == 0) r.m_maximum = {1000000, -1.0, CQuotaTarget::kCount};
    quota.AddResponse(node, r);
  }
  quota.m_maximum = {100000000, -1.0, CQuotaTarget::kCount};
  quota.SetActive(true);
}

double WalkSeconds(const char* variant, int interviews);

int Walk(const char* variant, int interviews) {
  if (std::strcmp(variant, "versions") != 0) return WalkSeconds(variant, interviews) >= 0 ? 0 : 1;
  const double plain = WalkSeconds("plain", interviews);
  const double versions = WalkSeconds("versions", interviews);
  std::printf("versions: %.2f times the plain walk's time\n", versions / plain);
  return 0;
}

double WalkSeconds(const char* variant, int interviews) {
  const bool loops = std::strcmp(variant, "loops") == 0;
  const bool screens = std::strcmp(variant, "screens") == 0;
  g_scripts = std::strcmp(variant, "script") == 0;
  g_versions = std::strcmp(variant, "versions") == 0;
  const std::unique_ptr<CQuestionnaire> q = MakeQuestionnaire(loops);
  if (screens) AddScreens(*q);
  if (g_versions) AddVersions(*q);
  CQuota quota;
  if (loops) AddQuota(quota, *q);
  CMasqueSaisie m(q.get());
  if (loops) m.SetQuota(&quota);
  long long asked = 0;
  const auto begin = std::chrono::steady_clock::now();
  for (int i = 0; i < interviews; ++i) {
    asked += screens ? WalkScreens(m, i + 1) : WalkInterview(m, i + 1);
    // Loops: the items are chosen as the walk reaches them.
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("%s: %d interviews in %.3f s, %.0f interviews/s, %.1f questions asked each, %d routings\n", variant,
              interviews, seconds, interviews / seconds, static_cast<double>(asked) / interviews, q->GetNbreFiltre());
  return seconds;
}

// The plan of a flat questionnaire of `questions` questions (no chapter, no
// loop), with a routing on every tenth: built from scratch each time.
int BuildFlatPlan(int questions) {
  CQuestionnaire q;
  q.AddLanguage(std::make_unique<CLanguage>(1036, true));
  q.SetCurrentLanguage(1036);
  for (int i = 0; i < questions; ++i) {
    auto e = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeNumeric, "Q" + std::to_string(i + 1));
    e->SetCodeQuestion(i + 1);
    e->SetLevel(1);
    q.AddQuestion(std::move(e));
    if (i % 10 == 0 && i + 2 < questions) AddRouting(q, i + 1, CFiltre::kNePasPoser, i + 2, 17);
  }
  CMasqueSaisie m(&q);
  const auto begin = std::chrono::steady_clock::now();
  const bool ok = m.Creer(1);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("plan: %d flat questions, plan and slots in %.1f ms (%s)\n", questions, seconds * 1000,
              ok ? "made" : "refused");
  return ok ? 0 : 1;
}

int CompileLongScript(int lines) {
  CQuestionnaire q;
  q.AddLanguage(std::make_unique<CLanguage>(1036, true));
  std::string text = "Dim total = 0\n";
  for (int i = 1; i < lines; ++i) {
    switch (i % 4) {
      case 0: text += "total = total + " + std::to_string(i) + "\n"; break;
      case 1: text += "If total > " + std::to_string(i) + " Then total = total - 1\n"; break;
      case 2: text += "' a comment line " + std::to_string(i) + " with accents éèà\n"; break;
      default: text += "Dim v" + std::to_string(i) + " = \"texte " + std::to_string(i) + "\"\n"; break;
    }
  }
  text += "total";
  CMasqueLanguage lang(&q, -1);
  CPrecompiledScript script;
  int code = 0, start = 0, length = 0;
  const auto begin = std::chrono::steady_clock::now();
  const bool ok = lang.Compile(text, 1, script, false, code, start, length);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("compile: %d lines in %.3f s (%s, code %d)\n", lines, seconds, ok ? "compiled" : "refused", code);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // --size=N: interviews (or lines for "compile"); a variant word runs that
  // variant alone and prints its own figures (for side-by-side timing).
  const long sized = nuvbench::TakeSize(argc, argv, 0);
  if (argc > 1 && argv[1][0] != '-') {
    const char* variant = argv[1];
    const int size = argc > 2 ? std::max(1, std::atoi(argv[2])) : static_cast<int>(sized);
    if (std::strcmp(variant, "compile") == 0) return CompileLongScript(size > 0 ? size : 10000);
    if (std::strcmp(variant, "plan") == 0) return BuildFlatPlan(size > 0 ? size : 16000);
    if (std::strcmp(variant, "plain") != 0 && std::strcmp(variant, "loops") != 0 && std::strcmp(variant, "script") != 0 &&
        std::strcmp(variant, "screens") != 0 && std::strcmp(variant, "versions") != 0) {
      std::fprintf(stderr,
                   "usage: bench_engine [plain|loops|script|screens|versions] [interviews] | compile [lines] | plan "
                   "[questions]\n");
      return 2;
    }
    return Walk(variant, size > 0 ? size : 10000);
  }
  const int interviews = sized > 0 ? static_cast<int>(sized) : 10000;
  for (const char* variant : {"plain", "loops", "script", "screens", "versions"}) {
    benchmark::RegisterBenchmark(variant, [variant, interviews](benchmark::State& state) {
      for (auto _ : state) Walk(variant, interviews);
      state.SetItemsProcessed(state.iterations() * interviews);
    })->Iterations(1)->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("plan_16000_flat_questions", [](benchmark::State& state) {
    for (auto _ : state) BuildFlatPlan(16000);
  })->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("compile_10000_lines", [](benchmark::State& state) {
    for (auto _ : state) CompileLongScript(10000);
  })->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
