// Times, on --size=N values (100,000 by default), what the regroup dialogs
// compute while the user edits: reading the values into sorted data, the
// four percentile boundaries and the interval preview, every distinct value
// with the discrete preview; and the postcode classification of N answers
// against a postcode file of N lines. Prints the milliseconds of each step
// (the median of five runs) and a digest of the counts; then the data of a
// crossing and of twenty variables on N interviews, as the recalculation
// computes them before writing.
#include <algorithm>
#include <memory>
#include <optional>
#include <chrono>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BenchSize.h"
#include <filesystem>

#include "analysis/openended/Corpus.h"
#include "analysis/openended/TextUnits.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/Profil.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/variables/Crossing.h"
#include "analysis/variables/Dictionary.h"
#include "analysis/variables/EntryInfo.h"
#include "analysis/variables/Postcodes.h"
#include "analysis/variables/ProfileVariable.h"
#include "analysis/variables/SubPopulationVariable.h"
#include "analysis/variables/Superpose.h"
#include "analysis/variables/RecodePreview.h"
#include "analysis/variables/Recodages.h"

namespace {

// Runs the step five times on a clock that never goes backwards, sorts the times and returns the
// third smallest, so one or two slow runs do not move the result. The step really runs five times:
// whatever it adds to the digest is added five times.
template <class F>
double MedianMs(F f) {
  std::vector<double> times;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    f();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[2];
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zizuzoz;
  const long n = nuvbench::TakeSize(argc, argv, 100000);
  // The seed is fixed, so the generator gives the same numbers at each run. Every later draw
  // depends on how many came before it: adding, removing or moving one changes the data after it,
  // and with it the digest.
  std::mt19937 rng(86);
  std::normal_distribution<double> age(45, 15);
  std::vector<double> values(static_cast<std::size_t>(n));
  // About one value in fifty is -999999.99. The others are ages rounded to whole numbers from 15
  // to 99, so there are at most 86 distinct values however large N is. The age is drawn only when
  // the first test fails.
  for (double& v : values) v = rng() % 50 == 0 ? -999999.99 : std::round(std::clamp(age(rng), 15.0, 99.0));

  long digest = 0;
  std::vector<double> sorted;
  // Each run assigns the sorted data again from the untouched values; the last run's result is
  // what the next two steps read.
  const double prepare = MedianMs([&] { sorted = PrepareRecodeData(values, -1); });
  // The recoding, its percentile boundaries and the preview are all rebuilt inside the timing, as
  // one step. Adding the counts to the printed digest means the work has a visible result.
  const double intervals = MedianMs([&] {
    CRecodageIntervalle r;
    r.m_bounds = PercentileBounds(sorted, 4);
    r.m_lower = r.m_upper = true;
    for (const SPreviewLine& l : IntervalPreview(r, sorted)) digest += l.count;
  });
  const double discrete = MedianMs([&] {
    CRecodageDiscrete r;
    r.m_values = DistinctValues(sorted);
    r.m_nearest = true;
    for (const SPreviewLine& l : DiscretePreview(r, sorted)) digest += l.count;
  });

  // Postcodes: N answers among N file lines of districts "AB1" to "ZZ99".
  std::vector<std::string> answers;
  // The file's text is built once here, outside any timing. Its line i belongs to answer i, so
  // each answer's own postcode is in the file.
  std::string file;
  const char* letters = "ABCDEFGHJKLMNPRSTUWYZ";
  // The first two letters go through all 441 pairs before the number rises, and the number goes
  // from 1 to 99. For i = 1000 the letters are number 13 (P) and number 5 (F), the district 1 + 2
  // = 3 and the rest "0TW": "PF3 0TW", in class C6. The longest code has 8 characters, well within
  // the 16 bytes.
  for (long i = 0; i < n; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "%c%c%ld %ld%c%c", letters[i % 21], letters[(i / 21) % 21], 1 + (i / 441) % 99,
                  i % 10, letters[(i / 7) % 21], letters[(i / 3) % 21]);
    answers.push_back(code);
    file += NormalisePostcode(code) + "\tC" + std::to_string(i % 7) + "\n";
  }
  // The short labels must be spelt as the classes in the file, C0 to C6; the 7 here and the i % 7
  // above go together.
  SPostcodeLabels labels;
  for (int c = 0; c < 7; ++c) {
    labels.shorts.push_back("C" + std::to_string(c));
    labels.longs.push_back("Class " + std::to_string(c));
  }
  // Reading uses up the stream, so every run opens a new one on the same text; copying the text
  // into it is part of the time.
  const double postcodes = MedianMs([&] {
    std::istringstream in(file);
    for (std::int16_t c : ClassifyPostcodes(in, 1, labels, answers)) digest += c;
  });
  // Twenty variables' data on N interviews, as "Recalculate all variables"
  // computes them before writing: five crossings, five superpositions of
  // four questions, four profiles, four by sub-populations, two from the
  // entry information. Eight closed questions of four responses answer them.
  std::vector<std::unique_ptr<CQuestionAna>> questions;
  // Matrix q holds the answers to question q: the two vectors are filled together and read with
  // the same index by all the steps below.
  std::vector<CMatriceReponses> matrices;
  for (int q = 0; q < 8; ++q) {
    auto question = std::make_unique<CQuestionAna>();
    question->m_typeElement = 1;
    question->m_typeQuestion = 1;
    question->m_maxResponses = 1;
    for (int r = 0; r < 4; ++r) {
      auto response = std::make_unique<CModaliteAna>();
      // Response codes go from 1 to 4, while the cells filled below hold 0 to 3.
      response->SetCode(r + 1);
      question->AddResponse(std::move(response));
    }
    CMatriceReponses m(1);
    m.SetRowCount(static_cast<std::int32_t>(n));
    // One row for each interview and a single column; about one cell in ten is empty.
    for (long i = 0; i < n; ++i)
      m.SetAt(static_cast<std::int32_t>(i), 0, rng() % 10 == 0 ? kEmptyCell : static_cast<std::int16_t>(rng() % 4));
    questions.push_back(std::move(question));
    matrices.push_back(std::move(m));
  }
  // The membership of four sub-populations, 1 for a member and 0 for the rest, about a third of
  // the interviews being members of each.
  std::vector<std::vector<double>> members(4, std::vector<double>(static_cast<std::size_t>(n)));
  for (auto& m : members)
    for (double& v : m) v = rng() % 3 == 0 ? 1.0 : 0.0;
  std::vector<std::optional<double>> completed(static_cast<std::size_t>(n)), language(static_cast<std::size_t>(n));
  // About one interview in nine has no completed value; the language is always present, from 1036
  // to 1038.
  for (long i = 0; i < n; ++i) {
    completed[static_cast<std::size_t>(i)] = rng() % 9 ? std::optional<double>(1) : std::nullopt;
    language[static_cast<std::size_t>(i)] = 1036 + static_cast<double>(rng() % 3);
  }
  std::vector<SCrossingGroup> groups;
  // Times the making of the groups from the two questions together with the data computed from
  // them.
  const double createCrossing = MedianMs([&] {
    groups = CrossingGroups(*questions[0], *questions[1], true);
    int width = 1;
    digest += static_cast<long>(CrossingData(matrices[0], matrices[1], groups, width).size());
  });
  // Five, five, four, four and two make the twenty. The superpositions reach furthest: the last
  // starts at question 4 and reads matrices 4 to 7, so fewer than eight questions would run past
  // the end.
  const double twenty = MedianMs([&] {
    int width = 1;
    for (int v = 0; v < 5; ++v) {
      const auto& a = matrices[static_cast<std::size_t>(v)];
      const auto& b = matrices[static_cast<std::size_t>(v + 1)];
      digest += CrossingData(a, b, CrossingGroups(*questions[static_cast<std::size_t>(v)],
                                                  *questions[static_cast<std::size_t>(v + 1)], true),
                             width)
                    .size();
    }
    for (int v = 0; v < 5; ++v) {
      std::vector<SSuperposeItem> items;
      // The items come from the first question alone, though four matrices are superposed; that
      // fits because all the questions have the same four responses.
      AddSuperposedItems(items, *questions[static_cast<std::size_t>(v)]);
      std::vector<const CMatriceReponses*> four;
      for (int q = v; q < v + 4; ++q) four.push_back(&matrices[static_cast<std::size_t>(q)]);
      digest += SuperposeData(items, four, false, width).size();
    }
    // Each profile takes the first two responses of three consecutive questions. The responses are
    // new objects and the matrices are copied, so both costs are within the time.
    for (int v = 0; v < 4; ++v) {
      CProfil profile;
      std::vector<CMatriceReponses> read;
      for (int q = v; q < v + 3; ++q) {
        Responses chosen;
        for (int r = 0; r < 2; ++r)
          chosen.push_back(std::make_unique<CModaliteAna>(questions[static_cast<std::size_t>(q)]->ResponseAt(r)));
        profile.AddItem(questions[static_cast<std::size_t>(q)].get(), chosen);
        read.push_back(matrices[static_cast<std::size_t>(q)]);
      }
      digest += ProfileData(profile, read, width).size();
    }
    // Codes start at 1 and the vectors at 0: code 4 reads members[3]. A code outside 1 to 4 would
    // read outside the vector, so the items below must keep within it.
    auto membersOf = [&](std::int32_t code, std::vector<double>& m) {
      m = members[static_cast<std::size_t>(code - 1)];
      return true;
    };
    for (int v = 0; v < 4; ++v) {
      std::vector<std::int16_t> block;
      // The remainders keep the codes within 1 to 4 as v rises: v = 0 gives {1, 2} and 3, v = 3
      // gives {4, 1} and 2.
      const std::vector<SSubPopulationItem> items = {
          {"T", 0, {1 + v % 4, 1 + (v + 1) % 4}}, {"L", 1 + (v + 2) % 4, {}}, {"Other", 0, {}}};
      SubPopulationData(items, static_cast<std::int32_t>(n), membersOf, block, width);
      digest += static_cast<long>(block.size());
    }
    auto name = [](std::int32_t code) -> std::optional<std::string> { return "L" + std::to_string(code); };
    digest += static_cast<long>(ComputeEntryInfo(kEntryCompleted, completed, name, "Yes", "No").block.size());
    digest += static_cast<long>(ComputeEntryInfo(kEntryLanguage, language, name, "Yes", "No").block.size());
  });
  // A dictionary variable of three categories over N open answers: the
  // corpus with its segments built once, then the categories computed.
  const std::vector<std::string> says = {"Pour me réveiller le matin.", "J’aime le goût, tout simplement.",
                                         "C’est une habitude depuis l’université.",
                                         "Pour la pause avec les collègues.", "Ça m’aide à tenir l’après-midi.",
                                         "Par plaisir, surtout le week-end."};
  // This draw also advances the generator, so the answers drawn below depend on it.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("bench_dictionary_" + std::to_string(rng()));
  std::filesystem::create_directories(folder);
  COuvSource source;
  source.folder = folder.string();
  source.name = "1";
  // About one answer in seven is empty; the others are one of the six sentences, so the corpus has
  // few distinct words and many repeats.
  for (long i = 0; i < n; ++i) {
    source.interviewKeys.push_back(std::to_string(i) + ".");
    source.answers.push_back(rng() % 7 == 0 ? std::string() : says[rng() % says.size()]);
  }
  // The source is moved into the corpus and must not be read afterwards.
  COuvCorpus corpus(std::move(source));
  const auto built = std::chrono::steady_clock::now();
  // The segments are opened only if the corpus itself opened. This step is timed once, without a
  // median, and a failure is shown beside its time.
  const bool corpusBuilt = corpus.Open() && corpus.OpenSegments();
  const double buildCorpus = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - built).count();
  auto word = [&corpus](const std::string& text, std::vector<std::int32_t>& answers) {
    int entry = -1;
    if (!corpus.FindFormByText(text, entry)) return false;
    corpus.GetAnswersOfEntry(entry, answers);
    return true;
  };
  auto segment = [&corpus](const std::string& text, std::vector<std::int32_t>& answers) {
    std::string wanted;
    // The tokens are joined by single spaces with none in front, which is the form compared with
    // the segments' text; the first equal segment gives the answers, and a phrase equal to none
    // returns false.
    for (const std::string& w : TokenizeAnswer(text)) wanted += (wanted.empty() ? "" : " ") + w;
    for (int k = 0; k < corpus.GetSegmentCount(); ++k)
      if (CompareForms(corpus.GetSegment(k)->text, wanted) == 0) {
        corpus.GetAnswersOfSegment(k, answers);
        return true;
      }
    return false;
  };
  const double dictionary = MedianMs([&] {
    int width = 1;
    digest += static_cast<long>(
        DictionaryData({"matin goût", "\"pour la pause avec les collègues\"", "pause plaisir"}, static_cast<int>(n),
                       word, segment, width)
            .size());
  });
  // The folder was given to the corpus, so it is removed only after the last lookup.
  std::filesystem::remove_all(folder);
  std::printf("dictionary corpus built%s %.2f ms\ndictionary variable created %.2f ms\n", corpusBuilt ? "" : " (failed)",
              buildCorpus, dictionary);
  std::printf("crossing created %.2f ms\ntwenty variables computed %.2f ms\n", createCrossing, twenty);
  std::printf("values %ld\nprepare %.2f ms\ninterval preview (4 percentile classes) %.2f ms\n"
              "discrete preview (every value, nearest) %.2f ms\npostcode classification %.2f ms\ndigest %ld\n",
              n, prepare, intervals, discrete, postcodes, digest);
  return 0;
}
