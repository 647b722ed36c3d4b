// Both script languages on studies whose interviews are written through the
// store: the outside evaluator (script_oracle.py --qes) reads the answers
// from the .qes with sqlite3, makes seeded random scripts and their results;
// the program must give the same for every interview.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "analysis/data/DBSources.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/tests/StudyFixture.h"
#include "analysis/variables/tests/StoreEtude.h"
#include "analysis/variables/ConditionScript.h"
#include "analysis/variables/EtudeScriptStudy.h"
#include "analysis/variables/Expression.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/tests/StoreFixture.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zizuzoz;

namespace {

using test::CStoreEtude;

// Writes two lower-case digits per byte, so that a script with blanks or line ends stays one word
// in a case line: "A" and a line end become "410a".
std::string Hex(const std::string& text) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // The unsigned type matters: a byte above 127 in a signed char would give a negative index into
  // digits.
  for (unsigned char c : text) out += digits[c >> 4], out += digits[c & 15];
  return out;
}

// Undoes Hex pair by pair; an odd last digit is ignored, and a pair that does not start with a hex
// digit makes std::stoi throw.
std::string FromHex(const std::string& hex) {
  std::string out;
  for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
    out += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
  return out;
}

class QesScripts : public test::StudyTest {
 protected:
  // Interviews with random answers to S (single), M (multiple) and N (numeric), some left out.
  void WriteInterviews(unsigned seed, const std::string& path, int count) {
    using I = nuvtest::SurveyIds;
    m_q = nuvtest::MakeSurvey();
    auto store = nuvtest::MakeSurveyFile(path, *m_q);
    const CQuestion *single = nullptr, *multi = nullptr;
    ASSERT_TRUE(m_q->FindQuestionById(I::kSingle, single));
    ASSERT_TRUE(m_q->FindQuestionById(I::kMulti, multi));
    // The raw output of mt19937 is fixed by the standard, and taking remainders instead of a
    // library distribution makes a seed draw the same numbers everywhere.
    std::mt19937 rng(seed);
    for (int i = 0; i < count; ++i) {
      CMasqueSaisie m(m_q.get());
      m.Creer(i);
      CMasqueSaisie::ErrorPtr e;
      // A remainder of 0, one case in five, leaves the question without an answer; M and N are
      // drawn in the same way.
      if (rng() % 5) {
        std::int32_t s = single->GetModalite(static_cast<int>(rng() % 3)).GetCode();
        ASSERT_TRUE(m.StockerReponseModalite(m.FindResponse(I::kSingle, {}), false, {s}, e));
      }
      if (rng() % 5) {
        std::vector<std::int32_t> codes;
        // Each of the first four responses is taken with an even chance until three are chosen.
        // When all four miss, nothing is stored, so M is left out in about 1/5 + 4/5 x 1/16 = 1/4
        // of the interviews.
        for (int r = 0; r < 4 && codes.size() < 3; ++r)
          if (rng() % 2) codes.push_back(multi->GetModalite(r).GetCode());
        if (!codes.empty())
          ASSERT_TRUE(m.StockerReponseModalite(m.FindResponse(I::kMulti, {}), false, codes, e));
      }
      if (rng() % 5) {
        const std::string n = std::to_string(rng() % 90);
        const int slot = m.FindResponse(I::kNumber, {});
        ASSERT_TRUE(m.StockerReponseNumerique(slot, n, true, e)) << n;
        m.GetAdrReponse(slot)->SetState(CReponse::kStored);
      }
      std::int32_t id = 0;
      ASSERT_TRUE(store->WriteMasque(*m_q, m, id, 1, 0, true, true, {}, nullptr))
          << store->GetLastError();
    }
  }
  std::unique_ptr<CQuestionnaire> m_q;
  CStoreEtude m_etude;
};

// For each seed the survey is written and loaded, its structure is handed to the evaluator, and
// each script that comes back is run here and compared with the outside result.
TEST_F(QesScripts, ResultsEqualAnOutsideReadingOfTheSurvey) {
  // The path of the evaluator is built from this variable, so without it the test is skipped
  // rather than failed.
  const char* source = std::getenv("NUV_SOURCE_DIR");
  if (!source) GTEST_SKIP() << "checkout is not known";
  for (unsigned seed : {84u, 7u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string path = m_dir.File("s" + std::to_string(seed) + ".qes");
    WriteInterviews(seed, path, 40);
    // A failed ASSERT inside WriteInterviews leaves only that method; without this check the test
    // would go on with a half-written survey.
    if (HasFatalFailure()) return;
    m_etude.m_databasePath = path;
    ASSERT_TRUE(m_etude.Load()) << m_etude.m_errorText;
    CEtudeScriptStudy study(m_etude);

    // What the evaluator may take from the program: the questions, their
    // kinds and the codes of their responses in order.
    const std::string structure = m_dir.File("structure" + std::to_string(seed) + ".txt");
    {
      // The block around this stream closes it, and so flushes it, before the evaluator opens the
      // file.
      std::ofstream out(structure);
      out << "interviews " << m_etude.GetInterviewCount() << "\n";
      for (const char* name : {"S", "M", "N", "O", "D"}) {
        int index = -1;
        ASSERT_TRUE(study.FindQuestion(name, index));
        const CQuestionAna* q = m_etude.GetQuestionAt(index);
        const SScriptType type = study.GetScriptType(index);
        // A line holds the name, the question code, the kind and the response codes. IsMultiple is
        // asked before IsClosed, so a question for which both are true is written as multiple;
        // what is neither numeric, closed nor a date goes out as text.
        out << "q " << name << ' ' << q->GetCodeQuestion() << ' '
            << (study.IsNumeric(index)          ? "numeric"
                : study.IsMultiple(index)       ? "multiple"
                : study.IsClosed(index)         ? "single"
                : type.valueType == kScriptDate ? "date"
                                                : "text");
        for (int k = 0; k < q->GetNbreModalite(); ++k) out << ' ' << q->ResponseAt(k).GetCode();
        out << "\n";
      }
    }
    const std::string cases = m_dir.File("cases" + std::to_string(seed) + ".txt");
    // The single quotes keep a path with blanks as one argument in the shell.
    const std::string command =
        "python3 '" + std::string(source) + "/analysis/variables/tests/script_oracle.py' --qes '" +
        path + "' '" + structure + "' " + std::to_string(seed) + " > '" + cases + "'";
    // A non-zero exit, for example when python3 is not installed, fails the test here instead of
    // leaving an empty case file to read.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(cases);
    std::string line;
    int compared = 0, ok = 0;
    while (std::getline(in, line)) {
      std::istringstream parts(line);
      std::string language, hex, outcome;
      // A line is the language letter, the script in hex and the expected outcome; only the first
      // word of the outcome is read here, the rest is cut from the line below.
      parts >> language >> hex >> outcome;
      const std::string text = FromHex(hex);
      std::string got;
      if (language == "C") {
        SScriptError error;
        std::vector<std::string> results;
        if (CompileAndRunScript(text, error, study, results)) {
          got = "ok";
          // The x in front keeps an empty result visible: the results "" and "a" become "ok x
          // x61".
          for (const std::string& r : results) got += " x" + Hex(r);
        } else {
          got = "err " + std::to_string(error.code) + ' ' + std::to_string(error.position) + ' ' +
                std::to_string(error.length);
        }
      } else {
        SExpressionError error;
        std::vector<double> values;
        if (ComputeExpressionValues(text, study, values, error)) {
          got = "ok";
          char buffer[64];
          // Seventeen significant digits are enough to read the same double back.
          for (double v : values) std::snprintf(buffer, sizeof buffer, " %.17g", v), got += buffer;
        } else {
          got = "err " + std::to_string(error.message) + ' ' + std::to_string(error.position) +
                ' ' + std::to_string(error.length);
        }
      }
      // Drops the two words and the single blank after each: in "C 31 ok x31" that is 1 + 2 + 2 =
      // 5 characters, leaving "ok x31".
      std::string expected = line.substr(language.size() + hex.size() + 2);
      ++compared;
      ok += got.substr(0, 2) == "ok";
      // Only successful expressions are compared as numbers, since the two sides may write or
      // round a double differently; script results and errors must match as text.
      if (language == "E" && got.substr(0, 2) == "ok" && expected.substr(0, 2) == "ok") {
        std::istringstream a(got.substr(2)), b(expected.substr(2));
        double x = 0, y = 0;
        bool same = true;
        // The tolerance is relative, so values near 100 may differ by about 1e-10. If the outside
        // list is shorter, reading y fails and clears same.
        while (a >> x)
          same = same && (b >> y) &&
                 (x == y || std::abs(x - y) <= 1e-12 * std::max(std::abs(x), std::abs(y)));
        // A further value on the outside list fails as well, so both lists must have the same
        // length.
        EXPECT_TRUE(same && !(b >> y))
            << text << "\n  program " << got << "\n  outside " << expected;
      } else {
        EXPECT_EQ(got, expected) << text;
      }
    }
    // An evaluator that wrote few or no cases would otherwise pass unnoticed.
    EXPECT_GT(compared, 100);
    // Keeps the seeds from yielding mostly scripts that both sides reject; with 120 cases at least
    // 31 must run.
    EXPECT_GT(ok, compared / 4);
  }
}

}  // namespace
