// Answers overwritten in bulk: from the columns of a delimited file, from a
// second survey's interviews of the same id, or recoded through an
// equivalence table. Each run changes the survey whole or not at all.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/NumberText.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/jet/Recordset.h"
#include "tools/dataops/InvertedSwap.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/dataops/StoreTransaction.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/Progress.h"
#include "tools/shell/ToolsStrings.h"

namespace nuvratools {

using platform::jet::Value;
using platform::jet::VarType;

// Overwrites answers in many interviews at once and keeps the changes only if the run reaches its
// commit. The delimited import and the recoding go through CWritableSurvey: open, BeforeRereading,
// read the interview, change it, write it, Written, then Commit. The survey-to-survey copy manages
// its own file, swap and transaction, because it also writes to the survey file when the
// interviews are in an inverted folder. Text input comes through CBoundedLines, whose Error() must
// be checked once Next returns false. Refused lines and answers go into a report and are counted,
// while failures return before the commit.
void SplitDelimitedFields(std::string_view line, std::string_view separators, std::vector<std::string>& fields) {
  fields.clear();
  std::size_t pos = 0;
  // Each turn takes the field that starts at pos. A separator at the end of the line leaves pos at
  // its length, so a last empty field is added: "a;" gives "a" and "", and an empty line gives one
  // empty field.
  for (;;) {
    // A quote has this role only as the first character of a field; in ab"c it is plain text.
    if (pos < line.size() && line[pos] == '"') {
      // A quoted field runs to its closing quote; a doubled quote inside is
      // one quote, as spreadsheet programs write it.
      std::string field;
      std::size_t k = pos + 1;
      bool closed = false;
      while (k < line.size()) {
        if (line[k] == '"') {
          if (k + 1 < line.size() && line[k + 1] == '"') {
            field += '"';
            k += 2;
            continue;
          }
          closed = true;
          break;
        }
        field += line[k++];
      }
      if (closed) {
        // Text between the closing quote and the next separator is dropped: "x"yz;w gives x and w.
        const std::size_t sep = line.find_first_of(separators, k + 1);
        fields.push_back(std::move(field));
        if (sep == std::string_view::npos) return;
        pos = sep + 1;
        continue;
      }
      // Never closed: the rest of the line, quote included, is the last field.
      fields.emplace_back(line.substr(pos));
      return;
    }
    const std::size_t sep = line.find_first_of(separators, pos);
    if (sep == std::string_view::npos) {
      fields.emplace_back(line.substr(pos));
      return;
    }
    fields.emplace_back(line.substr(pos, sep - pos));
    pos = sep + 1;
  }
}

namespace {

// Counted in bytes, or in 16-bit units for UTF-16: 16 << 20 is 16,777,216, and shifting it back by
// 20 gives the 16 shown in the error.
constexpr std::size_t kLongestLine = 16u << 20;

// Lines of a text file with a bound on their length: UTF-16LE after FF FE,
// else each line UTF-8 when valid, else Windows-1252. A NUL outside UTF-16
// or a line over the bound ends the reading with an error.
class CBoundedLines {
 public:
  bool Open(const std::string& path) {
    m_in.open(path, std::ios::binary);
    if (!m_in) return false;
    char mark[3] = {0, 0, 0};
    // A file shorter than three bytes leaves the stream in a failed state, so clear() must come
    // before each seekg below or the seek would not happen.
    m_in.read(mark, 3);
    const std::streamsize got = m_in.gcount();
    if (got >= 2 && mark[0] == '\xFF' && mark[1] == '\xFE') {
      m_utf16 = true;
      m_in.clear();
      m_in.seekg(2);
    } else if (!(got == 3 && mark[0] == '\xEF' && mark[1] == '\xBB' && mark[2] == '\xBF')) {
      m_in.clear();
      m_in.seekg(0);
    }
    return true;
  }
  // False at the end or on an error (then Error() is not empty).
  bool Next(std::string& line) {
    line.clear();
    std::string raw;
    if (m_utf16) {
      char unit[2];
      bool any = false;
      while (m_in.read(unit, 2)) {
        any = true;
        // Both bytes are compared, since 0A alone may be half of another character: U+010A is
        // stored as 0A 01 and must not break the line.
        if (unit[0] == '\n' && unit[1] == '\0') break;
        raw.append(unit, 2);
        if (raw.size() > kLongestLine * 2) return TooLong();
      }
      // The flag tells an empty line, which is returned, from the end of the file. A newline at
      // the very end therefore adds no extra line.
      if (!any) return false;
      if (raw.size() >= 2 && raw[raw.size() - 2] == '\r' && raw.back() == '\0') raw.resize(raw.size() - 2);
      line = platform::encoding::Utf16leToUtf8(raw);
    } else {
      int c = 0;
      bool any = false;
      while ((c = m_in.get()) != EOF) {
        any = true;
        if (c == '\n') break;
        if (c == 0) {
          // m_number counts the lines already returned, so the line being read is one more.
          m_error = "Ligne " + std::to_string(m_number + 1) + " : le fichier n'est pas un fichier texte";
          return false;
        }
        raw += static_cast<char>(c);
        if (raw.size() > kLongestLine) return TooLong();
      }
      if (!any) return false;
      if (!raw.empty() && raw.back() == '\r') raw.pop_back();
      // Decided line by line, so one file may mix UTF-8 and Windows-1252 lines.
      line = platform::encoding::IsValidUtf8(raw) ? std::move(raw) : platform::encoding::AnsiToUtf8(raw);
    }
    ++m_number;
    return true;
  }
  // Next returns false both at the end and on an error, so a caller that skips this check would
  // take a file cut short for a complete one.
  const std::string& Error() const { return m_error; }
  std::int64_t Position() { return static_cast<std::int64_t>(m_in.tellg()); }

 private:
  // Returns false so that Next can record the error and leave in one statement.
  bool TooLong() {
    m_error = "Ligne " + std::to_string(m_number + 1) + " : ligne trop longue (plus de " +
              std::to_string(kLongestLine >> 20) + " Mo)";
    return false;
  }
  std::ifstream m_in;
  bool m_utf16 = false;
  int m_number = 0;
  std::string m_error;
};

// The survey's interviews opened for writing, all or nothing: a survey file
// in one transaction, an inverted folder on a copy swapped in at the end.
class CWritableSurvey {
 public:
  // m_store is set only on the paths that succeed, so Store() may be called only after this has
  // returned true.
  bool Open(const CToolsData& source, std::string& error) {
    m_inverted = source.GetSourceType() == CToolsData::inverted;
    if (m_inverted) {
      if (!m_swap.Begin(source, error)) return false;
      m_store = &m_swap.Store();
    } else {
      std::string why;
      m_own = source.CreateStructure(&why);
      if (!m_own) {
        error = why;
        return false;
      }
      if (!m_own->Open(false) || (source.GetSourceType() == CToolsData::questionnaireFile &&
                                  !m_own->VerifyResponseStructure(*source.GetQuestionnaire()))) {
        error = m_own->GetLastError();
        return false;
      }
      m_store = m_own.get();
      // Opened last, once the structure has been accepted. Callers that fail or are cancelled just
      // return without Commit and rely on this object, or on the swap, to drop what was written.
      m_transaction = std::make_unique<dataops::COuterTransaction>(*m_store);
    }
    return true;
  }
  CDBStructureVirtual& Store() { return *m_store; }
  // Callers pass no table list to WriteMasque when this is true; for other stores they name the
  // tables of the changed questions.
  bool Inverted() const { return m_inverted; }
  // An interview rewritten twice in one run is read back from the copy's
  // written state: the buffered interviews go to the copy first.
  bool BeforeRereading(std::int32_t id, std::string& error) {
    // Nothing to do unless this id has been written since the last flush.
    if (!m_inverted || !m_written.count(id)) return true;
    if (!m_swap.Store().FlushPendingInterviews()) {
      error = m_swap.Store().GetLastError();
      return false;
    }
    // The flush covered the buffered interviews as a whole, so tracking restarts from empty and
    // the next flush waits until a newly written id comes back.
    m_written.clear();
    return true;
  }
  // To be called after each successful write; without it a second read of the same interview could
  // return its state before the change.
  void Written(std::int32_t id) { m_written.insert(id); }
  bool Commit(std::string& error) {
    if (m_inverted) return m_swap.Commit(error);
    return m_transaction->Commit(error);
  }

 private:
  bool m_inverted = false;
  dataops::CInvertedSwap m_swap;
  std::unique_ptr<CDBStructureVirtual> m_own;
  // Declared after m_own so that it is destroyed first, while the store it refers to still exists.
  std::unique_ptr<dataops::COuterTransaction> m_transaction;
  // Not owned: points into m_swap or to what m_own holds, so it lives exactly as long as this
  // object.
  CDBStructureVirtual* m_store = nullptr;
  std::unordered_set<std::int32_t> m_written;
};

std::string Format(const char* pattern, const std::string& a) {
  std::string out(pattern);
  // Replaces the first %s by plain insertion, so a percent sign in a path or shortcut is not read
  // as a format.
  const std::size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, a);
  return out;
}

// A stored key as the text it is compared by.
std::string KeyText(const Value& v) {
  // The empty text stands for "no key", and the delimited import leaves such interviews out of its
  // index.
  if (CMergeSurvey::IsEmptyKey(v)) return {};
  switch (v.Type()) {
    case VarType::R4:
    case VarType::R8:
    case VarType::Decimal:
      return nuv::qes::ShortestNumber(v.RawReal());
    default:
      return v.ToText(true);
  }
}

std::string Lower(std::string s) {
  // Works on single bytes: in the C locale only A to Z change, and accented UTF-8 letters must
  // match exactly. The cast is needed because tolower is undefined for negative values.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The tables a changed question's answers and enclosing loops live in.
CResponseTableList TablesOf(const CQuestionnaire& q, const std::set<int>& questions) {
  std::set<int> all = questions;
  for (const int i : questions) {
    CListe loops;
    if (q.IsQuestionInLoop(i, loops))
      for (const int l : loops) all.insert(l);
  }
  return CMergeSurvey::EditedTables(q, all);
}

struct SColumn {
  int question = -1;  // -1: ignored
  // -1 means that the cell holds the whole answer, possibly several responses to be split.
  int response = -1;  // 1-based position in the one-column-per-response mode
  // Same order as the list from IsQuestionInLoop, so the two can be passed side by side to
  // FindAndPrepareResponse.
  std::vector<std::int32_t> loopCodes;  // innermost first
  // The loop codes, each followed by a semicolon, so that 1 and 12 ("1;12;") differ from 11 and 2
  // ("11;2;"). Columns with the same question and key belong to one answer.
  std::string levelKey;
};

}  // namespace

// Resolves the header into columns, indexes the target's id values, then applies the lines one by
// one to the interviews they match. Bad lines and refused answers are reported and counted in
// run.errors without failing the run; a store error, a read error or a cancellation returns false
// before the commit. Columns that are passed over are told in m_messages, not in the report.
bool CMergeSurvey::OverwriteFromDelimited(const CToolsData& source, const std::string& path,
                                          const CQuestion& idQuestion, const std::string& questionSeparators,
                                          const std::string& responseSeparators, int multipleMode,
                                          bool dotDecimals, bool importLinesWithErrors, std::int16_t closedMode,
                                          bool allowDuplicates, SOverwriteRun& run) {
  run = SOverwriteRun{};
  m_messages.clear();
  CQuestionnaire& q = *source.GetQuestionnaire();
  CBoundedLines file;
  std::string headerLine;
  // An empty file also ends here, with the message for a file that cannot be opened, since
  // reaching the end sets no error.
  if (!file.Open(path) || !file.Next(headerLine))
    return Fail(file.Error().empty() ? Format("Impossible d'ouvrir le fichier '%s'", path) : file.Error());
  int idIndex = -1;
  if (!q.FindQuestionById(idQuestion.GetCodeQuestion(), idIndex)) return Fail("Question inconnue");
  std::vector<std::string> header;
  SplitDelimitedFields(headerLine, questionSeparators, header);
  // Entries start as ignored, so each early continue below leaves its column without effect.
  std::vector<SColumn> columns(header.size());
  int idColumn = -1;
  std::set<int> fed;
  for (std::size_t c = 0; c < header.size(); ++c) {
    const std::string number = std::to_string(c + 1);
    std::string error;
    SColumn col;
    const std::string& name = header[c];
    // The full name is tried first, so a shortcut that itself ends in a number, such as Q_2, is
    // not taken apart.
    int found = q.FindQuestionByShortcut(name);
    std::vector<long> numbers;  // right to left
    if (found >= 0) {
      CListe loops;
      if (q.IsQuestionInLoop(found, loops))
        error = "Colonne " + number + ", raccourci '" + name + "': la question est dans une boucle, " +
                std::to_string(loops.size()) + " items sont attendus (avec _NN) , 0 sont définis";
    } else {
      std::string base = name;
      // The separator is removed as one whole string. It must not be empty, because an empty
      // string is found at position 0 for ever and the loop would not end.
      if (multipleMode == 0 && !responseSeparators.empty())
        for (std::size_t at; (at = base.find(responseSeparators)) != std::string::npos;)
          base.erase(at, responseSeparators.size());
      // Takes numbers off the right until a shortcut remains: for "Q5_2_3" it tries "Q5_2", then
      // "Q5", and if that exists numbers holds 3, 2. The longest shortcut that matches wins.
      for (;;) {
        const std::size_t us = base.rfind('_');
        long n = 0;
        if (us == std::string::npos || !CStaticTools::EstLong(std::string_view(base).substr(us + 1), n) ||
            us + 1 == base.size()) {
          error = "Colonne " + number + " : raccourci non reconnu :" + base + "\u2019";
          break;
        }
        numbers.push_back(n);
        base.resize(us);
        found = q.FindQuestionByShortcut(base);
        if (found >= 0) break;
      }
      if (found >= 0 && error.empty()) {
        const CQuestion& question = q.GetQuestion(found);
        // With one column per response the rightmost number is the response's position and is
        // removed before the loop numbers are counted: "Q5_2_3" inside one loop means item 2,
        // response 3.
        if (multipleMode == 1 && question.EstCommeUneMultiple()) {
          const long n = numbers.front();
          numbers.erase(numbers.begin());
          if (n < 1 || n > question.GetNbreModaliteIncludingLinkedQuestions())
            error = "Colonne " + number + ", raccourci '" + question.GetShortcut() + "' : la réponse " +
                    std::to_string(n) + " est invalide";
          else
            col.response = static_cast<int>(n);
        }
        CListe loops;
        q.IsQuestionInLoop(found, loops);
        // What is left must give one number per enclosing loop, so surplus numbers on a question
        // outside any loop are refused as well. The case of no number at all has its own message
        // below.
        if (error.empty() && !numbers.empty() && numbers.size() != loops.size())
          error = "Colonne " + number + ", raccourci '" + question.GetShortcut() +
                  "': la question est dans une boucle, " + std::to_string(loops.size()) +
                  " items sont attendus (avec _NN) , " + std::to_string(numbers.size()) + " sont définis";
        if (error.empty() && numbers.empty() && !loops.empty())
          error = "Colonne " + number + ", raccourci '" + question.GetShortcut() +
                  "': la question est dans une boucle, " + std::to_string(loops.size()) +
                  " items sont attendus (avec _NN) , 0 sont définis";
        for (std::size_t k = 0; error.empty() && k < loops.size(); ++k) {
          const CQuestion& loop = q.GetQuestion(loops[k]);
          std::vector<std::int32_t> codes;
          // The numbers in the header are positions, not codes. A loop with a response list goes
          // through its codes, so with codes 10, 20, 30 the number 2 gives 20; a counter loop, or
          // one without responses, uses 1 to its maximum.
          if (loop.GetNbreModaliteIncludingLinkedQuestions() > 0 && loop.GetTypeQuestion() != nuv::kLoopCounter) {
            loop.DonnerCodeModalites(codes, true);
          } else {
            for (int i = 1; i <= loop.GetNbMaxReponse(); ++i) codes.push_back(i);
          }
          // numbers runs right to left and loops from the inside out, so index k means the same
          // loop in both.
          const long n = numbers[k];
          if (n < 1 || n > static_cast<long>(codes.size())) {
            error = "Colonne " + number + ", raccourci '" + question.GetShortcut() + "', boucle '" +
                    loop.GetShortcut() + "': la réponse " + std::to_string(n) + " est invalide";
            break;
          }
          col.loopCodes.push_back(codes[static_cast<std::size_t>(n - 1)]);
          col.levelKey += std::to_string(codes[static_cast<std::size_t>(n - 1)]) + ";";
        }
      }
    }
    if (found < 0 || !error.empty()) {
      // Unattended, a column that names no question is passed over and said.
      m_messages.push_back("'" + error + "'. Colonne ignorée.");
      continue;
    }
    const CQuestion& question = q.GetQuestion(found);
    // A question of none of these kinds has no way to be stored below, and its column is skipped
    // without a message.
    if (!question.EstAModalite() && !question.EstNumerique() && !question.EstOuverte() && !question.EstDate()) continue;
    col.question = found;
    columns[c] = col;
    // The id column is kept out of fed because it only selects interviews and is never rewritten.
    // If two columns name the id question, the last one is used.
    if (found == idIndex) idColumn = static_cast<int>(c);
    else fed.insert(found);
  }
  if (idColumn < 0) return Fail("La question identifiante n'a pas été trouvée !");

  // Opened after the header has been accepted, so a file with an unusable header ends before the
  // survey is touched.
  CWritableSurvey survey;
  std::string error;
  if (!survey.Open(source, error)) return Fail(error);
  CDBStructureVirtual& store = survey.Store();
  if (m_progress) m_progress->SetText("Lectures des identifiants du fichier cible");
  std::vector<std::int32_t> ids;
  std::vector<Value> values;
  if (!ReadQuestionValues(source.GetSourceType(), store, idQuestion, ids, values)) return false;
  std::vector<std::int32_t> all, seeds, agents;
  std::vector<std::uint8_t> done;
  if (!store.GetInterviewIds(all, seeds, agents, done)) return Fail(store.GetLastError());
  std::unordered_map<std::int32_t, std::size_t> order;  // the list's order among matches
  for (std::size_t i = 0; i < all.size(); ++i) order.emplace(all[i], i);
  const bool numericId = idQuestion.EstNumeriqueLibre();
  // One of the two indexes is filled, according to the id question's type. Both keep several
  // interviews per value, so that duplicates can be seen at matching time.
  std::unordered_map<std::string, std::vector<std::int32_t>> byText;
  std::multimap<double, std::int32_t> byNumber;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // An interview without an id pairs with no line.
    const std::string text = KeyText(values[i]);
    if (text.empty()) continue;
    if (numericId) {
      double d = 0;
      // Stored text is parsed with the same decimal rule as the file's cells; values that are not
      // numbers stay out of the index and cannot be matched.
      if (values[i].Type() == VarType::Text ? CStaticTools::EstDouble(text, d, dotDecimals)
                                            : values[i].IsNumeric())
        byNumber.emplace(values[i].Type() == VarType::Text ? d : values[i].ToDouble(), ids[i]);
    } else {
      byText[text].push_back(ids[i]);
    }
  }
  run.reportPath = platform::files::FolderOf(path) + "OverwriteReport.txt";
  std::string report;
  const auto reportError = [&](const std::string& text) {
    report += text;
    // Adds a line end only when the text does not bring its own, as some messages do.
    if (text.empty() || text.back() != '\n') report += "\n";
    ++run.errors;
  };
  const CResponseTableList tables = TablesOf(q, fed);
  // One map per question from cell text to code. Unknown texts are kept too, as -2, so that a
  // value repeated on many lines is searched for once.
  std::vector<std::map<std::string, std::int32_t>> caches(static_cast<std::size_t>(q.GetNbreQuestion()));
  std::vector<std::map<std::string, int>> entryCodes(caches.size());
  std::vector<bool> entryCodesBuilt(caches.size(), false);
  // Returns false for an unknown text, leaving -2 in code. The way a text is matched depends on
  // closedMode, which is fixed for the run, so the cache needs no mode in its key.
  const auto lookup = [&](int qi, const std::string& text, std::int32_t& code) {
    auto& cache = caches[static_cast<std::size_t>(qi)];
    if (const auto hit = cache.find(text); hit != cache.end()) {
      code = hit->second;
      return code != -2;
    }
    const CQuestion& question = q.GetQuestion(qi);
    ObArray<CModalite> responses;  // owned copies
    question.DonnerModalites(responses, true);
    code = -2;
    // With four responses, positions 0 to 3 give their codes and 4, one past the end, gives -1;
    // any other position leaves the text unknown.
    const auto byPosition = [&](int position) {
      if (position == static_cast<int>(responses.size())) code = -1;
      else if (position >= 0 && position < static_cast<int>(responses.size())) code = responses[static_cast<std::size_t>(position)]->GetCode();
    };
    // Built on first use. The reference in the return type matters: with a copy, the find and end
    // calls below would give iterators of two different maps.
    const auto index = [&]() -> const std::map<std::string, int>& {
      if (!entryCodesBuilt[static_cast<std::size_t>(qi)]) {
        BuildEntryCodeIndex(question, entryCodes[static_cast<std::size_t>(qi)]);
        entryCodesBuilt[static_cast<std::size_t>(qi)] = true;
      }
      return entryCodes[static_cast<std::size_t>(qi)];
    };
    long n = 0;
    switch (closedMode) {
      case 0:
        // The text is a position starting at 1, so "2" gives the code of the second response,
        // whatever that code is.
        if (CStaticTools::EstLong(text, n) && n >= 1 && n <= static_cast<long>(responses.size()))
          code = responses[static_cast<std::size_t>(n - 1)]->GetCode();
        break;
      case 1: {
        const std::string wanted = Lower(text);
        // Compared without regard to case; when two captions are equal the first response wins.
        for (const auto& r : responses)
          if (Lower(r->GetShortCaption(q.GetDefaultLanguage())) == wanted) {
            code = r->GetCode();
            break;
          }
        break;
      }
      case 2:
        if (const auto hit = index().find(text); hit != index().end()) byPosition(hit->second);
        break;
      case 3:
        if (CStaticTools::EstLong(text, n))
          for (const auto& [key, position] : index()) {
            long k = 0;
            if (CStaticTools::EstLong(key, k) && k == n) byPosition(position);
          }
        break;
      default:
        break;
    }
    cache.emplace(text, code);
    return code != -2;
  };

  if (m_progress) {
    m_progress->SetText("Importation des données");
    m_progress->SetRange(1, 1000);
  }
  const std::int64_t length = platform::files::FileSize(path);
  std::string line;
  std::vector<std::string> fields;
  int lineNumber = 1;
  while (file.Next(line)) {
    ++lineNumber;
    const std::string at = std::to_string(lineNumber);
    SplitDelimitedFields(line, questionSeparators, fields);
    // Lines with too many fields are accepted and the surplus is ignored. A short line counts as
    // an error even when it is then imported.
    if (fields.size() < header.size()) {
      reportError("Ligne " + at + " : nombre de champs incorrecte  : Attendu(s) " + std::to_string(header.size()) +
                  ", Trouvé(s) " + std::to_string(fields.size()));
      if (!importLinesWithErrors) continue;
      // Filled up with empty cells so that each column index below stays in range.
      fields.resize(header.size());
    }
    const std::string& cell = fields[static_cast<std::size_t>(idColumn)];
    std::vector<std::int32_t> matched;
    if (numericId) {
      double d = 0;
      if (!CStaticTools::EstDouble(cell, d, dotDecimals)) {
        reportError("Ligne " + at + ": ID invalide '" + cell + "'\r\n");
        continue;
      }
      // The bounds narrow the scan and the strict test settles the edges: with a tolerance of
      // 1e-8, a cell of 12 matches a stored 12.000000001 but not 12.0000001.
      for (auto it = byNumber.lower_bound(d - 1e-8); it != byNumber.end() && it->first < d + 1e-8; ++it)
        if (std::fabs(it->first - d) < 1e-8) matched.push_back(it->second);
    } else {
      if (cell.empty()) {
        reportError("Ligne " + at + ": ID invalide '" + cell + "'\r\n");
        continue;
      }
      if (const auto hit = byText.find(cell); hit != byText.end()) matched = hit->second;
    }
    // The numeric index yields matches by value, so they are put back in the survey's own order
    // before being written.
    std::sort(matched.begin(), matched.end(), [&](std::int32_t a, std::int32_t b) { return order[a] < order[b]; });
    if (matched.empty()) {
      // With allowDuplicates a line that matches nothing is passed over in silence, and one that
      // matches several interviews changes them all.
      if (!allowDuplicates) reportError("Ligne " + at + ": pas de match pour ID '" + cell + "'\r\n");
      continue;
    }
    if (matched.size() > 1 && !allowDuplicates) {
      reportError("Ligne " + at + ": matches mutliple pour ID '" + cell + "'\r\n");
      continue;
    }
    for (const std::int32_t id : matched) {
      CMasqueSaisie m(&q);
      // Two lines may name the same interview, so pending writes must be flushed before the read
      // or the second line would start from the old answers.
      if (!survey.BeforeRereading(id, error) || !store.ReadMasque(m, id, false)) {
        report += "Interview " + std::to_string(id) + ": " + (error.empty() ? store.GetLastError() : error) + "\n";
        // Written before leaving, so the errors gathered so far stay readable although the survey
        // is not changed.
        platform::files::WriteFileAtomic(run.reportPath, report);
        return Fail(ToolsText(64310, {std::to_string(id), error.empty() ? store.GetLastError() : error}));
      }
      m.SetExecQuery(false);
      // Marks columns whose cells were already gathered into an earlier column's answer; storing
      // them again would replace the full answer by a part of it.
      std::vector<bool> columnDone(columns.size(), false);
      for (std::size_t c = 0; c < columns.size(); ++c) {
        const SColumn& col = columns[c];
        if (columnDone[c] || col.question < 0 || col.question == idIndex) continue;
        const CQuestion& question = q.GetQuestion(col.question);
        int slot = -1;
        if (col.loopCodes.empty()) {
          slot = m.TrouverCodeQuestion(question.GetCodeQuestion(), 2, -1);
        } else {
          CListe loops;
          q.IsQuestionInLoop(col.question, loops);
          slot = m.FindAndPrepareResponse(col.question, CListe(col.loopCodes.begin(), col.loopCodes.end()), loops);
        }
        // No place for this answer in the interview: the column is skipped for it and no error is
        // counted.
        if (slot < 0) continue;
        CMasqueSaisie::ErrorPtr refused;
        bool stored = true;
        if (question.EstAModalite()) {
          std::vector<std::string> texts;
          if (col.response < 0) {
            std::vector<std::string> parts;
            SplitDelimitedFields(fields[c], responseSeparators, parts);
            for (auto& p : parts)
              if (!p.empty()) texts.push_back(std::move(p));
          } else {
            // Gathers the cells of all columns of the same question and loop items. For Q5_1,
            // Q5_2, Q5_3 holding 4, nothing and 7 the texts are 4 and 7: the cell is what is
            // looked up, and the number in the header only places the column.
            for (std::size_t k = c; k < columns.size(); ++k)
              if (columns[k].question == col.question && columns[k].levelKey == col.levelKey && columns[k].response >= 0) {
                columnDone[k] = true;
                if (!fields[k].empty()) texts.push_back(fields[k]);
              }
          }
          std::vector<std::int32_t> codes;
          for (const std::string& t : texts) {
            std::int32_t code = 0;
            // An unknown or repeated response is reported and left out; the others of the same
            // cell are still stored.
            if (!lookup(col.question, t, code)) {
              reportError("Ligne " + at + ": Question " + question.GetShortcut() + ": Réponse inconnue '" + t + "'\r\n");
            } else if (std::find(codes.begin(), codes.end(), code) != codes.end()) {
              reportError("Ligne " + at + ": Question " + question.GetShortcut() + ": Réponse '" + t +
                          "' donnée deux fois\r\n");
            } else {
              codes.push_back(code);
            }
          }
          // Called even with an empty list, so an empty cell reaches the question as an answer
          // without responses instead of being skipped.
          stored = m.StockerReponseModalite(slot, true, codes, refused);
        } else if (question.EstNumerique()) {
          std::string text = fields[c];
          double d = 0;
          // Rewrites the number with up to 16 significant digits and the decimal sign of the
          // current C locale: "1.50" becomes "1.5" in the plain one. Text that is no number goes
          // on unchanged for the store call to judge.
          if (dotDecimals && CStaticTools::EstDouble(text, d, true)) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.16g", d);
            text = buf;
          }
          stored = m.StockerReponseNumerique(slot, text, true, refused);
        } else if (question.EstOuverte()) {
          stored = m.StockerReponseOuverte(slot, fields[c], true, refused);
        } else {
          stored = m.StockerReponseDate(slot, fields[c], true, refused);
        }
        // A refused answer does not hold back the interview: its other columns are still stored
        // and written.
        if (!stored) reportError("Ligne " + at + " : " + (refused ? refused->m_message : std::string()) + "\r\n");
      }
      std::int32_t written = id;
      // Counts writes, not distinct interviews: one matched by two lines counts twice. Raised
      // before the write so that the error below can give the interview's rank.
      ++run.processed;
      // The interview keeps its own seed.
      if (!store.WriteMasque(q, m, written, m.GetSeed(), m.GetAgentId(), m.IsCompleted(), true,
                             survey.Inverted() ? nullptr : &tables)) {
        report += "Interview no" + std::to_string(run.processed) + ": erreur lors de l'écriture dans la base :'" +
                  store.GetLastError() + "'\r\n";
        platform::files::WriteFileAtomic(run.reportPath, report);
        return Fail(ToolsText(64311, {std::to_string(id), store.GetLastError()}));
      }
      survey.Written(id);
    }
    if (m_progress) {
      // The range is 1000, so a file read up to its half shows 500. The test avoids a division by
      // zero.
      if (length > 0) m_progress->SetPos(static_cast<int>(1000.0 * static_cast<double>(file.Position()) / static_cast<double>(length)));
      if (m_progress->IsCancelRequested()) return Fail("Importation annulée.");
    }
    if (lineNumber % 20 == 0) PumpMessages();
  }
  // The loop also ends on a line that is too long or not text. Without this check the lines before
  // it would be committed as if the file had been complete.
  if (!file.Error().empty()) {
    report += file.Error() + "\n";
    platform::files::WriteFileAtomic(run.reportPath, report);
    return Fail(file.Error());
  }
  if (!survey.Commit(error)) return Fail(error);
  // Done after the commit, and only if something was written, so an abandoned run leaves the
  // inverted data alone.
  if (run.processed > 0 && source.GetSourceType() == CToolsData::questionnaireFile) source.ResetInvertedDB();
  run.summary = "Importation terminée. " + std::to_string(run.processed) + " interview(s) - " +
                std::to_string(run.errors) + " erreur(s)";
  report += run.summary + "\n";
  // The survey is already committed, so a report that cannot be written is a message and not a
  // failure.
  if (!platform::files::WriteFileAtomic(run.reportPath, report))
    m_messages.push_back("Ne peut pas créer le fichier " + run.reportPath);
  return true;
}

// Copies matching answers from the source survey into the target interviews that share the same id
// value. Both keys are read whole and paired first, then each pair is read, merged and written, so
// a target is rewritten at most once and needs no flush before reading. An early failure leaves no
// report file.
bool CMergeSurvey::OverwriteFromSurvey(const CToolsData& target, const CToolsData& source,
                                       const std::string& idShortcut, SOverwriteRun& run) {
  run = SOverwriteRun{};
  m_messages.clear();
  const bool inverted = target.GetSourceType() == CToolsData::inverted;
  if (target.GetSourceType() != CToolsData::questionnaireFile && !inverted)
    return Fail("Cette fonctionnalité n'est pas implementée pour ce type de stockage de données.");
  CQuestionnaire& tq = *target.GetQuestionnaire();
  CQuestionnaire& sq = *source.GetQuestionnaire();
  const int targetKey = tq.FindQuestionByShortcut(idShortcut);
  const int sourceKey = sq.FindQuestionByShortcut(idShortcut);
  if (targetKey < 0 || sourceKey < 0)
    return Fail(Format("Question '%s' absente dans le deuxieme questionnaire", idShortcut));
  QuestionnaireMatch match;
  MatchQuestionsByShortcut(sq, tq, match);
  std::string report;
  WriteMatchReport(report, sq, match.sourceToTarget, match.sourceResponses, "Source", source.GetSurveyPath());
  // Having the shortcut in both surveys is not enough: the key must also be among the questions
  // that MatchQuestionsByShortcut accepted as a pair.
  if (match.targetToSource.find(targetKey) == match.targetToSource.end())
    return Fail(Format("Question '%s' absente dans le deuxieme questionnaire", idShortcut));
  std::string why;
  auto sourceStore = source.CreateStructure(&why);
  if (!sourceStore || !sourceStore->Open(true)) return Fail(sourceStore ? sourceStore->GetLastError() : why);
  // Other-specify texts go into the survey file, the interviews into it or
  // into a copy of the inverted folder swapped in before the file commits.
  CDBStructure file(target.GetSurveyPath());
  // The survey file is opened for an inverted target too, but its answer tables are checked only
  // when the interviews are written there.
  if (!file.Open(false) || (!inverted && !file.VerifyResponseStructure(tq))) return Fail(file.GetLastError());
  dataops::CInvertedSwap swap;
  std::string error;
  if (inverted && !swap.Begin(target, error)) return Fail(error);
  CDBStructureVirtual& interviews = inverted ? static_cast<CDBStructureVirtual&>(swap.Store()) : file;
  // Placed after file so that it is destroyed before it, and ahead of MapSemiOpenResponses so that
  // the texts added there belong to the same transaction.
  dataops::COuterTransaction transaction(file);
  if (m_progress) m_progress->SetText("Lectures des identifiants du fichier cible");
  std::vector<std::int32_t> targetIds, sourceIds;
  std::vector<Value> targetValues, sourceValues;
  if (!ReadQuestionValues(target.GetSourceType(), interviews, tq.GetQuestion(targetKey), targetIds, targetValues))
    return false;
  if (m_progress) m_progress->SetText("Lectures des indentifiants du fichier source");
  if (!ReadQuestionValues(source.GetSourceType(), *sourceStore, sq.GetQuestion(sourceKey), sourceIds, sourceValues))
    return false;
  // The first target interview of each value; an empty value pairs with nothing.
  std::unordered_map<std::string, std::int32_t> firstTarget;
  for (std::size_t i = 0; i < targetIds.size(); ++i) {
    if (IsEmptyKey(targetValues[i])) continue;
    // The value's type is part of the key, so a text "12" does not pair with a number 12. emplace
    // keeps the first interview when a value occurs again.
    firstTarget.emplace(std::to_string(static_cast<int>(targetValues[i].Type())) + ":" + KeyText(targetValues[i]),
                        targetIds[i]);
  }
  std::map<std::int32_t, std::int32_t> paired;
  for (std::size_t i = 0; i < sourceIds.size(); ++i) {
    if (IsEmptyKey(sourceValues[i])) continue;
    const std::string text = KeyText(sourceValues[i]);
    const auto hit = firstTarget.find(std::to_string(static_cast<int>(sourceValues[i].Type())) + ":" + text);
    if (hit == firstTarget.end()) continue;
    // A target takes one source interview, the first in the source's order; later ones with the
    // same id are reported and counted as errors.
    if (!paired.emplace(hit->second, sourceIds[i]).second) {
      report += "Identifiant '" + text + "' est présent deux fois dans le fichier source\r\n";
      ++run.errors;
    }
  }
  SemiOpenMap semiOpen;
  if (!MapSemiOpenResponses(sq, tq, match.sourceToTarget, file, semiOpen)) return false;
  std::set<int> changed;
  // The matched target questions decide which tables are rewritten, even when a given pair changes
  // few of them.
  for (const auto& [t, s] : match.targetToSource) changed.insert(t);
  const CResponseTableList tables = TablesOf(tq, changed);
  if (m_progress) {
    m_progress->SetText("Importation des données");
    // At least 1, so that the range is not reversed when no interview pairs up.
    m_progress->SetRange(1, static_cast<int>(std::max<std::size_t>(1, paired.size())));
  }
  for (const auto& [targetId, sourceId] : paired) {
    CMasqueSaisie t(&tq), s(&sq);
    if (!interviews.ReadMasque(t, targetId, false))
      return Fail(ToolsText(64310, {std::to_string(targetId), interviews.GetLastError()}));
    t.SetExecQuery(false);
    if (!sourceStore->ReadMasque(s, sourceId, false))
      return Fail(ToolsText(64315, {std::to_string(sourceId), sourceStore->GetLastError()}));
    CopyMatchedAnswers(s, sq, t, tq, match, semiOpen);
    std::int32_t id = targetId;
    ++run.processed;
    // Seed, agent and completion come from the target's own interview; the source supplies answers
    // only.
    if (!interviews.WriteMasque(tq, t, id, t.GetSeed(), t.GetAgentId(), t.IsCompleted(), true,
                                inverted ? nullptr : &tables))
      return Fail("Interview no" + std::to_string(run.processed) + ": erreur lors de l'écriture dans la base :'" +
                  interviews.GetLastError() + "'");
    if (m_progress) {
      m_progress->SetPos(run.processed);
      if (m_progress->IsCancelRequested()) return Fail("Importation annulée.");
    }
    if (run.processed % 20 == 0) PumpMessages();
  }
  // The order carries the rule: if the swap fails, the short circuit leaves the file's transaction
  // uncommitted, and the new texts are not kept without their interviews.
  if ((inverted && !swap.Commit(error)) || !transaction.Commit(error)) return Fail(error);
  if (run.processed > 0 && !inverted) target.ResetInvertedDB();
  run.summary = "Importation terminée. " + std::to_string(run.processed) + " interview(s) - " +
                std::to_string(run.errors) + " erreur(s)";
  report += run.summary;
  run.reportPath = platform::files::FolderOf(target.GetSurveyPath()) + "OverwriteReport.txt";
  if (!platform::files::WriteFileAtomic(run.reportPath, report))
    m_messages.push_back("Ne peut pas créer le fichier " + run.reportPath);
  return true;
}

// Fills table with the first two fields of each line, from first to second. Quotes have no special
// role here, unlike in SplitDelimitedFields. After a read error the function returns false, but
// table still holds the lines before it.
bool CMergeSurvey::ReadEquivalenceFile(const std::string& path, const std::string& separator,
                                       std::map<std::string, std::string>& table) {
  table.clear();
  std::string sep = separator;
  if (const std::size_t at = sep.find("{TAB}"); at != std::string::npos) sep.replace(at, 5, "\t");
  // An empty separator would be found at position 0 of each line and give nothing but empty keys.
  if (sep.empty()) return Fail("Le séparateur est vide");
  CBoundedLines file;
  if (!file.Open(path)) return Fail(Format("Impossible d'ouvrir le fichier '%s'", path));
  std::string line;
  while (file.Next(line)) {
    const std::size_t p = line.find(sep);
    // Lines without a separator, such as blank ones, are skipped without a message.
    if (p == std::string::npos) continue;
    const std::size_t from = p + sep.size();
    const std::size_t next = line.find(sep, from);
    // A third field and what follows are ignored: with ";" the line "A;B;C" maps A to B. A key
    // that comes back later replaces the earlier entry.
    table[line.substr(0, p)] = line.substr(from, next == std::string::npos ? std::string::npos : next - from);
  }
  if (!file.Error().empty()) return Fail(file.Error());
  return true;
}

// Fills table from the first two columns of a query. Further columns are ignored, a repeated key
// keeps its last row, and a query without rows succeeds with an empty table. After an error, rows
// already read remain in table.
bool CMergeSurvey::ReadEquivalenceQuery(const std::string& connection, const std::string& query,
                                        std::map<std::string, std::string>& table) {
  table.clear();
  try {
    platform::jet::Database db = platform::jet::Database::OpenConnection(connection, true);
    platform::jet::Recordset rows = db.ExecuteConnection(query);
    if (rows.FieldCount() < 2) return Fail("Pas assez de champs dans la requête !");
    for (; !rows.IsEOF(); rows.MoveNext()) table[rows.GetField(0).ToText(true)] = rows.GetField(1).ToText(true);
  } catch (const platform::jet::JetError& e) {
    return Fail(platform::jet::texts::FrenchDescription(e));
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  return true;
}

// Returns 0 on success, -101 for an unknown question, -102 for different loop depths, -1 when the
// survey cannot be opened, -2 for a failed read, -3 for a failed write or commit and -4 when
// cancelled.
int CMergeSurvey::RecodeThroughTable(const CToolsData& source, const std::vector<std::int32_t>& ids,
                                     const std::string& sourceShortcut, const std::string& targetShortcut,
                                     const std::map<std::string, std::string>& table, bool copyUnmatched,
                                     int* interviewsChanged, int* answersChanged) {
  // The counts stay at zero on each failure, because the changes made until then are not kept;
  // they are filled after the commit.
  if (interviewsChanged) *interviewsChanged = 0;
  if (answersChanged) *answersChanged = 0;
  CQuestionnaire& q = *source.GetQuestionnaire();
  const int from = q.FindQuestionByShortcut(sourceShortcut);
  const int to = q.FindQuestionByShortcut(targetShortcut);
  if (from < 0 || to < 0) {
    m_lastError = "Question inconnue";
    return -101;
  }
  CListe fromLoops, toLoops;
  q.IsQuestionInLoop(from, fromLoops);
  q.IsQuestionInLoop(to, toLoops);
  // Only the depth is compared. Whether a given iteration exists under the target's loops is found
  // out answer by answer below.
  if (fromLoops.size() != toLoops.size()) {
    m_lastError = "Les questions sont incompatibles !";
    return -102;
  }
  CWritableSurvey survey;
  std::string error;
  if (!survey.Open(source, error)) {
    m_lastError = error;
    return -1;
  }
  CDBStructureVirtual& store = survey.Store();
  const CResponseTableList tables = TablesOf(q, {to});
  if (m_progress) {
    m_progress->SetText("Importation des données");
    m_progress->SetRange(1, static_cast<int>(std::max<std::size_t>(1, ids.size())));
  }
  int interviews = 0, answers = 0;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    CMasqueSaisie m(&q);
    // An id may occur twice in the list; the flush lets its second pass start from the first one's
    // result.
    if (!survey.BeforeRereading(ids[i], error) || !store.ReadMasque(m, ids[i], false)) {
      m_lastError = ToolsText(64310, {std::to_string(ids[i]), error.empty() ? store.GetLastError() : error});
      return -2;
    }
    bool changed = false;
    for (int slot = 0; slot < m.GetNbreReponse(); ++slot) {
      const CReponse& r = m.GetReponse(slot);
      if (r.IsIteration() || r.GetQuestionIndex() != from || !r.EstTypeReponseLisible() || r.GetReponse().empty())
        continue;
      std::string text;
      // The whole stored answer must equal a key of the table. Without a match it is copied as it
      // stands if copyUnmatched is set, otherwise the target answer is left as it was.
      if (const auto hit = table.find(r.GetReponse()); hit != table.end()) text = hit->second;
      else if (copyUnmatched) text = r.GetReponse();
      else continue;
      CListe iterations, codes;
      m.EstReponseDansBoucles(slot, iterations);
      // Carries the position across by iteration code: an answer given in the iteration with code
      // 3 goes to the target's answer in its own iteration with code 3.
      for (const int it : iterations) codes.push_back(m.GetReponse(it).m_iterationCode);
      const int target = m.FindLoopResponse(to, codes, toLoops);
      // The target question has no answer in those iterations; this one is dropped and not
      // counted.
      if (target < 0) continue;
      CReponse& t = *m.GetAdrReponse(target);
      t.SetReponse(text);
      t.SetState(5);
      ++answers;
      changed = true;
    }
    // An interview in which nothing was recoded is not written back and does not enter the count.
    if (changed) {
      std::int32_t id = ids[i];
      if (!store.WriteMasque(q, m, id, m.GetSeed(), m.GetAgentId(), m.IsCompleted(), true,
                             survey.Inverted() ? nullptr : &tables)) {
        m_lastError = ToolsText(64311, {std::to_string(ids[i]), store.GetLastError()});
        return -3;
      }
      survey.Written(ids[i]);
      ++interviews;
    }
    if (m_progress) {
      m_progress->SetPos(static_cast<int>(i) + 1);
      // Returning here skips the commit, so interviews already written in this run are not kept.
      if (m_progress->IsCancelRequested()) {
        m_lastError = "Importation annulée.";
        return -4;
      }
    }
    if (i % 20 == 0) PumpMessages();
  }
  if (!survey.Commit(error)) {
    m_lastError = error;
    return -3;
  }
  if (interviews > 0 && source.GetSourceType() == CToolsData::questionnaireFile) source.ResetInvertedDB();
  if (interviewsChanged) *interviewsChanged = interviews;
  if (answersChanged) *answersChanged = answers;
  return 0;
}

}  // namespace nuvratools
