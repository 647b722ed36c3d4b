// The questionnaire's tree rearranged from a file of question pairs or
// from a questionnaire XML file; the interviews are not touched.
#include <algorithm>
#include <memory>
#include <set>
#include <unordered_map>

#include "nuvcmn/Liste.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"
#include "tools/dataops/MergeSurveyTransform.h"
#include "tools/dataops/StoreTransaction.h"
#include "tools/datastore/ToolsData.h"

namespace nuvratools {
namespace {

// A pair file is a few hundred lines; far larger files are no pair file.
constexpr std::size_t kMaxPairFileBytes = 16u << 20;
// Counts non-empty lines only. The two byte limits are tested before a file is read, so an
// oversized one is not loaded into memory.
constexpr std::size_t kMaxPairLines = 100000;
constexpr std::size_t kMaxXmlBytes = 64u << 20;

// Empty parts are kept, so a line with n tabs gives n + 1 parts: "A", tab, "B" gives two, and "A"
// followed by a lone tab gives "A" and an empty text. The pair reader relies on this to accept
// exactly one tab.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
    parts.push_back(line.substr(at, tab - at));
  parts.push_back(line.substr(at));
  return parts;
}

// Sub-questions directly follow their block in the flat list, so a range test is enough: block 4
// with 3 sub-questions contains 5 to 7. The block itself is not inside.
bool Inside(const CQuestionnaire& q, int block, int index) {
  return index > block && index <= block + q.DonnerNbreSousQuestion(block);
}

// The text of a file: UTF-16LE after FF FE, UTF-8 when valid, else
// Windows-1252.
std::string FileText(const std::string& bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
    return platform::encoding::Utf16leToUtf8(std::string_view(bytes).substr(2));
  // The UTF-8 test must precede the fallback: accented UTF-8 text would also convert as
  // Windows-1252, but into wrong characters.
  if (platform::encoding::IsValidUtf8(bytes)) return bytes;
  return platform::encoding::AnsiToUtf8(bytes);
}

// Counts the bytes that do not continue a character (10xxxxxx): "é" is two bytes in UTF-8 and
// counts as one.
std::size_t CodePoints(const std::string& utf8) {
  std::size_t n = 0;
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

// The questionnaire in memory is replaced only after the commit, so after a failure it still
// agrees with the file. The transaction is declared after the store and is therefore destroyed
// before it.
bool CMergeSurveyTransform::SaveTree(const CToolsData& source, CQuestionnaire& changed) {
  changed.PreparerSaisie();
  CDBStructure store(source.GetSurveyPath());
  if (!store.Open(false)) return Refuse(store.GetLastError(), false);
  dataops::COuterTransaction transaction(store);
  if (!store.DoSaveQuestionnaire(changed)) return Refuse(store.GetLastError(), false);
  std::string error;
  if (!transaction.Commit(error)) return Refuse(error, false);
  *source.GetQuestionnaire() = changed;
  return true;
}

// Collects the usable pairs of a file. For a faulty line the user chooses between skipping it and
// giving up. The checks see the tree as it is before any move, so ReorderQuestionsFromMatchFile
// tests the positions again for each pair.
bool CMergeSurveyTransform::ReadMatchPairs(const std::string& raw, const CQuestionnaire& q,
                                           std::vector<std::pair<std::string, std::string>>& pairs) {
  pairs.clear();
  std::unordered_map<std::string, int> index;
  // Running backwards lets the lowest index overwrite the others, so a repeated shortcut means its
  // first question.
  for (int i = q.GetNbreQuestion() - 1; i >= 0; --i) index[q.GetQuestion(i).GetShortcut()] = i;
  const std::string text = FileText(raw);
  std::size_t lines = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    // For a last line without a line feed this goes past the end of the text, which ends the loop.
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (++lines > kMaxPairLines)
      return Refuse("Le fichier contient plus de " + std::to_string(kMaxPairLines) + " lignes.", false);
    std::string problem;
    const std::vector<std::string> parts = SplitTabs(line);
    int a = -1, b = -1;
    if (parts.size() != 2) {
      problem = "Chaque ligne doit contenir 2 raccourcis de questions séparés par un tab.";
    } else if (const auto fa = index.find(parts[0]); fa == index.end()) {
      problem = "Raccourci inconnu '" + parts[0].substr(0, 200) + "'.";
    } else if (const auto fb = index.find(parts[1]); fb == index.end()) {
      problem = "Raccourci inconnu '" + parts[1].substr(0, 200) + "'.";
    } else {
      a = fa->second;
      b = fb->second;
      CListe la, lb;
      q.IsQuestionInLoop(a, la);
      q.IsQuestionInLoop(b, lb);
      // Under a loop the moved answers would no longer be found.
      if (la != lb || (a != b && q.GetQuestion(a).EstBoucle()))
        problem = "Les questions '" + parts[0] + "' et '" + parts[1] + "' ne sont pas dans la même boucle!";
      else if (Inside(q, b, a))
        problem = "La premiere question (" + parts[0] + ") ne peut être une sous-question de la seconde (" +
                  parts[1] + "))";
    }
    if (!problem.empty()) {
      if (!Ask(problem + " Voulez-vous continuer?", false)) {
        // Giving up is the user's choice, not an error: the caller gets false with an empty
        // message.
        m_lastError.clear();
        return false;
      }
      continue;
    }
    // A question paired with itself is accepted without a word but asks for no move.
    if (a != b) pairs.emplace_back(parts[0], parts[1]);
  }
  return true;
}

// For each pair, moves the second question with all its sub-questions to the end of the first
// one's block, one level below it. The work is done on a copy, so nothing changes for the caller
// until SaveTree succeeds.
bool CMergeSurveyTransform::ReorderQuestionsFromMatchFile(const CToolsData& source, const std::string& path) {
  m_lastError.clear();
  std::string bytes;
  if (platform::files::FileSize(path) > kMaxPairFileBytes || !platform::files::ReadFile(path, bytes))
    return Refuse("Impossible d'ouvrir le fichier '" + path + "'", false);
  CQuestionnaire work(*source.GetQuestionnaire());
  std::vector<std::pair<std::string, std::string>> pairs;
  if (!ReadMatchPairs(bytes, work, pairs)) return false;
  for (const auto& [first, second] : pairs) {
    // Looked up again for each pair, because earlier moves shift the indexes. Since they can also
    // change the nesting, a pair where one question now lies inside the other is passed over.
    int a = work.FindQuestionByShortcut(first), b = work.FindQuestionByShortcut(second);
    if (a < 0 || b < 0 || a == b || Inside(work, a, b) || Inside(work, b, a)) continue;
    const int k = work.DonnerNbreSousQuestion(a);
    // The same shift applies to the whole block, which keeps its inner shape: with the first
    // question at level 1 and the second at level 3, d is -1, so the second goes to level 2 and
    // its children from 4 to 3.
    const int d = work.GetQuestion(a).GetLevel() - work.GetQuestion(b).GetLevel() + 1;
    const int n = work.DonnerNbreSousQuestion(b) + 1;
    std::vector<std::unique_ptr<CQuestion>> moved;
    // The index stays at b because each removal brings the next question of the block there.
    for (int j = 0; j < n; ++j) moved.push_back(work.RemoveQuestion(b));
    // Taking out a block that stood before a moves a down. With a = 6 and 2 sub-questions, and b =
    // 1 with one, n is 2 and a becomes 4; the block then goes in at 7 and 8, right after the
    // sub-questions at 5 and 6.
    if (b < a) a -= n;
    for (int j = 0; j < n; ++j) {
      CQuestion& m = *moved[static_cast<std::size_t>(j)];
      m.SetLevel(static_cast<std::int16_t>(m.GetLevel() + d));
      m.m_created = 1;
      work.InsertQuestion(a + 1 + k + j, std::move(moved[static_cast<std::size_t>(j)]));
    }
    work.PreparerSaisie();
  }
  return SaveTree(source, work);
}

// For a file marked UTF-16, the decoded text is compared with the number of 16-bit units: 2000
// bytes make 1000 units, and fewer than 980 characters are refused. The test for more than 20
// units comes first because the unsigned subtraction would wrap on short files.
bool CMergeSurveyTransform::ReadMatchQuestionnaire(const std::string& bytes, CQuestionnaire& match) {
  const bool utf16 = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                     static_cast<unsigned char>(bytes[1]) == 0xFE;
  const std::string text = FileText(bytes);
  // A file that says UTF-16 and is not loses most of its characters.
  if (utf16 && bytes.size() / 2 > 20 && CodePoints(text) < bytes.size() / 2 - 20) return false;
  CMarkup xml;
  if (!xml.SetDoc(text)) return false;
  return match.FromXML(xml);
}

// Builds a new question list in the order and at the levels of the XML file. The definitions of
// known questions come from the open questionnaire; the file supplies only their place. Nothing is
// saved before the loops have been checked twice, on the file and on the finished tree.
bool CMergeSurveyTransform::RebuildTreeFromMatchFile(const CToolsData& source, const std::string& path) {
  m_lastError.clear();
  std::string bytes;
  CQuestionnaire match;
  if (platform::files::FileSize(path) > kMaxXmlBytes || !platform::files::ReadFile(path, bytes) ||
      !ReadMatchQuestionnaire(bytes, match))
    return Refuse("Fichier XML invalide", false);
  match.PreparerSaisie();
  const CQuestionnaire& open = *source.GetQuestionnaire();
  std::unordered_map<std::string, int> index;
  for (int i = open.GetNbreQuestion() - 1; i >= 0; --i) index[open.GetQuestion(i).GetShortcut()] = i;
  // Loops are compared by shortcut, because the same loop can have different indexes in the two
  // questionnaires.
  const auto loopNames = [](const CQuestionnaire& q, int i) {
    CListe loops;
    q.IsQuestionInLoop(i, loops);
    std::vector<std::string> names;
    for (const int l : loops) names.push_back(q.GetQuestion(l).GetShortcut());
    return names;
  };
  for (int i = 0; i < match.GetNbreQuestion(); ++i) {
    const CQuestion& m = match.GetQuestion(i);
    const auto found = index.find(m.GetShortcut());
    if (m.EstChapitre() || found == index.end()) continue;
    if (loopNames(match, i) != loopNames(open, found->second))
      return Refuse("Les questionnaires source et cible sont incompatibles à cause de la question '" +
                        m.GetShortcut() + "' qui n'est pas dans le meme niveau!",
                    false);
  }
  CQuestionnaire work(open);
  std::vector<std::unique_ptr<CQuestion>> rebuilt;
  // -1 means not placed yet. The entries must follow every insertion into rebuilt, as they serve
  // to find the predecessors below.
  std::vector<int> copyOf(static_cast<std::size_t>(open.GetNbreQuestion()), -1);  // open index -> rebuilt index
  for (int i = 0; i < match.GetNbreQuestion(); ++i) {
    const CQuestion& m = match.GetQuestion(i);
    const auto found = index.find(m.GetShortcut());
    if (found != index.end()) {
      // A name given twice keeps its first place.
      if (copyOf[static_cast<std::size_t>(found->second)] >= 0) continue;
      std::unique_ptr<CQuestion> copy = open.GetQuestion(found->second).Clone();
      copy->SetLevel(m.GetLevel());
      copy->m_created = 1;
      copyOf[static_cast<std::size_t>(found->second)] = static_cast<int>(rebuilt.size());
      rebuilt.push_back(std::move(copy));
    } else {
      // A name the open questionnaire does not have becomes a chapter, whatever it was in the
      // file: its responses and table numbers are removed and it takes a new id, so 41 if the last
      // one was 40.
      std::unique_ptr<CQuestion> chapter = m.Clone();
      chapter->DetruireModalites();
      chapter->SetTypeElement(nuv::kElementChapter);
      chapter->SetCodeQuestion(++work.m_lastQuestionId);
      chapter->m_responseTable = 0;
      chapter->m_levelTable = 0;
      rebuilt.push_back(std::move(chapter));
    }
  }
  // Questions the file leaves out go right behind their predecessor in the open questionnaire.
  // Going upwards guarantees that the predecessor has a place by then; question 0 has none and
  // goes to the front.
  for (int i = 0; i < open.GetNbreQuestion(); ++i) {
    if (copyOf[static_cast<std::size_t>(i)] >= 0) continue;
    std::unique_ptr<CQuestion> copy = open.GetQuestion(i).Clone();
    int at = 0;
    if (i > 0) {
      const int previous = copyOf[static_cast<std::size_t>(i - 1)];
      at = previous + 1;
      // Keeps the step in level between the two: from 1 to 2 in the open questionnaire, with the
      // predecessor now at 3, gives 4.
      copy->SetLevel(static_cast<std::int16_t>(open.GetQuestion(i).GetLevel() - open.GetQuestion(i - 1).GetLevel() +
                                               rebuilt[static_cast<std::size_t>(previous)]->GetLevel()));
      copy->m_created = 1;
    }
    rebuilt.insert(rebuilt.begin() + at, std::move(copy));
    // Entries at or behind the insertion point move up by one, before the new entry is set so that
    // it is not shifted itself. With {0,-1,1} and question 1 going in at 1, the result is {0,1,2}.
    for (int& c : copyOf)
      if (c >= at) ++c;
    copyOf[static_cast<std::size_t>(i)] = at;
  }
  // Remembered across the emptying and refilling of the list, so that the counter does not end
  // below the ids just given to new chapters.
  const std::int32_t lastId = work.m_lastQuestionId;
  work.DeleteQuestions();
  for (auto& question : rebuilt) work.AddQuestion(std::move(question));
  work.m_lastQuestionId = std::max(work.m_lastQuestionId, lastId);
  work.PreparerSaisie();
  // A question the file does not name follows its predecessor, and so
  // could land in or out of a loop, where its answers would be lost.
  for (int i = 0; i < work.GetNbreQuestion(); ++i) {
    const auto found = index.find(work.GetQuestion(i).GetShortcut());
    if (found != index.end() && !work.GetQuestion(i).EstChapitre() &&
        loopNames(work, i) != loopNames(open, found->second))
      return Refuse("Les questionnaires source et cible sont incompatibles à cause de la question '" +
                        work.GetQuestion(i).GetShortcut() + "' qui n'est pas dans le meme niveau!",
                    false);
  }
  return SaveTree(source, work);
}

}  // namespace nuvratools
