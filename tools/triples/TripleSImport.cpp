// The Triple-S imports: metadata (XML or keyword text) into a new
// questionnaire, the survey built beside its target, then the data reader.
#include <algorithm>
#include <cctype>
#include <array>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <fcntl.h>
#include <unistd.h>

#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/ResponsePlanner.h"
#include "platform/encoding/TextEncoding.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/ui/FileCases.h"
#include "tools/dataops/InvertedSwap.h"
#include "tools/datamap/DetailedDataMap.h"
#include "tools/datamap/TextFile.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/Progress.h"
#include "tools/triples/TripleS.h"

namespace nuvratools {

namespace {

// Cuts blanks and tabs at both ends and nothing else, so a carriage return would stay. Text made
// only of blanks gives an empty string.
std::string Trim(std::string_view t) {
  const std::size_t b = t.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  return std::string(t.substr(b, t.find_last_not_of(" \t") + 1 - b));
}

// Leading blanks are kept on purpose: ReadData uses this for 0/1 columns, where the place of a
// character says which response it stands for.
std::string TrimRight(std::string_view t) {
  const std::size_t e = t.find_last_not_of(" \t");
  return e == std::string_view::npos ? std::string() : std::string(t.substr(0, e + 1));
}

// True only when the whole text, blanks at its ends aside, is one number that fits a long: "12"
// and " -3 " pass, while "12a", "1.5", an empty text and an overflowing number do not. On overflow
// `value` is left as it was.
bool Whole(std::string_view text, long& value) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  return ec == std::errc() && p == t.data() + t.size();
}

std::string Lower(std::string s) {
  // The cast matters because std::tolower is undefined for negative values, which bytes above 127
  // are where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The response of a value: the code as written, else (whole numbers only)
// the code equal to its plain-decimal form; -1 when none.
int MatchCode(const std::vector<std::string>& codes, const std::string& text) {
  // The exact pass runs over all codes first, so with both "03" and "3" in the list the text "03"
  // finds its own entry. When a code occurs twice, the first one wins.
  for (std::size_t i = 0; i < codes.size(); ++i)
    if (codes[i] == text) return static_cast<int>(i);
  long v = 0;
  if (!Whole(text, v)) return -1;
  // Leading zeros go here: "007" becomes "7" and finds the code "7". The codes themselves are not
  // converted, so the text "7" does not find a code written "007".
  const std::string plain = std::to_string(v);
  for (std::size_t i = 0; i < codes.size(); ++i)
    if (codes[i] == plain) return static_cast<int>(i);
  return -1;
}

// `pattern` must take exactly one long. Only the formatted part is bound to the 160 bytes and cut
// there; `b` is appended outside the buffer and may be of any length.
std::string Fmt(const char* pattern, long a, const std::string& b) {
  char buf[160];
  std::snprintf(buf, sizeof buf, pattern, a);
  return buf + b;
}

}  // namespace

// What an import has built before the survey is created.
struct CTripleSTools::SBuild {
  std::string metadata;  // the file the questionnaire comes from
  std::unique_ptr<CQuestionnaire> q;
  // `starts`, `widths` and `codes` run parallel to the questions of `q`: entry i belongs to
  // question i, loops included. Whoever adds a question must push one entry to each of the three,
  // or ReadData reads the columns of a neighbour. A start of 0 means the question has no data.
  std::vector<std::int64_t> starts, widths;
  std::vector<std::vector<std::string>> codes;
  // The place of one question in the data line, with `start` counted from 1. Unlike the three
  // vectors above this list is sparse and names its question; CreateAndRead copies it into the
  // column map saved with the survey.
  struct SColumn {
    int question;
    std::int64_t start, length;
    bool binary;
  };
  std::vector<SColumn> columns;
  // Captions that mark a response as a system "don't know". They are compared whole and with case,
  // see ApplyDk.
  std::set<std::string> systemDk;
  bool groupDk = false;

  // Called for each loop added to the questionnaire: a loop has no column of its own, yet it takes
  // an index, so the parallel vectors need an entry for it.
  void Placeholder() {
    starts.push_back(0);
    widths.push_back(0);
    codes.emplace_back();
  }
  // Must run before ReadData, which takes the response ids from the questionnaire when it builds
  // its plan. With `groupDk` the marked responses all get the code -1, so within one question they
  // are stored as the same answer.
  void ApplyDk(CModalite& r, const std::string& label) const {
    if (!systemDk.count(label)) return;
    r.m_systemDkFlag = 1;
    r.m_systemDkMarker = 1;
    if (groupDk) {
      r.SetCode(-1);
      r.m_groupDkMarker = 1;
    }
  }
};

// Every message goes to the list, but the run keeps only the first as its error: later ones are
// often consequences of it. CreateAndRead relies on this when it tests whether a reason is already
// known.
void CTripleSTools::Report(const std::string& message) {
  m_messages.push_back(message);
  if (m_run.error.empty()) m_run.error = message;
}

// Counts and records the error first, so silent runs report as much as the others. Returns true to
// go on and false to stop; the callers turn false into a cancel.
bool CTripleSTools::ConfirmDataError(const std::string& message, std::int32_t questionId) {
  ++m_run.errors;
  Report(message);
  if (m_silent || !m_prompter || !m_showErrors || m_quiet[questionId]) return true;
  switch (m_prompter->AskYesNoCancel(message + ".\n Montrer les erreurs suivantes ?")) {
    // Yes silences the box for this question only, and errors of other questions still show. No
    // silences them all until the next ReadData, which resets both. Any other answer stops the
    // import.
    case IDataMapPrompter::kYes: m_quiet[questionId] = true; return true;
    case IDataMapPrompter::kNo: m_showErrors = false; return true;
    default: return false;
  }
}

namespace {
// Interviews written between two commits while a new survey is built.
constexpr std::int64_t kInterviewsPerBatch = 2000;
}  // namespace

bool CTripleSTools::ReadData(CQuestionnaire& q, CDBStructureVirtual& store, const std::string& dataPath,
                             const std::vector<std::int64_t>& starts, const std::vector<std::int64_t>& widths,
                             const std::vector<std::vector<std::string>>& codes, bool commaSeparated,
                             std::int64_t skipLines) {
  // What the user chose to hide in an earlier read does not carry over to this one.
  m_showErrors = true;
  m_quiet.clear();
  const std::size_t n = static_cast<std::size_t>(q.GetNbreQuestion());
  // Everything below indexes the three vectors by question number without further tests, so short
  // ones are refused here. Longer ones are accepted.
  if (starts.size() < n || widths.size() < n || codes.size() < n) {
    Report("la description des colonnes ne couvre pas le questionnaire");
    return false;
  }
  CTextFileReader in;
  if (!in.Open(dataPath)) {
    Report("Impossible d'ouvrir le fichier '" + dataPath + "'");
    return false;
  }
  // Comes before any line is read: a questionnaire the store cannot hold fails once here instead
  // of at each interview. The store's own reason is preferred, the questionnaire's is used when it
  // has none.
  if (!store.VerifyResponseStructure(q)) {
    Report(store.GetLastError().empty() ? q.GetLastError() : store.GetLastError());
    return false;
  }
  // Per question: its enclosing loop and the response ids of its codes.
  struct SPlan {
    bool read = false;
    int loop = -1;  // index of the enclosing loop, -1 none
    std::vector<std::int32_t> ids;
  };
  std::vector<SPlan> plan(n);
  for (std::size_t i = 0; i < n; ++i) {
    const CQuestion& question = q.GetQuestion(static_cast<int>(i));
    // Loops and chapters hold no answers, and a start of 0 marks a question without a column.
    // Their plan stays at `read = false` and the line loop passes over them.
    if (question.EstBoucle() || question.EstChapitre() || starts[i] <= 0) continue;
    plan[i].read = true;
    CListe loops;
    if (q.IsQuestionInLoop(static_cast<int>(i), loops) && !loops.empty()) plan[i].loop = loops.front();  // the innermost
    // Ids are taken by position, so `codes[i]` must be in the order of the question's responses. A
    // code beyond the last response gets -1.
    for (std::size_t k = 0; k < codes[i].size(); ++k)
      plan[i].ids.push_back(static_cast<int>(k) < question.GetNbreModalite()
                                ? question.GetModalite(static_cast<int>(k)).GetCode()
                                : -1);
  }
  // Progress by the bytes read; a length that cannot be read leaves it near 0.
  IProgress* const progress = m_silent ? nullptr : m_progress;
  // The divisor of the percentage must not be 0, hence the large stand-by length when the real one
  // is unknown.
  const std::int64_t length = in.Length() > 0 ? in.Length() : 3000000000LL;
  std::int64_t done = 0, got = 0;
  int percent = 0;
  auto showProgress = [&](std::int64_t lines) {
    char text[96];
    std::snprintf(text, sizeof text, "Importation de données - %d %% - %lld interviews trouvées", percent,
                  static_cast<long long>(lines));
    progress->SetText(text);
    progress->SetPos(percent);
  };
  if (progress) {
    progress->SetRange(0, 100);
    showProgress(0);
  }
  std::string line;
  // Skipped lines count as bytes read, so the bar stays in step with the file. A file shorter than
  // the skip simply ends here and yields no interview.
  for (std::int64_t k = 0; k < skipLines && in.ReadLine(line, &got); ++k) done += got;
  std::int64_t number = skipLines + 1;
  std::vector<std::string> fields;
  CMasqueSaisie m(&q);
  while (in.ReadLine(line, &got)) {
    done += got;
    if (line.empty()) continue;
    m.Creer(0, 0, false);
    // Positions count characters: where each character of the line starts
    // (the reader gives valid UTF-8), and the line's end.
    std::vector<std::size_t> at;
    if (commaSeparated) {
      SplitCsvLine(line, fields);
    } else {
      at.reserve(line.size() + 1);
      // Bytes of the form 10xxxxxx continue a UTF-8 character and are passed over. For "né3",
      // which is four bytes, `at` becomes 0, 1, 3, 4: the third character starts at byte 3, and
      // the last entry is the end of the line.
      for (std::size_t b = 0; b < line.size(); ++b)
        if ((static_cast<unsigned char>(line[b]) & 0xC0) != 0x80) at.push_back(b);
      at.push_back(line.size());
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (!plan[i].read) continue;
      const CQuestion& question = q.GetQuestion(static_cast<int>(i));
      // A question in a loop is read once per iteration of its innermost loop, any other question
      // once.
      const int iterations = plan[i].loop >= 0 ? q.GetQuestion(plan[i].loop).GetNbreModalite() : 1;
      for (int j = 0; j < iterations; ++j) {
        std::string raw;
        if (commaSeparated) {
          const std::size_t f = static_cast<std::size_t>(starts[i] - 1);
          if (f < fields.size()) raw = fields[f];
        } else {
          // Iterations lie side by side, each one width after the last. With start 10 and width 2,
          // iteration 2 begins at offset 9 + 4 = 13, which is column 14 of the line.
          const std::size_t from = static_cast<std::size_t>(starts[i] - 1 + j * widths[i]);
          const std::size_t count = at.size() - 1;
          // A line may end before the question's columns: past the end `raw` stays empty, and a
          // field cut by the end gives what is there. Both cases go on as ordinary short or blank
          // answers.
          if (from < count) {
            const std::size_t to = std::min(count, from + static_cast<std::size_t>(widths[i]));
            raw.assign(line, at[from], at[to] - at[from]);
          }
        }
        int slot = -1;
        if (plan[i].loop >= 0) {
          CListe items, loops;
          // The slot of a looped answer is found by the iteration's response code and the loop's
          // index, and prepared when needed. Outside loops the question code alone is enough.
          items.push_back(q.GetQuestion(plan[i].loop).GetModalite(j).GetCode());
          loops.push_back(plan[i].loop);
          slot = m.FindAndPrepareResponse(static_cast<int>(i), items, loops);
        } else {
          slot = m.TrouverCodeQuestion(question.GetCodeQuestion(), 1, static_cast<int>(i));
        }
        CMasqueSaisie::ErrorPtr error;
        bool stored = true, unmatched = false;
        // The trimmed form serves for single values and for messages. Multiples go back to `raw`,
        // where blanks are part of the layout.
        std::string value = Trim(raw);
        if (slot < 0) {
          unmatched = true;  // the engine has no place for this answer
        } else if (question.EstNumeriqueLibre()) {
          // A blank quantity is left unstored, whereas an open answer is handed over even when
          // empty.
          if (!value.empty()) stored = m.StockerReponseNumerique(slot, value, true, error);
        } else if (question.EstOuverte()) {
          stored = m.StockerReponseOuverte(slot, value, true, error);
        } else if (question.EstAModalite()) {
          std::vector<std::int32_t> chosen;
          // Ignores -1 from MatchCode and keeps each response id once, in the order met. A code
          // repeated in the line, or several responses sharing one id, is therefore stored a
          // single time.
          auto choose = [&](int at) {
            if (at >= 0 && std::find(chosen.begin(), chosen.end(), plan[i].ids[at]) == chosen.end())
              chosen.push_back(plan[i].ids[at]);
          };
          bool store = true;
          // A length of -1 on a multiple is the mark both imports set for 0/1 columns. It has to
          // be tested before the general case of multiples, which would take the digits for codes.
          if (question.m_multiple && question.m_length == -1) {
            const std::string cells = TrimRight(raw);
            // A wholly blank field means no answer and stores nothing, while "0000" is an answer
            // with no response chosen and is stored as such.
            store = !cells.empty();
            for (std::size_t p = 0; p < cells.size(); ++p) {
              if (cells[p] != '1') continue;
              for (std::size_t c = 0; c < codes[i].size(); ++c) {
                long v = 0;
                // A '1' in the column p + 1 chooses the response whose code equals p + 1, not the
                // response in that order. "01001" with the codes 2, 5 and 7 chooses 2 and 5. Codes
                // that are not whole numbers cannot be reached this way.
                if (Whole(codes[i][c], v) && v == static_cast<long>(p + 1)) {
                  choose(static_cast<int>(c));
                  break;
                }
              }
            }
          } else if (question.m_multiple) {
            // Works on characters rather than bytes, so that a cell is not cut inside an accented
            // letter.
            const std::u32string cells = Utf8ToChars(raw);
            std::size_t w = 1;
            if (commaSeparated) w = question.m_length > 0 ? static_cast<std::size_t>(question.m_length) : 1;
            else w = std::max<std::size_t>(1, cells.size() / std::max<std::size_t>(1, question.m_maxResponses));
            store = !value.empty();
            for (std::size_t p = 0; p < cells.size(); p += w) {
              std::string cell = Trim(CharsToUtf8(cells.substr(p, w)));
              if (!cell.empty()) choose(MatchCode(codes[i], cell));
            }
          } else if (value.empty()) {
            store = false;
          } else {
            const int at = MatchCode(codes[i], value);
            if (at < 0) unmatched = true;
            else choose(at);
          }
          if (unmatched) {
            // A value without a response leaves an empty answer in its slot. The engine's error
            // for that step is dropped, so the message built below speaks of the value read and
            // not of the empty store. With no slot at all this part is not reached.
            std::vector<std::int32_t> none;
            m.StockerReponseModalite(slot, true, none, error);
            error.reset();
          } else if (store) {
            stored = m.StockerReponseModalite(slot, true, chosen, error);
          }
        }
        if (!stored || unmatched) {
          char head[96];
          std::snprintf(head, sizeof head, "Erreur de donnée: Réponse non valide en ligne %lld colonne %lld question '",
                        static_cast<long long>(number), static_cast<long long>(starts[i]));
          const std::string message = head + question.GetShortcut() + "' : réponse '" + value + "'. " +
                                      (error ? error->m_message : std::string());
          // One bad answer does not lose the interview: unless the user stops, the remaining
          // questions of the line are read and the interview is written.
          if (!ConfirmDataError(message, question.GetCodeQuestion())) {
            m_cancelled = true;
            return false;
          }
        }
      }
    }
    std::int32_t id = 0;
    if (store.WriteMasque(q, m, id, static_cast<std::int32_t>(number), 0, true, true)) {
      ++m_run.records;
      // Counts written interviews only, so a batch closes after 2000 successes whatever the number
      // of refused lines. `m_nextBatch` is set only by CreateAndRead around its own transaction,
      // and it has already reported the reason when it returns false.
      if (m_nextBatch && m_run.records % kInterviewsPerBatch == 0 && !m_nextBatch()) return false;
    } else if (!ConfirmDataError(Fmt("L'interview de la ligne %ld n'a pu être enregistrée : ", static_cast<long>(number),
                                     store.GetLastError()),
                                 -1)) {
      m_cancelled = true;
      return false;
    }
    if (progress) {
      // Adding half the length rounds to the nearest percent: 5 bytes of 1000 give (500 + 500) /
      // 1000 = 1. The cap holds the bar at 100 when more bytes are counted than the length says.
      const int now = static_cast<int>(std::min<std::int64_t>(100, (done * 100 + length / 2) / length));
      // Redrawn when the bar moves, and now and then for the count.
      if (now != percent || number % 64 == 0) {
        percent = now;
        showProgress(number);
      }
      // A cancel keeps the survey beside the target, never moved over it.
      if (progress->IsCancelRequested()) {
        m_cancelled = true;
        return false;
      }
    }
    ++number;
  }
  // Shows the final count, which the loop may have left up to 63 lines behind. Nothing is redrawn
  // when no interview line was found.
  if (progress && number > skipLines + 1) {
    percent = static_cast<int>(std::min<std::int64_t>(100, (done * 100 + length / 2) / length));
    showProgress(number - 1);
  }
  return true;
}

namespace {

// The variable whose answers need more fields than a response table holds,
// empty when every one fits.
std::string TooWideVariable(const CQuestionnaire& q) {
  // Uses the same planner as the store's tables, so the variable can be named without trying to
  // create them.
  const nuv::qes::CResponsePlan plan = nuv::qes::PlanResponseTables(q);
  constexpr std::size_t kTableFields = 255;  // the store's most fields in one table
  std::string name;
  std::size_t widest = 0;
  for (std::size_t i = 0; i < plan.elements.size(); ++i) {
    const int table = plan.elements[i].table;
    // Table numbers count from 1 and anything below means no table. Only elements in a table over
    // 255 fields are candidates, and among those the one that needs the most fields is named.
    if (table <= 0 || static_cast<std::size_t>(table) > plan.tables.size() ||
        plan.tables[static_cast<std::size_t>(table) - 1].fields.size() <= kTableFields)
      continue;
    if (plan.elements[i].fields.size() > widest) {
      widest = plan.elements[i].fields.size();
      name = q.GetQuestion(static_cast<int>(i)).GetShortcut();
    }
  }
  return name;
}

// The engine's own words in a store's message, without the operation it names.
std::string EngineWords(const std::string& message) {
  const std::string head = "Erreur de base de données '", tail = "' dans '";
  // The tail is searched from the end, so quotes inside the engine's words survive: "Erreur de
  // base de données 'X' dans 'Y'" gives X. A message of another shape is returned whole.
  if (message.rfind(head, 0) != 0) return message;
  const std::size_t end = message.rfind(tail);
  if (end == std::string::npos || end < head.size()) return message;
  return message.substr(head.size(), end - head.size());
}

}  // namespace

// Second half of both imports. The survey is created under a temporary name with its column map,
// the data is read into it, and only a complete result takes the target's name. Every way out
// before that goes through `fail`, which removes the work files. The caller must have filled `b`
// with one entry per question.
SDataMapRun CTripleSTools::CreateAndRead(SBuild& b, const std::string& target, const std::string& dataPath,
                                         bool commaSeparated, std::int64_t skip, const STripleSImport& how,
                                         CDetailedDataMap* grids) {
  CQuestionnaire& q = *b.q;
  q.SetNewestFileVersion();
  q.PreparerSaisie();
  // A variable the survey cannot hold is named, with the engine's words after ours.
  auto refusal = [&](const std::string& why) {
    // Empty when no variable is too wide, so callers can fall back on the general message. It can
    // be asked both after a failed creation and after a failed read.
    const std::string variable = TooWideVariable(q);
    if (variable.empty()) return std::string();
    return "'" + b.metadata + "' : la variable '" + variable +
           "' a plus de réponses qu'une enquête n'en tient" + (why.empty() ? "" : " : « " + EngineWords(why) + " »");
  };
  const std::string folder = platform::files::FolderOf(target);
  // In the target's own folder, so that the final rename stays on one file system and replaces the
  // target in a single step. The process id keeps two running programs apart.
  const std::string temp = folder + "/.nuvimport-" + std::to_string(::getpid()) + ".qes";
  const std::string tempFolder = CInvertedDB::FolderOf(temp);
  std::error_code ec;
  auto discard = [&] {
    platform::files::RemoveFile(temp);
    std::filesystem::remove_all(tempFolder, ec);
  };
  // Something of the same name may be left from an interrupted run or an earlier import of this
  // process, and the survey must start from nothing.
  discard();
  auto fail = [&](const std::string& why) {
    discard();
    // Works on a copy of `m_run`, so the records and errors counted so far still reach the caller
    // together with the reason.
    SDataMapRun run = m_run;
    run.ok = false;
    run.error = why;
    // A cancel was the user's; any other end is said, as the metadata's are.
    if (!m_cancelled && !m_silent && m_prompter && !why.empty()) m_prompter->Show(why);
    return run;
  };
  // A survey of that name is held to its replacement: refused while one of
  // our windows or programs has it open, or another client writes it.
  std::unique_ptr<platform::jet::ReplacementHold> hold;
  // The hold lives until this function returns, which covers the final replacement. It is taken
  // before the survey is built, so a target in use is refused before the long work and not after
  // it.
  if (std::filesystem::exists(target, ec)) {
    try {
      hold = std::make_unique<platform::jet::ReplacementHold>(target);
    } catch (const platform::jet::JetError& e) {
      return fail(platform::ui::FileFailureMessage(e, target));
    }
  }
  {
    CDBStructure db(temp);
    if (!db.CreateDatabase(q.GetFileVersion()) || !db.DoSaveQuestionnaire(q)) {
      const std::string why = db.GetLastError().empty() ? q.GetLastError() : db.GetLastError();
      db.Close();
      if (const std::string refused = refusal(why); !refused.empty()) return fail(refused);
      // The engine's own words are quoted after ours.
      return fail("L'enquête '" + target + "' ne peut être créée" + (why.empty() ? "" : " : « " + why + " »"));
    }
    // Closed before the column map and the data reader open the same file by its path.
    db.Close();
  }
  {
    CDataMap map(&q, temp, 0);
    map.LoadDefinition();
    // The saved survey remembers where its data stood. Only the first map column of each question
    // is set; a loop's later iterations follow from that start and the length, as in ReadData.
    for (const SBuild::SColumn& c : b.columns) {
      for (int k = 0; k < map.GetColumnCount(); ++k) {
        CDataMapCol& col = map.GetColumn(k);
        if (col.questionIndex != c.question) continue;
        col.exported = true;
        col.start = static_cast<std::int32_t>(c.start);
        col.length = static_cast<std::int32_t>(c.length);
        col.binary = c.binary;
        col.spacing = c.binary || q.GetQuestion(c.question).m_length <= 0 ? 0 : q.GetQuestion(c.question).m_length;
        break;
      }
    }
    if (!map.SaveDefinition(true)) return fail(map.GetLastError());
  }
  bool read = false;
  if (grids) {
    // Grids are read through the detailed map; its result is the import's.
    CToolsData source(&q, temp, 0);
    if (how.inverted) source.UseInvertedDB(true);
    grids->SetPrompter(m_silent ? nullptr : m_prompter);
    grids->SetProgress(m_silent ? nullptr : m_progress);
    SDetailedRun run;
    run.show = !m_silent;
    read = grids->ImportFixedLength(source, dataPath, CDataMapOption::FromSettings(), run);
    m_run.records += run.records;
    m_run.errors += run.errors;
    for (const std::string& message : run.messages) Report(message);
    // A cancel inside the detailed map has to reach `m_cancelled`, since the end of this function
    // tells a cancel from a failure by that flag alone.
    m_cancelled = run.cancelled;
    if (!read && !m_cancelled && m_run.error.empty()) Report(grids->GetLastError());
  } else if (how.inverted) {
    auto store = std::make_unique<CDBStructureInverted>(temp, 2);
    read = store->Open(false) && ReadData(q, *store, dataPath, b.starts, b.widths, b.codes, commaSeparated, skip);
    if (!read && !m_cancelled && m_run.error.empty()) Report(store->GetLastError());
    // The flush is always attempted, whatever the read gave. If it fails after a full read or a
    // cancel, the import becomes a failure: clearing `m_cancelled` makes `fail` show the reason
    // instead of treating the end as the user's choice. After an earlier failure the first reason
    // stands.
    if (!store->FlushPendingInterviews() && (read || m_cancelled)) {
      Report(store->GetLastError());
      read = false;
      m_cancelled = false;
    }
  } else {
    CDBStructure store(temp);
    read = store.Open(false);
    if (read) {
      // Nothing opens the survey before it takes the target's name, and a
      // failed build is thrown away: interviews go in by the thousand, with
      // no sync until the end.
      platform::jet::Database& file = store.GetDatabase();
      file.UseUnsharedBuild();
      // Commit comes before begin, so one call can close a batch and open the next. Exceptions end
      // here, because ReadData expects a plain false with the reason already reported.
      const auto step = [&](bool commit, bool begin) {
        try {
          if (commit) file.CommitTrans();
          if (begin) file.BeginTrans();
          return true;
        } catch (const std::exception& e) {
          Report(e.what());
          return false;
        }
      };
      read = step(false, true);
      if (read) {
        // The function refers to locals of this block, so it must be cleared as soon as ReadData
        // returns. Left set, a later ReadData would call into a frame that is gone.
        m_nextBatch = [&] { return step(true, true); };
        // The last, partly filled batch is committed only when the whole file was read. With 4500
        // interviews ReadData commits twice, at 2000 and 4000, and this commit takes the last 500.
        read = ReadData(q, store, dataPath, b.starts, b.widths, b.codes, commaSeparated, skip) && step(true, false);
        m_nextBatch = nullptr;
        // A commit that succeeded before a failing begin leaves no transaction open, hence the
        // test of the level.
        if (!read && file.TransactionLevel() > 0) {
          try {
            file.Rollback();
          } catch (const std::exception&) {
            // The work file is thrown away in any case.
          }
        }
      }
    }
    if (!read && !m_cancelled && m_run.error.empty()) Report(store.GetLastError());
    store.Close();
    // Written without syncing: the survey reaches the disk before it takes the target's name.
    if (read) {
      const int fd = ::open(temp.c_str(), O_RDONLY);
      if (fd < 0 || ::fsync(fd) != 0) {
        // Saved at once, since close may change errno. If the open itself failed there is no
        // descriptor to close.
        const int why = errno;
        if (fd >= 0) ::close(fd);
        return fail("'" + temp + "' : " + std::error_code(why, std::generic_category()).message());
      }
      ::close(fd);
    }
  }
  // A cancelled import is partial: it is dropped and the target stays as it was.
  if (m_cancelled) return fail("Importation interrompue");
  if (!read) {
    // A response table too wide fails before any line is read.
    if (const std::string refused = refusal(m_run.error); !refused.empty()) return fail(refused);
    return fail(m_run.error);
  }
  // Into place: the file and its folder move in as one pair.
  if (how.inverted) {
    std::string error;
    if (!dataops::ReplaceSurvey(temp, target, error)) return fail("'" + target + "' : " + error);
  } else {
    // On one file system rename replaces an existing target in one step, so another program finds
    // either the old survey or the new one. The message is put together before `fail` runs, whose
    // clean-up reuses `ec`.
    std::filesystem::rename(temp, target, ec);
    if (ec) return fail("'" + target + "' : " + ec.message());
  }
  SDataMapRun run = m_run;
  run.ok = true;
  return run;
}

// ---- XML ----

namespace {

// Compares form only: kind, type, single or multiple, answers allowed and number of responses.
// Labels, codes and names may differ and the two still count as iterations of one question.
bool IsSameLoopQuestion(const CQuestion& a, const CQuestion& b) {
  return a.m_typeElement == b.m_typeElement && a.GetTypeQuestion() == b.GetTypeQuestion() &&
         a.m_multiple == b.m_multiple && a.m_maxResponses == b.m_maxResponses &&
         a.GetNbreModalite() == b.GetNbreModalite();
}

std::string Decoded(std::string text) {
  DecodeCharacterReferences(text);
  return text;
}

std::vector<std::string> SplitAt(const std::string& text, char separator) {
  // Empty text gives no part at all, so a variable without iterations differs in count from one
  // that names a loop.
  std::vector<std::string> out;
  if (text.empty()) return out;
  CStaticTools::LireChaineSeparateurString(text, separator, out);
  return out;
}

// The iteration of entry code `id` in a loop, added when missing.
void AddIteration(CQuestionnaire& q, CQuestion& loop, const std::string& id, const std::string& caption) {
  // Several variables of one iteration each ask for it, and the entry code makes the second
  // request do nothing. The caption of the first request is therefore the one that stays.
  for (int r = 0; r < loop.GetNbreModalite(); ++r)
    if (loop.GetModalite(r).GetEntryCode() == id) return;
  auto item = std::make_unique<CModalite>(q.NewResponseId(), caption);
  item->SetEntryCode(id);
  loop.AddModalite(std::move(item));
  // Each iteration of a loop may be answered, so the maximum follows their number, capped at what
  // the 16-bit field holds.
  loop.m_maxResponses = static_cast<std::int16_t>(std::min(loop.GetNbreModalite(), 32767));
}

}  // namespace

// Turns a loop or form annotation into loops. False means there is none and the variable is left
// alone. True makes the caller read all data through the detailed map, even when the variable ends
// up as a question of its own. When `merged` is set, `e` is to be dropped because it has become an
// iteration of question `mergedInto`.
bool CTripleSTools::ImportGridVariable(const STripleSVariable& v, CQuestion& e, CQuestionnaire& q, bool& handled,
                                       bool& merged, int& mergedInto, std::uint32_t language, SBuild& b) {
  const bool form = v.formType == "grid" || v.formType == "numericlist" || v.formType == "ranking";
  if (v.loopId.empty() && !form) return false;
  std::string loopText = v.loopId, iterationText = v.loopIterationId, caption;
  if (form) {
    // The form is one more loop inside those already named, so it is appended. Loop "L1" at
    // iteration "2" with form "Q5" and variable "Q5_3" gives the loops "L1,GridQ5" and the
    // iterations "2,3".
    loopText += (loopText.empty() ? "" : ",") + std::string("Grid") + v.formName;
    const std::string& name = e.GetShortcut();
    std::string part;
    if (name.size() > v.formName.size() + 1 && name.compare(0, v.formName.size(), v.formName) == 0) {
      // Takes the piece between the form's name and the next underscore: "Q5_3_1" with form "Q5"
      // gives "3". A name that does not begin with the form's leaves it empty.
      part = name.substr(v.formName.size() + 1);
      part = part.substr(0, part.find('_'));
    }
    iterationText += (iterationText.empty() ? "" : ",") + part;
    const std::string label = e.GetLongCaption(language);
    const std::size_t open = label.find('(');
    // The row's caption stands before the parenthesis: "Prix (Votre avis)" gives "Prix". It must
    // be taken before the next line replaces the label with the form's.
    if (open != std::string::npos && open >= 1) caption = Trim(label.substr(0, open - 1));
    if (!v.formLabel.empty()) e.SetLongCaption(language, Decoded(v.formLabel));
  }
  const std::vector<std::string> loops = SplitAt(loopText, ','), iterations = SplitAt(iterationText, ',');
  std::vector<std::string> captions = iterations;
  if (!caption.empty() && !captions.empty()) captions[0] = caption;
  // Tells the caller not to keep the response codes for ReadData, since the detailed map does the
  // reading.
  handled = true;
  // Loops and iterations pair up by position, so different counts cannot be matched and the
  // variable stays a plain question.
  if (loops.size() != iterations.size()) return true;
  // The first variable of a form gave its question the form's name, see the end of this method.
  // Finding that name means this variable is another iteration of it.
  const int existing = v.formName.empty() ? -1 : q.FindQuestionByShortcut(v.formName);
  if (existing >= 0) {
    CListe around;
    q.IsQuestionInLoop(existing, around);
    if (around.size() != loops.size()) return true;  // other loops: left as it is
    bool all = true;
    for (std::size_t k = 0; k < loops.size(); ++k) {
      const int l = q.FindQuestionByShortcut(loops[k]);
      if (l < 0 || !q.GetQuestion(l).EstBoucle()) {
        all = false;
        continue;
      }
      AddIteration(q, *q.GetAdrQuestion(l), iterations[k], captions[k]);
    }
    // Merged only if each of the loops was found; otherwise the variable becomes a question of its
    // own.
    if (all) {
      merged = true;
      mergedInto = existing;
    }
    return true;
  }
  for (std::size_t k = 0; k < loops.size(); ++k) {
    int l = q.FindQuestionByShortcut(loops[k]);
    if (l < 0) {
      auto loop = std::make_unique<CQuestion>(nuv::kElementLoop, nuv::kLoopTable, loops[k]);
      // The variable was numbered with the count of questions plus 1 before any loop was added, so
      // a loop takes plus 2. With 3 questions the variable has code 4, the first loop 5 and, the
      // count now being 4, the second loop 6.
      loop->SetCodeQuestion(q.GetNbreQuestion() + 2);
      // Levels grow inwards: the first loop named is the outermost at level 1, and the question
      // goes one below the last loop.
      loop->SetLevel(static_cast<std::int16_t>(k + 1));
      loop->SetLongCaption(language, loops[k]);
      // Starts at 0; AddIteration raises it with each iteration added.
      loop->m_maxResponses = 0;
      l = q.AddQuestion(std::move(loop));
      b.Placeholder();
    }
    if (q.GetQuestion(l).EstBoucle()) AddIteration(q, *q.GetAdrQuestion(l), iterations[k], captions[k]);
  }
  e.SetLevel(static_cast<std::int16_t>(loops.size() + 1));
  if (!v.formName.empty()) e.SetShortcut(v.formName);  // unnamed forms keep the variable's name
  return true;
}

// Translates the parsed metadata into a questionnaire, one variable at a time and in file order,
// and leaves creation and data to CreateAndRead. Order matters: question tables and forms are
// recognised by what the variables before them have already added.
SDataMapRun CTripleSTools::ImportXml(const std::string& metadataPath, const std::string& target,
                                     const STripleSImport& how, IDataMapPrompter* prompter) {
  // One object may serve several imports, so results, messages and the cancel of the last one are
  // cleared first.
  m_run = {};
  m_messages.clear();
  m_cancelled = false;
  SetPrompter(prompter, how.silent);
  auto failed = [&](const std::string& why) {
    SDataMapRun run = m_run;
    run.ok = false;
    run.error = why;
    Report(why);
    if (!how.silent && prompter) prompter->Show(why);
    return run;
  };
  std::string bytes;
  if (!platform::files::ReadFile(metadataPath, bytes)) return failed("Impossible d'ouvrir le fichier '" + metadataPath + "'");
  STripleSMetadata meta;
  std::string why;
  if (!ParseMetadataXml(bytes, meta, why)) return failed("'" + metadataPath + "' : " + why);
  if (!meta.warning.empty()) {
    // Said, not counted: the import goes on with the labels as read.
    const std::string warning = "'" + metadataPath + "' : " + meta.warning;
    m_messages.push_back(warning);
    if (!how.silent && prompter) prompter->Show(warning);
  }

  SBuild b;
  b.metadata = metadataPath;
  b.q = std::make_unique<CQuestionnaire>();
  CQuestionnaire& q = *b.q;
  b.groupDk = how.groupDk;
  {
    std::vector<std::string> dk;
    CStaticTools::LireChaineSeparateurString(how.systemDkCaptions, ';', dk);
    for (const std::string& c : dk)
      if (!c.empty()) b.systemDk.insert(c);
  }
  // Languages: ISO 639 codes, with or without the country.
  std::map<std::string, std::uint32_t> languages;
  {
    ObArray<CLanguage> candidates;
    CLanguage::GetWindowsLanguages(candidates);
    // Each system language is used at most once. For "fr fr-CA" the code "fr" takes the first
    // French entry not yet taken, whichever country it has, and "fr-CA" then needs the Canadian
    // one to be free.
    std::vector<bool> taken(candidates.size(), false);
    std::string list = meta.languages;
    for (char& c : list)
      if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    std::vector<std::string> codes;
    CStaticTools::LireChaineSeparateurString(list, ' ', codes);
    for (const std::string& code : codes) {
      if (code.empty() || languages.count(Lower(code))) continue;
      for (std::size_t k = 0; k < candidates.size(); ++k) {
        const CLanguage& l = *candidates[k];
        if (taken[k] || l.m_iso639.empty()) continue;
        if (Lower(code) != Lower(l.m_iso639) && Lower(code) != Lower(l.m_iso639 + "-" + l.m_iso3166)) continue;
        taken[k] = true;
        languages[Lower(code)] = l.GetId();
        // The first language matched becomes the default one. Labels without a language, and value
        // texts in one that was not matched, go there.
        q.AddLanguage(std::make_unique<CLanguage>(l.GetId(), q.GetLanguageCount() == 0));
        break;
      }
    }
  }
  if (q.GetLanguageCount() == 0) q.AddLanguage(std::make_unique<CLanguage>(how.language, true));
  const std::uint32_t language = q.GetLanguage(0).GetId();
  q.SetCurrentLanguage(language);
  auto mapped = [&](const std::string& code, std::uint32_t& id) {
    auto it = languages.find(Lower(code));
    if (it == languages.end()) return false;
    id = it->second;
    return true;
  };

  bool grids = false;
  // Filled for every variable, not only for forms: whether the import needs it is known only once
  // a form or loop turns up, and by then the variables before it must have their positions too.
  CDetailedDataMap detailed(&q, target);
  for (const STripleSVariable& v : meta.variables) {
    if (Lower(v.use) == "serial") continue;  // the case number, not a question
    const std::string type = Lower(v.type);
    std::int16_t kind = nuv::kTypeUnknown;
    bool multiple = false, logical = false;
    if (type == "single") kind = nuv::kTypeClosed;
    else if (type == "multiple") kind = nuv::kTypeClosed, multiple = true;
    else if (type == "quantity") kind = nuv::kTypeNumeric;
    else if (type == "character" || type == "date" || type == "time") kind = nuv::kTypeOpen;
    else if (type == "logical") kind = nuv::kTypeClosed, logical = true;
    else if (type.empty() && !v.hasPosition) continue;  // the export's variables without data
    else return failed("Type de question inconnu: '" + v.type + "'");
    // A variable without a name gets "V" and its identifier, so ident 12 becomes "V12".
    const std::string name = Decoded(v.name.empty() ? "V" + v.ident : v.name);
    auto e = std::make_unique<CQuestion>(nuv::kElementQuestion, kind, name);
    e->SetCodeQuestion(q.GetNbreQuestion() + 1);
    e->SetLevel(1);
    e->m_allowDK = how.allowDK;
    e->m_multiple = multiple;
    // The name stands in as caption until a label or a text replaces it.
    e->SetLongCaption(language, name);
    if (!v.label.empty()) e->SetLongCaption(language, Decoded(v.label));
    for (const STripleSText& t : v.texts) {
      std::uint32_t id = 0;
      const bool known = mapped(t.lang, id);
      // Texts of mode "analysis" become the short caption, in the default language when theirs is
      // unknown. Other texts are used only for a known language, so that they do not overwrite the
      // label.
      if (Lower(t.mode) == "analysis") e->SetShortCaption(known ? id : language, Decoded(t.text));
      else if (known) e->SetLongCaption(id, t.text);
    }
    // Comes after the texts so that it wins over an analysis text in the default language.
    if (!v.gtitle.empty()) e->SetShortCaption(language, Decoded(v.gtitle));
    std::vector<std::string> codes;
    if (kind == nuv::kTypeClosed) {
      for (const STripleSValue& value : v.values) {
        auto r = std::make_unique<CModalite>(q.NewResponseId(), "");
        std::string label = Decoded(value.label);
        // The label proper comes first and the texts serve only when it is blank. For each
        // language the first text counts, and the one in the default language is also what the
        // "don't know" captions are compared with.
        if (Trim(value.label).empty()) {
          label.clear();
          for (const STripleSText& t : value.texts) {
            std::uint32_t id = 0;
            if (!mapped(t.lang, id)) id = language;
            if (!r->GetShortCaption(id).empty()) continue;
            r->SetShortCaption(id, Decoded(t.text));
            if (id == language) label = Decoded(t.text);
          }
        } else {
          r->SetShortCaption(language, label);
        }
        r->SetEntryCode(value.code);
        double score = 0;
        if (!value.score.empty() && CStaticTools::EstDouble(value.score, score, true)) {
          r->SetValue(score);
          // A scored single question is a scale; a multiple keeps its scores without.
          if (!multiple) e->m_scaled = true;
        }
        b.ApplyDk(*r, label);
        // Pushed in step with the responses, since ReadData goes from a code to its response by
        // position.
        codes.push_back(value.code);
        e->AddModalite(std::move(r));
      }
      if (logical && v.values.empty()) {
        for (const char* const* p : {std::array<const char*, 2>{"Vrai", "1"}.data(), std::array<const char*, 2>{"Faux", "0"}.data()}) {
          auto r = std::make_unique<CModalite>(q.NewResponseId(), p[0]);
          r->SetEntryCode(p[1]);
          codes.push_back(p[1]);
          e->AddModalite(std::move(r));
        }
      }
      e->m_maxResponses = multiple ? static_cast<std::int16_t>(std::clamp(e->GetNbreModalite(), 1, 200)) : 1;
    } else if (kind == nuv::kTypeNumeric) {
      // One decimal, or as many as the metadata's own numbers write (the
      // suite's exports write the special value -999999.99 with two).
      int decimals = 1;
      auto written = [](const std::string& number) {
        const std::size_t dot = number.find('.');
        return dot == std::string::npos ? 0 : static_cast<int>(number.size() - dot - 1);
      };
      decimals = std::max({decimals, written(v.rangeFrom), written(v.rangeTo)});
      for (const auto& value : v.values) decimals = std::max(decimals, written(value.code));
      // For a quantity the length holds the number of decimals, not a column width: a range of 0
      // to 99.50 gives 2. More than 15 are not kept.
      e->m_length = static_cast<std::int16_t>(std::min(decimals, 15));
      double from = 0, to = 0;
      if (CStaticTools::EstDouble(v.rangeFrom, from, true)) e->m_minimum = from;
      if (CStaticTools::EstDouble(v.rangeTo, to, true)) e->m_maximum = to;
      double special = 0;
      // Only the first listed value is looked at, and it becomes the entry for no answer only if
      // it equals the engine's own "not set" number. The text is kept as the metadata writes it.
      if (!v.values.empty() && CStaticTools::EstDouble(v.values[0].code, special, true) && special == nuv::kNotSet)
        e->SetNREntry(v.values[0].code);
      e->m_maxResponses = 1;
    } else {
      // For open text the length is the width of the columns, 20 for positions 10 to 29, and 1
      // when there is no position.
      e->m_length = static_cast<std::int16_t>(std::clamp<std::int64_t>(v.hasPosition ? v.finish - v.start + 1 : 1, 1, 32767));
      e->m_maxResponses = 1;
    }
    // Column layout of a multiple: no spread is one 0/1 column per response.
    bool binary = false;
    if (kind == nuv::kTypeClosed && multiple) {
      if (!v.hasSpread) {
        binary = true;
        // This is the mark by which ReadData knows 0/1 columns.
        e->m_length = -1;
      } else {
        // With a spread, the number of subfields replaces the maximum set above from the number of
        // responses, and the length becomes the width of one subfield.
        e->m_maxResponses = static_cast<std::int16_t>(std::clamp<std::int64_t>(v.subfields, 1, 32767));
        e->m_length = static_cast<std::int16_t>(std::clamp<std::int64_t>(v.width, 0, 32767));
      }
    }
    // Question tables: the same table as the question before is one more iteration.
    bool merged = false;
    const int count = q.GetNbreQuestion();
    if (v.hasQuestionTable && !v.questionTableId.empty()) {
      const std::string caption = Decoded(Trim(v.questionTableText));
      // A table is always added as a loop directly followed by its question, so a running table
      // shows as a loop at count - 2 bearing the same id. The test of `count` keeps both indexes
      // from going negative.
      const bool sameTable = count >= 2 && q.GetQuestion(count - 2).EstBoucle() &&
                             q.GetQuestion(count - 2).GetShortcut() == v.questionTableId;
      if (sameTable && IsSameLoopQuestion(q.GetQuestion(count - 1), *e)) {
        CQuestion* loop = q.GetAdrQuestion(count - 2);
        const CQuestion& first = q.GetQuestion(count - 1);
        const SBuild::SColumn* column = nullptr;
        for (const SBuild::SColumn& c : b.columns)
          if (c.question == count - 1) column = &c;
        if (v.hasPosition && column &&
            static_cast<std::int64_t>(loop->GetNbreModalite()) * column->length + column->start != v.start)
          return failed("Question '" + first.GetShortcut() +
                        "': Positions dans la boucle ne sont pas consécutives. Impossible d'importer !");
        auto r = std::make_unique<CModalite>(q.NewResponseId(), caption);
        // Iterations are numbered from 1 in file order: with two present, the next gets "3".
        r->SetEntryCode(std::to_string(loop->GetNbreModalite() + 1));
        loop->AddModalite(std::move(r));
        loop->m_maxResponses = static_cast<std::int16_t>(std::min(loop->GetNbreModalite(), 32767));
        merged = true;
      } else if (sameTable) {
        const std::string message = "Questions '" + q.GetQuestion(count - 1).GetShortcut() + "' et '" + name +
                                    " sont différentes. Elles ne peuvent pas être transformées en éléments de boucle !";
        Report(message);
        if (!how.silent && prompter) prompter->Show(message);
      } else {
        auto loop = std::make_unique<CQuestion>(nuv::kElementLoop, nuv::kLoopTable, v.questionTableId);
        loop->SetCodeQuestion(count + 2);
        loop->SetLevel(1);
        loop->SetLongCaption(language, v.questionTableId);
        auto r = std::make_unique<CModalite>(q.NewResponseId(), caption);
        r->SetEntryCode("1");
        loop->AddModalite(std::move(r));
        loop->m_maxResponses = 1;
        // The loop goes in before its question, which follows at level 2. Its code is count + 2
        // because the question already holds count + 1.
        q.AddQuestion(std::move(loop));
        b.Placeholder();
        e->SetLevel(2);
      }
    }
    bool handled = false;
    int mergedInto = -1;
    if (how.importGrids && ImportGridVariable(v, *e, q, handled, merged, mergedInto, language, b)) grids = true;
    // Where the variable stands in the detailed map: its own question, or the one it became an iteration of.
    auto place = [&](int index) {
      if (!v.hasPosition || index < 0) return;
      // A variable merged into an existing question takes the next free occurrence, while a new
      // question starts at occurrence 0.
      const int o = mergedInto >= 0 ? detailed.GetStoredOccurrenceCount(index) : 0;
      auto at = [&](std::int32_t code, std::int32_t position) {
        // Setting a position creates the entry for this code, and only then can its occurrences be
        // counted. The order of these three calls matters for the first occurrence.
        if (o == 0) detailed.SetPosition(index, code, 0, -1);  // the entry exists
        detailed.SetOccurrenceCount(index, code, o + 1);
        detailed.SetPosition(index, code, o, position);
      };
      const CQuestion& question = q.GetQuestion(index);
      if (question.EstAModalite() && question.m_multiple && binary) {
        at(0, -1);
        detailed.SetExportFlag(index, 0, 0);
        // The detailed map counts positions from 0 and the metadata from 1, hence the minus 1
        // throughout.
        detailed.SetPosition(index, 0, o, static_cast<std::int32_t>(v.start - 1));
        std::vector<std::int32_t> ids;
        question.DonnerCodeModalites(ids);
        const bool usable = HasUniqueNumericEntryCodes(question);
        for (std::size_t r = 0; r < ids.size(); ++r) {
          long entry = 0;
          const bool numeric = usable && r < static_cast<std::size_t>(question.GetNbreModalite()) &&
                               Whole(question.GetModalite(static_cast<int>(r)).GetEntryCode(), entry);
          // With unique numeric entry codes the column follows the code: start 10 and code 3 give
          // 10 - 2 + 3 = 11, that is column 12. Otherwise it follows the order, and the third
          // response gives 10 - 1 + 2 = 11 as well. The two differ as soon as codes have gaps.
          at(ids[r], static_cast<std::int32_t>(numeric ? v.start - 2 + entry : v.start - 1 + static_cast<long>(r)));
        }
      } else {
        at(0, static_cast<std::int32_t>(v.start - 1));
        detailed.SetWidth(index, 0, static_cast<std::int32_t>(v.finish - v.start + 1));
        detailed.SetExportFlag(index, 0, 1);
      }
    };
    // The variable is now an iteration of an earlier question: it adds neither a question nor
    // entries in the parallel vectors, and only its position is recorded. For question tables
    // `mergedInto` is -1 and `place` does nothing.
    if (merged) {
      place(mergedInto);
      continue;
    }
    const int index = q.AddQuestion(std::move(e));
    b.codes.push_back(handled ? std::vector<std::string>() : std::move(codes));
    place(index);
    // From the first form or loop on, the data goes through the detailed map and ReadData is not
    // called. The zeros only keep the vectors in step with the questions.
    if (grids) {
      b.starts.push_back(0);
      b.widths.push_back(0);
    } else if (v.hasPosition) {
      b.columns.push_back({index, v.start, v.finish - v.start + 1, binary});
      b.starts.push_back(v.start);
      b.widths.push_back(v.finish - v.start + 1);
    } else {
      b.starts.push_back(0);
      b.widths.push_back(0);
    }
  }
  const bool csv = meta.format == "csv";
  std::string data = DataPath(metadataPath);
  if (csv) data = data.substr(0, data.size() - 4) + ".csv";
  // A failure is shown where it happens, once.
  return CreateAndRead(b, target, data, csv, meta.skip, how, grids ? &detailed : nullptr);
}

// ---- Keyword text ----

namespace {

// Keywords by number (1-based), searched from the last.
const char* const kKeywords[] = {"DATE",   "ENDRECORD", "ENDSSS",   "ENDSURVEY", "ENDVALUES", "ENDVARIABLE", "LABEL",
                                 "NAME",   "NOTE",      "ORIGIN",   "POSITION",  "RECORD",    "SIZE",        "SPREAD",
                                 "SSS",    "STANDARD",  "SURVEY",   "TIME",      "TITLE",     "TYPE",        "USER",
                                 "VALUES", "VARIABLE",  "VERSION",  "<",         ">"};
// Numbered to match the table above: FindKeyword returns k for entry k - 1, so a keyword added to
// one must be added at the same place in the other. 0 is left for "no keyword".
enum Keyword {
  kDate = 1, kEndRecord, kEndSss, kEndSurvey, kEndValues, kEndVariable, kLabel, kName, kNote, kOrigin, kPosition,
  kRecord, kSize, kSpread, kSss, kStandard, kSurvey, kTime, kTitle, kType, kUser, kValues, kVariable, kVersion,
  kOpen, kClose
};

// Indexed by the parser's state: 0 finished, 1 in SSS, 2 in SURVEY, 3 in RECORD, 4 in VARIABLE, 5
// in VALUES, 6 in a comment. State 0 allows nothing, so a keyword after ENDSSS is an error.
const std::vector<std::vector<int>> kAllowed = {
    {},
    {kVersion, kDate, kTime, kUser, kStandard, kSurvey, kOrigin, kEndSss, kOpen, kNote},
    {kTitle, kRecord, kEndSurvey, kOpen, kNote},
    {kVariable, kEndRecord, kOpen, kNote},
    {kName, kLabel, kType, kSize, kPosition, kSpread, kValues, kEndVariable, kOpen, kNote},
    {kEndValues, kNote, kOpen},
    {kOpen, kClose},
};

// Blanks dropped and letters upper-cased outside quotes; brace escapes
// inside them decoded (the reverse of the export's escaping). The result is
// Windows-1252 bytes turned to UTF-8 by the caller's reader already, so an
// escaped byte is taken as Windows-1252.
bool NormalizeLine(std::string_view line, std::string& out, std::string& error) {
  // The quote state starts afresh with each line, so a quoted text cannot run over two lines. For
  // example, label "Caf{E9}" comes out as LABEL"Café".
  out.clear();
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (!quoted) {
      if (c == ' ' || c == '\t') continue;
      if (c == '{') {
        error = "Caractère inattendu '{'";
        return false;
      }
      if (c == '"') quoted = true;
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      continue;
    }
    if (c == '"') {
      quoted = false;
      out += c;
      continue;
    }
    if (c != '{') {
      out += c;
      continue;
    }
    std::size_t end = line.find('}', i + 1);
    if (end == i + 1 && i + 2 < line.size() && line[i + 2] == '}') end = i + 2;  // "{}}" is a closing brace
    if (end == std::string_view::npos) {
      error = "Accolade manquante '}'";
      return false;
    }
    std::string escape(line.substr(i + 1, end - i - 1));
    for (char& ch : escape) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // Escapes are upper-cased first, so {nl} works too. NL and the three literal characters are
    // tested before the hexadecimal form, which needs whole pairs of digits and refuses a zero
    // byte.
    if (escape == "NL") out += "\r\n";
    else if (escape == "{" || escape == "}" || escape == "\"") out += escape;
    else {
      std::string bytes;
      bool ok = !escape.empty() && escape.size() % 2 == 0;
      for (std::size_t k = 0; ok && k < escape.size(); k += 2) {
        unsigned v = 0;
        auto [p, ec] = std::from_chars(escape.data() + k, escape.data() + k + 2, v, 16);
        ok = ec == std::errc() && p == escape.data() + k + 2 && v != 0;
        bytes += static_cast<char>(v);
      }
      if (!ok) {
        error = "Impossible d'interprèter un caractère spécial '" + escape + "'";
        return false;
      }
      out += platform::encoding::AnsiToUtf8(bytes);
    }
    i = end;
  }
  return true;
}

// Expects a line from NormalizeLine, in capitals and without blanks, so that the parameter is
// simply what follows: NAME"Q1" gives "Q1" with its quotes. When no keyword fits, 0 is returned
// and `parameter` is not touched.
int FindKeyword(const std::string& line, std::string& parameter) {
  for (int k = static_cast<int>(std::size(kKeywords)); k >= 1; --k) {
    const std::string_view word = kKeywords[k - 1];
    if (line.compare(0, word.size(), word) == 0) {
      parameter = line.substr(word.size());
      return k;
    }
  }
  return 0;
}

bool ParseQuoted(const std::string& p, std::string& text) {
  // The length test keeps a lone quote from passing as both the opening and the closing one.
  if (p.size() < 2 || p.front() != '"' || p.back() != '"') return false;
  text = p.substr(1, p.size() - 2);
  return true;
}

// A whole number at the front of `p` (moved past it).
bool TakeWhole(std::string_view& p, long& v) {
  std::size_t n = 0;
  if (n < p.size() && (p[n] == '-' || p[n] == '+')) ++n;
  while (n < p.size() && std::isdigit(static_cast<unsigned char>(p[n]))) ++n;
  // Digits are counted first because Whole accepts only a text that is a number to its end. From
  // "5TO9" it takes 5 and leaves "TO9".
  if (!Whole(p.substr(0, n), v)) return false;
  p.remove_prefix(n);
  return true;
}

bool TakeNumber(std::string_view& p, double& v) {
  const char* b = p.data();
  if (!p.empty() && p[0] == '+') ++b;
  // std::from_chars reads a point as the decimal sign whatever the locale and stops at the first
  // character that does not belong: "0TO99.5" gives 0 and leaves "TO99.5". On failure `p` is not
  // moved.
  auto [e, ec] = std::from_chars(b, p.data() + p.size(), v);
  if (ec != std::errc()) return false;
  p.remove_prefix(static_cast<std::size_t>(e - p.data()));
  return true;
}

// s, or s TO f (f >= s).
bool ParseRange(std::string_view p, long& a, long& b, const char* word) {
  // Blanks are already gone, so "10 TO 12" arrives as "10TO12" and a single "10" gives 10 for
  // both. The order of the two numbers is left to the caller; POSITION refuses an end before its
  // start.
  if (!TakeWhole(p, a)) return false;
  b = a;
  if (p.empty()) return true;
  if (p.substr(0, std::strlen(word)) != word) return false;
  p.remove_prefix(std::strlen(word));
  return TakeWhole(p, b) && p.empty();
}

}  // namespace

// Reads the keyword text line by line as a state machine: `state` says which block is open,
// kAllowed what may stand there, and finishVariable turns the collected settings into a question
// at ENDVARIABLE. CreateAndRead does the rest, as for XML. Unlike XML there is a single language,
// the one the caller gives.
SDataMapRun CTripleSTools::ImportText(const std::string& metadataPath, const std::string& target,
                                      const STripleSImport& how, IDataMapPrompter* prompter) {
  m_run = {};
  m_messages.clear();
  m_cancelled = false;
  SetPrompter(prompter, how.silent);
  auto failed = [&](const std::string& why) {
    SDataMapRun run = m_run;
    run.ok = false;
    run.error = why;
    Report(why);
    if (!how.silent && prompter) prompter->Show(why);
    return run;
  };
  if (metadataPath.empty()) return failed("Sélectionner un fichier source au format triple-S");
  if (target.empty()) return failed("Selectionner un fichier cible au format Nuvra (*.qes)");
  CTextFileReader in;
  if (!in.Open(metadataPath)) return failed("Impossible d'ouvrir le fichier '" + metadataPath + "'");
  long number = 1;
  auto lineError = [&](const std::string& text) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Ligne % ld : ", number);
    return failed(buf + text);
  };
  std::string raw, line, error;
  std::int64_t done = 0, got = 0;
  if (!in.ReadLine(raw, &got)) return failed("'" + metadataPath + "' : fichier vide");
  done += got;
  IProgress* const progress = how.silent ? nullptr : m_progress;
  const std::int64_t length = in.Length() > 0 ? in.Length() : 3000000000LL;
  if (progress) {
    progress->SetRange(0, 100);
    progress->SetText("Importation du questionnaire");
    progress->SetPos(0);
  }
  if (!NormalizeLine(raw, line, error)) return lineError(error);
  // The comparison is with the normalised line, so "sss" with blanks around it passes as well.
  if (line != "SSS") return lineError("Pointeur Triple-S attendu");

  SBuild b;
  b.metadata = metadataPath;
  b.q = std::make_unique<CQuestionnaire>();
  CQuestionnaire& q = *b.q;
  q.AddLanguage(std::make_unique<CLanguage>(how.language, true));
  q.SetCurrentLanguage(how.language);
  const std::uint32_t language = how.language;
  b.groupDk = how.groupDk;
  {
    std::vector<std::string> dk;
    CStaticTools::LireChaineSeparateurString(how.systemDkCaptions, ';', dk);
    for (const std::string& c : dk)
      if (!c.empty()) b.systemDk.insert(c);
  }

  int state = 1, before = 1, depth = 0;
  bool version10 = false;
  std::unique_ptr<CQuestion> e;
  std::vector<std::string> codes;
  // 0 means no POSITION was given, which is unambiguous since columns start at 1. In the same way
  // -1 in `size` means no SIZE.
  long posStart = 0, posWidth = 0;
  bool logical = false, spread = false, typed = false;
  // The first column after all those placed so far. Variables without a POSITION are put there.
  std::int64_t nextFree = 1;
  double size = -1;

  // Works at ENDVARIABLE because the keywords of a variable may come in several orders, and type,
  // size, position and values are needed together. On success `e` has been moved into the
  // questionnaire or dropped, and `codes` is empty for the next variable.
  auto finishVariable = [&](std::string& why) -> bool {
    // Our export's case number (the keyword text has no mark for it): the
    // first variable, a quantity at column 1 named NUVRAID, labelled so.
    const bool caseNumber = q.GetNbreQuestion() == 0 && typed && e->EstNumeriqueLibre() && posStart == 1 &&
                            e->GetShortcut().rfind("NUVRAID", 0) == 0 &&
                            e->GetLongCaption(language) == "Identifiant";
    if ((!typed && !posStart) || caseNumber) {  // the export's variables without data
      e.reset();
      codes.clear();
      return true;
    }
    if (!typed) return why = "Type de question non déterminée", false;
    const bool closed = e->EstAModalite();
    if (logical) {
      for (auto [caption, code] : {std::pair{"Vrai", "1"}, std::pair{"Faux", "0"}}) {
        e->AddModalite(std::make_unique<CModalite>(q.NewResponseId(), caption));
        codes.push_back(code);
      }
    }
    // A multiple without SPREAD may have all its responses chosen, up to 99.
    if (closed && e->m_multiple && e->m_maxResponses <= 0)
      e->m_maxResponses = static_cast<std::int16_t>(std::min(e->GetNbreModalite(), 99));
    if (closed && !e->m_multiple) e->m_maxResponses = 1;
    // A quantity needs a size from somewhere: version 1.0 insists on a range, while 1.1 also
    // accepts a position alone.
    if (e->EstNumeriqueLibre() && e->m_maximum == nuv::kNotSet) {
      if (version10) return why = "Taille manquante", false;
      if (posWidth == 0) return why = "Valeur manquante", false;
    }
    if (e->EstOuverte() && size < 0) return why = "Taille manquante", false;
    e->m_allowDK = true;
    if (!closed) e->m_maxResponses = 1;
    if (e->GetShortcut().empty()) {
      const std::u32string chars = Utf8ToChars(e->GetLongCaption(language));
      // Cut at 40 characters and not bytes, so that an accented letter is not split.
      e->SetShortcut(CharsToUtf8(chars.substr(0, 40)));
    }
    // Its columns.
    std::int64_t start = posStart ? posStart : nextFree, width = posWidth;
    bool binary = false;
    const int n = e->GetNbreModalite();
    // The columns needed to write the highest running number: 2 for 12 responses, and 1 when there
    // are none.
    const std::int64_t digits = static_cast<std::int64_t>(std::to_string(std::max(n, 1)).size());
    if (closed && posStart) {
      if (!spread && e->m_multiple) {
        e->m_length = -1;
        // The length of -1 tells ReadData to read 0/1 columns, and `binary` tells the saved column
        // map the same. A multiple limited to one response gets the first mark only.
        binary = e->m_maxResponses != 1;
      }
    } else if (closed && !e->m_multiple) {
      width = digits;
    } else if (closed && spread) {
      width = digits * n;
      e->m_length = static_cast<std::int16_t>(width / std::max<std::int16_t>(1, e->m_maxResponses));
    } else if (closed) {
      width = n;
      binary = true;
      e->m_length = -1;
    } else if (e->EstNumeriqueLibre()) {
      // The maximum is measured as it would be written: 99.5 takes 4 characters. Without a maximum
      // 10 is assumed, and the wider of this and the POSITION is used.
      const std::int64_t digitsOfMax =
          e->m_maximum == nuv::kNotSet
              ? 10
              : static_cast<std::int64_t>(CStaticTools::FormatDoubleAsEnglish("%.16g", e->m_maximum).size());
      width = std::max<std::int64_t>(posWidth, digitsOfMax);
    } else {
      width = static_cast<std::int64_t>(size + 0.5);
    }
    // SPREAD 5 OF 2 needs 10 columns and is refused on fewer. A SPREAD without a width has length
    // 0 and passes, because ReadData then divides the field by the number of responses.
    if (closed && e->m_length != -1 && static_cast<std::int64_t>(e->m_maxResponses) * e->m_length > width)
      return why = "Position trop courte pour la question", false;
    // Takes the larger value, since positions need not rise through the file: a variable at 10 of
    // width 3 moves it to 13, and a later one at column 2 does not move it back.
    nextFree = std::max(nextFree, start + width);
    const int index = q.AddQuestion(std::move(e));
    b.codes.push_back(std::move(codes));
    codes.clear();
    b.columns.push_back({index, start, width, binary});
    b.starts.push_back(start);
    b.widths.push_back(width);
    return true;
  };

  while (in.ReadLine(raw, &got)) {
    ++number;
    done += got;
    if (progress && number % 20 == 0)
      progress->SetPos(static_cast<int>(std::min<std::int64_t>(100, (done * 100 + length / 2) / length)));
    std::string_view rest = raw;
    // Inside a comment nothing is interpreted, only the brackets are counted, and `depth` lasts
    // from line to line. After the last closing bracket the remainder of the line goes on as an
    // ordinary line.
    if (state == 6) {
      bool closed = false;
      for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '<') ++depth;
        else if (rest[i] == '>' && --depth == 0) {
          state = before;
          rest.remove_prefix(i + 1);
          closed = true;
          break;
        }
      }
      if (!closed) continue;
    }
    if (!NormalizeLine(rest, line, error)) return lineError(error);
    if (line.empty()) continue;
    std::string p;
    const int k = FindKeyword(line, p);
    if (k == 0) {
      // Only a VALUES block holds lines that begin with no keyword.
      if (state != 5) return lineError("Mot-clé non reconnu");
      // A value line of the variable under construction.
      const std::string t = Trim(rest);
      if (e->EstAModalite()) {
        std::string code, label;
        std::string entry;
        bool value = false;
        if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
          label = t.substr(1, t.size() - 2);
          // A label alone takes the next running number as its code, so the third response gets 3.
          // Its entry code stays empty.
          code = std::to_string(e->GetNbreModalite() + 1);
          value = true;
        } else if (const std::size_t blank = t.find_first_of(" \t"); blank != std::string::npos) {
          entry = t.substr(0, blank);
          std::string n;
          if (!NormalizeLine(t.substr(blank + 1), n, error)) return lineError(error);
          if (n.size() >= 7 && n.compare(n.size() - 7, 7, "SPECIAL") == 0) n.resize(n.size() - 7);
          long whole = 0;
          // The data code loses leading zeros while the entry code keeps them: 03 "Oui" gives code
          // 3 and entry 03. MatchCode still finds it for "03" in the data, through the plain form
          // of the number.
          code = Whole(entry, whole) ? std::to_string(whole) : entry;
          value = ParseQuoted(n, label);
        }
        if (value) {
          auto r = std::make_unique<CModalite>(q.NewResponseId(), label);
          r->SetShortCaption(language, label);
          r->SetEntryCode(entry);
          b.ApplyDk(*r, label);
          e->AddModalite(std::move(r));
          codes.push_back(code);
        } else {
          long from = 0, to = 0;
          // Reached by 1 TO 5: the part after the first blank is not a quoted label, so the
          // normalised line is read as a range. Each number becomes a response captioned with
          // itself, and the limit on the span bounds how many one line can create.
          if (!ParseRange(line, from, to, "TO") || to - from > 32767) return lineError("Mot-clé pas autorisé ici");
          for (long c = from; c <= to; ++c) {
            e->AddModalite(std::make_unique<CModalite>(q.NewResponseId(), std::to_string(c)));
            codes.push_back(std::to_string(c));
          }
        }
      } else if (e->EstNumeriqueLibre()) {
        // The decimals the values line writes (0 TO 99.5, -999999.99 SPECIAL).
        for (std::size_t dot = line.find('.'); dot != std::string::npos; dot = line.find('.', dot + 1)) {
          std::size_t digits = 0;
          while (dot + 1 + digits < line.size() && std::isdigit(static_cast<unsigned char>(line[dot + 1 + digits])))
            ++digits;
          e->m_length = static_cast<std::int16_t>(std::min<int>(15, std::max<int>(static_cast<int>(digits), e->m_length)));
        }
        std::string_view s = line;
        double a = 0, c = 0;
        // The comma operator steps over "TO" only once it has been recognised. A range may be
        // followed by a WITH part, which is not read further.
        if (TakeNumber(s, a) && s.substr(0, 2) == "TO" && (s.remove_prefix(2), TakeNumber(s, c)) &&
            (s.empty() || s.substr(0, 4) == "WITH")) {
          e->m_minimum = a;
          // Otherwise the line is a special value such as 999 "NSP" SPECIAL. The number becomes
          // the entry for no answer, as written, and the label is checked for its form but not
          // kept.
          e->m_maximum = c;
        } else if (const std::size_t blank = t.find_first_of(" \t"); blank != std::string::npos) {
          std::string n, label;
          if (!NormalizeLine(t.substr(blank + 1), n, error)) return lineError(error);
          if (n.size() >= 7 && n.compare(n.size() - 7, 7, "SPECIAL") == 0) n.resize(n.size() - 7);
          if (!ParseQuoted(n, label)) return lineError("Erreur de synthaxe");
          e->SetNREntry(t.substr(0, blank));
        } else {
          return lineError("Erreur de synthaxe");
        }
      } else {
        return lineError("Expression inattendue");
      }
      continue;
    }
    if (std::find(kAllowed[state].begin(), kAllowed[state].end(), k) == kAllowed[state].end())
      return lineError("Mot-clé pas autorisé ici");
    switch (k) {
      case kVersion:
        if (p == "1.0") version10 = true;
        else if (p == "1.1") version10 = false;
        else {
          Report("Version Triple-S inconnue - Probablement 1.1");
          if (!how.silent && prompter) prompter->Show("Version Triple-S inconnue - Probablement 1.1");
        }
        break;
      case kSurvey:
      case kEndRecord: state = 2; break;
      case kRecord: state = 3; break;
      case kEndVariable: {
        std::string why;
        if (!finishVariable(why)) return lineError(why);
        state = 3;
        break;
      }
      case kEndSurvey: state = 1; break;
      case kEndSss: state = 0; break;
      case kValues: state = 5; break;
      case kEndValues: state = 4; break;
      case kVariable:
        // The variable starts with an unknown type and zero lengths; everything collected for the
        // last one is reset here, as the lambda above relies on it.
        e = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeUnknown, "");
        e->SetCodeQuestion(q.NewQuestionId());
        e->SetLevel(1);
        e->m_maxResponses = 0;
        e->m_length = 0;
        posStart = posWidth = 0;
        logical = spread = typed = false;
        size = -1;
        codes.clear();
        state = 4;
        break;
      case kOpen: {
        // Remembered so that the block can go on after the comment. The scan uses the raw line
        // because normalising has changed the positions, and nested brackets are counted: <a <b>
        // c> is one comment.
        if (state != 6) before = state;
        state = 6;
        depth = 0;
        const std::size_t at = raw.find('<');
        for (std::size_t i = at == std::string::npos ? raw.size() : at; i < raw.size(); ++i) {
          if (raw[i] == '<') ++depth;
          else if (raw[i] == '>' && --depth == 0) {
            state = before;
            break;
          }
        }
        break;
      }
      case kName: {
        std::string name;
        if (!ParseQuoted(p, name)) return lineError("Erreur de synthaxe");
        if (name.empty()) return lineError("Paramètre obligatoire");
        e->SetShortCaption(language, name);
        // The name serves as both the short caption and the identifier. A later LABEL without text
        // falls back on it.
        e->SetShortcut(name);
        break;
      }
      case kLabel: {
        std::string label;
        if (!ParseQuoted(p, label)) return lineError("Erreur de synthaxe");
        e->SetLongCaption(language, label.empty() ? e->GetShortcut() : label);
        break;
      }
      case kType:
        typed = true;
        if (p == "SINGLE") e->SetTypeQuestion(nuv::kTypeClosed), e->m_multiple = false;
        else if (p == "MULTIPLE") e->SetTypeQuestion(nuv::kTypeClosed), e->m_multiple = true;
        else if (p == "QUANTITY") e->SetTypeQuestion(nuv::kTypeNumeric), e->m_length = std::max<std::int16_t>(e->m_length, 1);
        else if (p == "CHARACTER") e->SetTypeQuestion(nuv::kTypeOpen);
        else if (p == "LOGICAL") e->SetTypeQuestion(nuv::kTypeClosed), e->m_multiple = false, logical = true;
        else return lineError("Type de question triple-S inconnu");
        break;
      case kPosition: {
        long s = 0, f = 0;
        // The upper bound keeps the position within the 32-bit start and length of the column map
        // that CreateAndRead fills.
        if (!ParseRange(p, s, f, "TO") || s < 1 || f < s || f > (1L << 30)) return lineError("Erreur de synthaxe");
        posStart = s;
        posWidth = f - s + 1;
        break;
      }
      case kSpread: {
        // The type has to be known already: a SPREAD before its TYPE, or on anything but a
        // multiple, is refused.
        if (!typed || !e->EstAModalite() || !e->m_multiple) return lineError("Expression inattendue");
        long n = 0, w = 0;
        std::string_view s = p;
        if (!TakeWhole(s, n) || n < 0 || n > 32767) return lineError("Erreur de synthaxe");
        // Reads "3OF2" as three cells of two columns. Without the OF part the width stays 0 and is
        // worked out from the field.
        if (!s.empty() && !(s.substr(0, 2) == "OF" && (s.remove_prefix(2), TakeWhole(s, w)) && s.empty() && w >= 0 &&
                            w <= 32767))
          return lineError("Erreur de synthaxe");
        e->m_maxResponses = static_cast<std::int16_t>(n);
        e->m_length = static_cast<std::int16_t>(w);
        spread = true;
        break;
      }
      case kSize: {
        if (typed && e->EstOuverte()) {
          double v = 0;
          std::string_view s = p;
          if (!TakeNumber(s, v) || !s.empty() || v < 0 || v > 32767) return lineError("Erreur de synthaxe");
          size = v;
          e->m_maximum = v;
          // Adding a half rounds the size to a whole length, and the lower bound gives a size of 0
          // one character.
          e->m_length = static_cast<std::int16_t>(std::max(1.0, v + 0.5));
        } else if (!version10) {
          return lineError("Expression obsolète");
        } else if (typed && e->EstNumeriqueLibre()) {
          std::string_view s = p;
          double a = 0, c = 0;
          if (!(TakeNumber(s, a) && s.substr(0, 2) == "TO" && (s.remove_prefix(2), TakeNumber(s, c)) && s.empty()))
            return lineError("Erreur de synthaxe");
          e->m_minimum = a;
          e->m_maximum = c;
        }
        break;
      }
      default: break;  // DATE, TIME, USER, STANDARD, ORIGIN, NOTE, TITLE
    }
  }
  // Only ENDSSS leads to state 0, so a file cut short, or one ending inside a comment, is refused
  // before any survey is created.
  if (state != 0) return lineError("Fichier non terminé");
  std::string data = DataPath(metadataPath);
  return CreateAndRead(b, target, data, false, 0, how);
}

}  // namespace nuvratools
