// Structure paste: any text splits into literals and tokens that give it back
// whole, and replacing keeps what is not a token. Then the text read as a
// whole structure (lines: shortcut, long caption, responses; a line "--"
// starts the next question) pasted over two bilingual questions: the match
// either refuses with a reason or the paste adds each question not standing
// for an existing one, within the response cap, its texts in languages the
// questionnaire knows.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/document/DuvodiStrings.h"
#include "authoring/document/StructurePaste.h"
#include "authoring/document/StructureTokens.h"
#include "fuzz/FuzzCheck.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"

namespace {

constexpr std::uint32_t kFrench = 1036, kEnglish = 2057;

// Holds the splitter and the replacer to each other on one text; it keeps nothing between calls.
void CheckTokens(std::string_view text) {
  duvodi::CStructureText split;
  duvodi::SplitStructureTokens(text, split);
  // Each token sits between two literals, which may be empty, so even a text without tokens has
  // literals[0], read just below.
  NUV_FUZZ_CHECK(split.literals.size() == split.tokens.size() + 1);
  NUV_FUZZ_CHECK(split.numbers.size() == split.tokens.size() &&
                 split.codes.size() == split.tokens.size());
  // Rebuilds the text by putting the percent signs back: literals "a" and "b" around the token
  // "Q1" give "a%Q1%b".
  std::string whole = split.literals[0];
  duvodi::CTokenDictionary every;
  for (std::size_t t = 0; t < split.tokens.size(); ++t) {
    whole += "%" + split.tokens[t] + "%" + split.literals[t + 1];
    NUV_FUZZ_CHECK(split.numbers[t] >= 0);
    // A code is 1 or more, or one of -1 to -6; 0 is never valid.
    NUV_FUZZ_CHECK(split.codes[t] >= 1 || (split.codes[t] >= -6 && split.codes[t] <= -1));
    // What counts as a token must not depend on the text around it, so each one is split again
    // alone.
    duvodi::CStructureText alone;
    duvodi::SplitStructureTokens("%" + split.tokens[t] + "%", alone);
    NUV_FUZZ_CHECK(alone.tokens.size() == 1);
    // The dictionary key is the lower-case part before '#': "Q1#2" gives "q1". Without a '#', find
    // returns npos and substr takes the whole token.
    const std::string key = duvodi::LowerTokenText(
        std::string_view(split.tokens[t]).substr(0, split.tokens[t].find('#')));
    every[key] = "v";
  }
  NUV_FUZZ_CHECK(whole == text);

  // With an empty dictionary nothing can be replaced, so everything but the percent signs must
  // survive. They are taken out of both sides, which leaves the replacer free to keep or drop
  // them.
  std::string signsGone(text);
  std::erase(signsGone, '%');
  std::string replaced = duvodi::ReplaceTokens(text, {});
  std::erase(replaced, '%');
  NUV_FUZZ_CHECK(replaced == signsGone);
  // Every token's key known: each one is replaced by its value.
  NUV_FUZZ_CHECK(duvodi::ReplaceTokens(whole, every).size() <= text.size() + split.tokens.size());
}

// Takes the id from the questionnaire the question is meant for, but does not add it: the caller
// owns the question until it hands it to AddQuestion.
std::unique_ptr<CQuestion> NewQuestion(CQuestionnaire& q, const std::string& shortcut) {
  auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, shortcut);
  question->SetCodeQuestion(q.NewQuestionId());
  return question;
}

// Three closed questions, Q1 to Q3, with uneven content: Q2 has no English long caption and Q3 has
// no responses, so a match also meets gaps.
CQuestionnaire MakeTarget() {
  CQuestionnaire q;
  q.SetCurrentLanguage(kFrench);
  const std::vector<std::vector<std::pair<const char*, const char*>>> responses = {
      {{"Oui", "Yes"}, {"Non", "No"}, {"NSP", "DK"}}, {{"Rouge", "Red"}, {"Bleu", ""}}, {}};
  for (std::size_t i = 0; i < responses.size(); ++i) {
    auto question = NewQuestion(q, "Q" + std::to_string(i + 1));
    question->SetLocalisedLongCaption(kFrench, "Question " + std::to_string(i + 1));
    if (i != 1) question->SetLocalisedLongCaption(kEnglish, "Question in English");
    for (const auto& [french, english] : responses[i]) {
      auto response = std::make_unique<CModalite>(q.NewResponseId(), french);
      response->SetLocalisedShortCaption(kFrench, french);
      // An empty English text means the response gets no English caption at all, not an empty one.
      if (*english) response->SetLocalisedShortCaption(kEnglish, english);
      question->AddModalite(std::move(response));
    }
    q.AddQuestion(std::move(question));
  }
  return q;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckTokens(text);
  // The token check above runs at any size; only the paste below is bounded.
  if (size > 2048) return 0;
  static const bool strings = (duvodi::RegisterDuvodiStrings(), true);
  (void)strings;

  CQuestionnaire structure;
  structure.SetCurrentLanguage(kFrench);
  std::vector<std::string> lines;
  // The test is <= so that the piece after the last line break counts too: "a\n" gives "a" and an
  // empty line, and an empty text gives one empty line. Without a further break, end is the size
  // and from passes it, which ends the loop.
  for (std::size_t from = 0; from <= text.size();) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    lines.emplace_back(text.substr(from, end - from));
    from = end + 1;
  }
  std::unique_ptr<CQuestion> question;
  int field = 0;
  auto finish = [&] {
    // No question is open when the text starts with "--", and then nothing is added.
    if (question) structure.AddQuestion(std::move(question));
    field = 0;
  };
  for (const std::string& line : lines) {
    if (line == "--") {
      finish();
      continue;
    }
    // The first line after a separator always creates the question, even when empty, so the
    // branches below never meet a null pointer. "Q1", "Cap", "Yes", "--", "Q4" gives Q1 with one
    // response and Q4 with none.
    if (field == 0)
      question = NewQuestion(structure, line);
    else if (field == 1)
      question->SetLocalisedLongCaption(kFrench, line);
    else {
      auto response = std::make_unique<CModalite>(structure.NewResponseId(), line);
      response->SetLocalisedShortCaption(kFrench, line);
      question->AddModalite(std::move(response));
    }
    ++field;
  }
  // The last question has no "--" after it, so it is added here.
  finish();

  // Made anew for each input, since the merge changes it.
  CQuestionnaire target = MakeTarget();
  const int before = target.GetNbreQuestion();
  // Offers the target's questions in order: step n is position n, and the answer turns false from
  // 3, the count before the paste. The lambda holds before by reference, so it must outlive match.
  duvodi::CStructureMatch match(target,
                                [&](int steps, int& index) { return (index = steps) < before; });
  std::string error;
  if (!match.Match(structure, error)) {
    NUV_FUZZ_CHECK(!error.empty());
    return 0;
  }
  std::vector<int> levels;
  const duvodi::CAppendResult added = duvodi::MergeStructure(target, structure, match, levels);
  // Mapped questions stand for existing ones and are not added: four pasted with one mapped gives
  // three added, and the target grows from 3 to 6.
  const int expected = structure.GetNbreQuestion() - static_cast<int>(match.QuestionMap().size());
  NUV_FUZZ_CHECK(added.questions == expected && target.GetNbreQuestion() == before + expected);
  for (int i = 0; i < added.questions; ++i) {
    // The added questions stand in one row from firstQuestion.
    const CQuestion& made = target.GetQuestion(added.firstQuestion + i);
    NUV_FUZZ_CHECK(made.GetNbreModalite() <= duvodi::CStructureMatch::kMaxStructureResponses);
    for (const auto& [language, caption] : made.m_longCaptions)
      NUV_FUZZ_CHECK(language == kFrench || language == kEnglish);
    for (int r = 0; r < made.GetNbreModalite(); ++r)
      for (const auto& [language, caption] : made.GetModalite(r).m_shortCaptions)
        NUV_FUZZ_CHECK(language == kFrench || language == kEnglish);
  }
  return 0;
}
