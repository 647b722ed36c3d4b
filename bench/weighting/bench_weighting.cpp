// A weighting of --size=N interviews (1,000,000 by default) on four margins
// of 2, 6, 10 and 5 responses, one of them within a population of the first
// (2% of each answer missing), and a sub-population of two conditions (a
// response of Q1 and AGE under 35) applied to the same interviews. Prints the
// seconds of each step once the codes are read, and a digest of the weights.
// --write=PATH also writes the codes (PATH: N rows of four 16-bit codes, -5
// for none) and the margins (PATH.txt) for the numpy fitting beside it.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "BenchSize.h"
#include "analysis/study/ChampEtude.h"
#include "analysis/study/Etude.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/SourceQuestionnaire.h"
#include "analysis/study/SourceReponses.h"
#include "analysis/study/Vecteur.h"
#include "analysis/variables/Redressement.h"
#include "analysis/variables/SousPopulation.h"
#include "nuvcmn/Questionnaire.h"

namespace {

using zizuzoz::CMatriceReponses;
using zizuzoz::CVecteur;

// The number of responses of Q1 to Q4, indexed from 0. The questionnaire, the generated codes and
// the weighting tree all read it, and each list of targets below must have as many entries as its
// question has here.
constexpr int kResponses[] = {2, 6, 10, 5};
// Marks a missing answer in the generated matrices, and is written unchanged to the --write file.
constexpr std::int16_t kNone = -5;

// Questions and responses are numbered from 0 here: q = 1 is Q2, and popr = 1 is a second
// response. A popq of -1 means that the margin applies to all the interviews.
struct Margin {
  int q, popq, popr;
  std::vector<double> targets;  // shares, in percent
};
// Q2 only among the interviews answering Q1's second response.
const std::vector<Margin> kMargins = {
    {0, -1, 0, {47, 53}},
    {1, 0, 1, {10, 5, 30, 20, 25, 10}},
    {2, -1, 0, {5, 5, 10, 10, 15, 15, 10, 10, 10, 10}},
    {3, -1, 0, {20, 20, 20, 20, 20}},
};

// The only copy of the generated answers that the bench owns. The study points to it and the
// answer source keeps a reference, so it must outlive both; main declares it before the study,
// which is therefore destroyed first.
struct SData {
  std::int32_t n = 0;
  CMatriceReponses closed[4];
  CVecteur age;
};

// A study held in memory. What would act on windows, files or recoded questions does nothing here,
// and the two factories supply the structure and the answers.
class CBenchEtude : public zizuzoz::CEtude {
 public:
  void ShowQuestion(zizuzoz::CQuestionAna*) override {}
  void CloseStudy() override {}
  bool SaveAll() override { return true; }
  void InsertRecodedQuestions(zizuzoz::CRecodage&, bool) override {}
  void UpdateRecodedQuestions(zizuzoz::CRecodage&, zizuzoz::CQuestionAna*) override {}
  void RemoveRecodedQuestions(zizuzoz::CRecodage&) override {}
  std::unique_ptr<zizuzoz::CSourceQuestionnaire> CreateStructureSource() override;
  std::unique_ptr<zizuzoz::CSourceReponses> CreateResponseSource(bool) override;

  CQuestionnaire questionnaire;
  // Must be set before an answer source is created, since CreateResponseSource dereferences it
  // without a test.
  const SData* data = nullptr;
};

// Gives the study a copy of the bench's questionnaire. Computed variables and recodes answer with
// success and add nothing, so loading goes on with the five questions alone.
class CBenchStructure : public zizuzoz::CSourceQuestionnaire {
 public:
  explicit CBenchStructure(CBenchEtude& study) : CSourceQuestionnaire(&study), m_bench(study) {}
  bool LoadQuestionnaire(CQuestionnaire& q) override {
    q = m_bench.questionnaire;
    return true;
  }
  bool HasComputedVariables() override { return false; }
  bool ReadComputedVariables(std::vector<std::unique_ptr<zizuzoz::CQuestionCalculee>>&) override {
    return true;
  }
  bool LoadRecodes(ObArray<zizuzoz::CQuestionAna>&, ObArray<zizuzoz::CNiveau>&) override {
    return true;
  }

 private:
  CBenchEtude& m_bench;
};

// Serves the answers from memory by question code: 1 to 4 are the closed questions, 5 is AGE. Any
// other request goes to the base class.
class CBenchAnswers : public zizuzoz::CSourceReponses {
 public:
  explicit CBenchAnswers(const SData& data) : m_data(data) {}
  bool BuildKeyMap(int, std::map<zizuzoz::CCleReponse, std::int32_t>& keys) override {
    // Row i has the key i + 1, so keys go from 1 to n. Each insertion gives its position as the
    // hint for the next, which spares the map a full search for every interview when the keys
    // arrive in order.
    auto hint = keys.end();
    for (std::int32_t i = 0; i < m_data.n; ++i)
      hint = keys.emplace_hint(hint, zizuzoz::CCleReponse{i + 1}, i);
    return true;
  }
  bool ReadClosed(const zizuzoz::CQuestionAna& q, CMatriceReponses& answers) override {
    // Code 1 becomes index 0 and code 4 index 3; code 5 becomes 4, which is outside the array and
    // goes to the base class.
    const std::int32_t k = q.GetCodeQuestion() - 1;
    if (k < 0 || k >= 4) return CSourceReponses::ReadClosed(q, answers);
    // The whole matrix is copied, a cost that belongs to the step that reads the codes.
    answers = m_data.closed[k];
    return true;
  }
  // The level is ignored because Build puts every question at level 1.
  bool ReadClosedAtLevel(const zizuzoz::CQuestionAna& q, int, CMatriceReponses& answers) override {
    return ReadClosed(q, answers);
  }
  bool ReadNumericAtLevel(const zizuzoz::CQuestionAna& q, int level, CVecteur& answers) override {
    if (q.GetCodeQuestion() != 5) return CSourceReponses::ReadNumericAtLevel(q, level, answers);
    answers = m_data.age;
    return true;
  }

 private:
  const SData& m_data;
};

// Defined after the two source classes because creating them needs their complete types.
std::unique_ptr<zizuzoz::CSourceQuestionnaire> CBenchEtude::CreateStructureSource() {
  return std::make_unique<CBenchStructure>(*this);
}
std::unique_ptr<zizuzoz::CSourceReponses> CBenchEtude::CreateResponseSource(bool) {
  return std::make_unique<CBenchAnswers>(*data);
}

void Build(CQuestionnaire& q) {
  q.AddLanguage(std::make_unique<CLanguage>(2057, true));
  for (int k = 0; k < 5; ++k) {
    auto e = std::make_unique<CQuestion>(nuv::kElementQuestion,
                                         k < 4 ? nuv::kTypeClosed : nuv::kTypeNumeric,
                                         k < 4 ? "Q" + std::to_string(k + 1) : std::string("AGE"));
    // These codes are what CBenchAnswers uses to choose the data, so the order of the questions
    // here and of the matrices there must agree.
    e->SetCodeQuestion(k + 1);
    e->SetLevel(1);
    // The test on k comes first: AGE, at k = 4, has no responses, and kResponses[4] would be past
    // the end of the array.
    for (int r = 1; k < 4 && r <= kResponses[k]; ++r)
      e->AddModalite(std::make_unique<CModalite>(r, "R" + std::to_string(r)));
    q.AddQuestion(std::move(e));
  }
}

SData Generate(std::int32_t n) {
  SData d;
  d.n = n;
  std::mt19937 random(11);
  std::uniform_real_distribution<double> unit(0, 1);
  // Each question is drawn independently of the others, so Q2 also has answers outside Q1's second
  // response; its margin is limited to that population by the tree, not by the data. Codes start
  // at 0: Q2 holds 0 to 5.
  for (int k = 0; k < 4; ++k) {
    d.closed[k].Reset(1);
    d.closed[k].SetRowCount(n);
    for (std::int32_t i = 0; i < n; ++i)
      d.closed[k].SetAt(
          i, 0, unit(random) < 0.02 ? kNone : static_cast<std::int16_t>(random() % kResponses[k]));
  }
  d.age.SetSize(n);
  // Whole ages from 15 to 84, with none missing.
  for (std::int32_t i = 0; i < n; ++i) d.age.SetAt(i, 15 + static_cast<double>(random() % 70));
  return d;
}

// The study must be loaded, since the question is found by name. In mode 0 the node gets one empty
// child for each response, so that another margin can be placed under one of them; without the
// resize, main's m_children[1] would not exist.
zizuzoz::CNoeudRedressement Node(zizuzoz::CEtude& study, int q, std::int16_t mode,
                                 const std::vector<double>& targets) {
  zizuzoz::CNoeudRedressement node;
  node.m_question = study.FindQuestionByName("Q" + std::to_string(q + 1));
  node.m_kind = mode;
  node.m_targets = targets;
  if (mode == 0) node.m_children.resize(static_cast<std::size_t>(kResponses[q]));
  return node;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The codes are written interview by interview, though they are stored question by question, in
// the machine's own byte order.
bool WriteInput(const std::string& path, const SData& d, double total) {
  std::ofstream codes(path, std::ios::binary);
  for (std::int32_t i = 0; i < d.n; ++i)
    for (int k = 0; k < 4; ++k) {
      const std::int16_t c = d.closed[k].GetAt(i, 0);
      codes.write(reinterpret_cast<const char*>(&c), sizeof c);
    }
  std::ofstream margins(path + ".txt");
  // Seventeen digits are enough for a double to be read back exactly.
  margins.precision(17);
  margins << d.n << " " << total << " " << kMargins.size() << "\n";
  for (const Margin& m : kMargins) {
    // Shares become numbers of interviews. With n = 1,000,000, Q2's population is 53% of the
    // total, 530,000, and its first target of 10% is 53,000. A margin's own targets are divided by
    // their sum, but the parent's share by 100, so the parent's must add up to 100.
    double population = total, sum = 0;
    for (double t : m.targets) sum += t;
    if (m.popq >= 0)
      population =
          total *
          kMargins[static_cast<std::size_t>(m.popq)].targets[static_cast<std::size_t>(m.popr)] /
          100;
    margins << m.q << " " << m.popq << " " << m.popr << " " << m.targets.size();
    for (double t : m.targets) margins << " " << population * t / sum;
    margins << "\n";
  }
  return codes.good() && margins.good();
}

}  // namespace

int main(int argc, char** argv) {
  std::string write;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--write=", 8) == 0) {
      write = argv[i] + 8;
      // The option is taken out before the size is read. The shift also moves down the null
      // pointer that ends argv, so the shortened list still ends with one.
      for (int j = i; j < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  const auto n = static_cast<std::int32_t>(nuvbench::TakeSize(argc, argv, 1000000));
  const SData data = Generate(n);
  const double total = static_cast<double>(n);
  if (!write.empty() && !WriteInput(write, data, total)) {
    std::fprintf(stderr, "cannot write %s\n", write.c_str());
    return 1;
  }

  CBenchEtude study;
  // The questionnaire must be built and the data set before Load, which takes the structure from
  // them through the study's factories.
  Build(study.questionnaire);
  study.data = &data;
  if (!study.Load()) {
    std::fprintf(stderr, "%s\n", study.GetErrorText().c_str());
    return 1;
  }
  study.CreateCaches();
  // The weighting and the sub-population are put in by hand below, so both lists are marked as
  // already loaded.
  study.m_weightingsLoaded = study.m_subPopulationsLoaded = true;
  study.m_minWeight = 0;
  study.m_maxWeight = 1e6;
  study.m_accuracy = 10;
  study.m_iterationsPerQuestion = 100;

  zizuzoz::CRedressement w;
  w.m_code = 1;
  w.m_name = "bench";
  w.m_total = total;
  w.m_root.m_children.push_back(Node(study, 0, 0, kMargins[0].targets));
  // Index 1 is Q1's second response, as popr says in kMargins. The path is followed from the root
  // each time, because a push_back may move the nodes and leave an older reference dangling.
  w.m_root.m_children[0].m_children[1].m_children.push_back(Node(study, 1, 2, kMargins[1].targets));
  w.m_root.m_children.push_back(Node(study, 2, 2, kMargins[2].targets));
  w.m_root.m_children.push_back(Node(study, 3, 2, kMargins[3].targets));
  w.m_definition = "0@@0~";
  // The text is made from the finished tree: a margin added after this call would not be in it.
  w.m_root.ToText(study, 0, w.m_definition);
  study.StoreWeighting(w);

  zizuzoz::SMessage message;
  CVecteur weights;
  // The first run reads the codes into the study's cache; the second is the fitting alone.
  auto start = std::chrono::steady_clock::now();
  if (!zizuzoz::ComputeWeights(1, 0, weights, study, message)) {
    std::fprintf(stderr, "weighting failed: %s\n", zizuzoz::Tx(message).c_str());
    return 1;
  }
  const double first = Seconds(start);
  start = std::chrono::steady_clock::now();
  zizuzoz::ComputeWeights(1, 0, weights, study, message);
  const double fit = Seconds(start);
  // Two sets of weights can have the same sum and still differ; the sum of squares shows a change
  // in how they are spread.
  double sum = 0, squares = 0;
  for (std::int32_t i = 0; i < weights.GetSize(); ++i) {
    sum += weights.GetAt(i);
    squares += weights.GetAt(i) * weights.GetAt(i);
  }

  zizuzoz::CChampEtude women;
  women.m_code = 2;
  women.m_name = "Q1 second response, under 35";
  women.m_operators = {1, 1, 1};
  zizuzoz::CChampCondition& first_condition = women.m_conditions[0];
  first_condition.m_question = study.FindQuestionByName("Q1");
  first_condition.m_kind = 0;
  first_condition.m_responses = {1};
  zizuzoz::CChampCondition& second = women.m_conditions[1];
  second.m_question = study.FindQuestionByName("AGE");
  second.m_kind = 4;  // under
  second.m_lower = 35;
  // The keys are derived from the question, so this comes after both questions are set and before
  // CopyFrom takes the definition into the study.
  for (zizuzoz::CChampCondition* c : {&first_condition, &second})
    zizuzoz::CEtude::EncodeQuestionKeys(c->m_question, c->m_keys.m_code, c->m_keys.m_keys,
                                        c->m_keys.m_regroupingCode);
  study.m_subPopulations.push_back(std::make_unique<zizuzoz::CChampEtude>());
  study.m_subPopulations.back()->CopyFrom(women);
  // Every interview starts at 1, and those still not zero afterwards are counted. About 49% give
  // Q1's second response and 20 of the 70 ages are under 35, so some 14% remain, about 140,000 of
  // 1,000,000.
  CVecteur filter(n);
  filter.Fill(1);
  start = std::chrono::steady_clock::now();
  zizuzoz::SMessage error;
  if (!zizuzoz::ApplySubPopulation(2, 0, filter, study, error)) {
    std::fprintf(stderr, "sub-population failed: %s\n", zizuzoz::Tx(error).c_str());
    return 1;
  }
  const double apply = Seconds(start);
  std::int64_t members = 0;
  for (std::int32_t i = 0; i < n; ++i) members += filter.GetAt(i) != 0;

  std::printf("interviews %d\nfirst weighting (codes read) %.3f s\nweighting %.3f s\n", n, first,
              fit);
  std::printf("weights: sum %.10g, sum of squares %.10g%s\n", sum, squares,
              message.Empty() ? "" : (" (" + zizuzoz::Tx(message) + ")").c_str());
  std::printf("sub-population %.3f s, %lld members\n", apply, static_cast<long long>(members));
  return 0;
}
