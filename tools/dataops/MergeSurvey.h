// CMergeSurvey: the survey data operations engine. This part holds the
// interview selection (by completion, start date-times and a filter
// expression) that nearly every data task starts with, the translation of
// simple filters into one SQL query, and the small helpers the tasks share.
//
// The filter is compiled and run by the common library's script engine;
// the SQL form is tried first and must select exactly what the engine's
// per-interview evaluation selects, unanswered questions included.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/jet/Value.h"

class CDBStructure;
class CDBStructureVirtual;
class CModalite;
class CPrecompiledScript;
class CQuestion;
class CQuestionnaire;

namespace nuvratools {

class CToolsData;
class IProgress;

// The pairing of a source questionnaire with a target: question indexes
// both ways, and per question the response positions both ways. A key
// absent means no partner.
struct QuestionnaireMatch {
  std::map<int, int> sourceToTarget;
  std::map<int, int> targetToSource;
  std::map<int, std::map<int, int>> targetResponses;  // target question -> target position -> source position
  std::map<int, std::map<int, int>> sourceResponses;  // source question -> source position -> target position
};

// A question's entry codes -> response position; numeric codes both padded
// to their width and plain, so that 7 and 07 meet.
void BuildEntryCodeIndex(const CQuestion& question, std::map<std::string, int>& index);

class CMergeSurvey {
 public:
  CMergeSurvey() = default;
  virtual ~CMergeSurvey() = default;

  void SetProgress(IProgress* progress) { m_progress = progress; }
  // Where a run with a user shows what it also reports per file (an
  // interview XML file that does not parse); unset, nothing is shown.
  void SetNotice(std::function<void(const std::string&)> notice) { m_notice = std::move(notice); }
  // The text of the last failure (store errors, a filter that does not compile).
  const std::string& GetLastError() const { return m_lastError; }

  // The filter as SQL selecting the passing interviews' ids (first column);
  // false when it does not translate (the caller evaluates per interview).
  static bool TranslateFilterToSql(const CPrecompiledScript& filter, const CToolsData& source,
                                   const CQuestionnaire& questionnaire, std::string& sql);
  static bool TranslateFilterToSingleTableSql(const CPrecompiledScript& filter, const CToolsData& source,
                                              const CQuestionnaire& questionnaire, std::string& sql);
  static bool TranslateCondition(std::set<std::string>& tables, std::set<std::string>& columns, std::string& condition,
                                 const CPrecompiledScript& filter, int& position, const CToolsData& source,
                                 const CQuestionnaire& questionnaire, bool singleTable);

  // Earlier / later: false when either value is not valid.
  static bool IsEarlier(const CInterviewTime& a, const CInterviewTime& b);
  static bool IsLater(const CInterviewTime& a, const CInterviewTime& b);

  bool SplitShortcut(const std::string& name, const std::string& pattern, bool regularExpression,
                     std::vector<std::string>& parts);
  static void CopyLocalisedCaptions(CQuestion& target, const CQuestion& source);
  // Serves the window (AppServices' pump) a few times a second, however
  // often it is called; 0 once the program is closing. Main thread only.
  static int PumpMessages();

  // ---- Interview files --------------------------------------------------
  // Every interview as "intvw<n>.xml" in `folder` (n the seed when the seeds
  // are all different, else the position); unreadable interviews go to
  // "ExportReport.txt". `summary` gets the closing text.
  bool ExportInterviewsToXml(const CToolsData& source, const std::string& folder, std::string& summary);
  // The "*.xml" interview files of `folder` added as new interviews, the
  // "*intvw*.*" data files added or replacing older copies of their seed
  // (all as new with `allAsNew`). Each writes "ImportReport.txt" in the
  // folder and ends with `summary`; in batch the summary goes to the report.
  // On a survey file the whole import is one transaction.
  bool ImportXmlInterviews(const CToolsData& source, const std::string& folder, bool batch, std::string& summary);
  bool ImportInterviewFiles(const CToolsData& source, const std::string& folder, bool allAsNew, bool batch,
                            std::string& summary);
  // An interview XML file's text in UTF-8: UTF-16LE after FF FE, else UTF-8
  // (bad bytes as Windows-1252); false for a file that is no text.
  static bool ReadXmlFileText(const std::string& path, std::string& text, std::string& error);
  // The seed and end date-time at the start of an interview data file.
  static bool ReadInterviewFileHeader(const std::string& path, std::int32_t& seed, CInterviewTime& end);
  static void GetAnsweredQuestionStats(const CMasqueSaisie& interview, int& count, std::int32_t& largest);

  // ---- Incomplete interviews ----------------------------------------------
  // The question position an interview stopped at, or the number of
  // questions when it went through.
  static int FindDropOutQuestion(const CMasqueSaisie& interview);
  // The drop-outs of the selected interviews per question, written to
  // `reportPath` (UTF-16LE, tab-separated, commas for ".csv"); `logPath`,
  // when not empty, gets the routing values up to each drop-out (appended
  // to the report when it is the same path). `detail`: 0 none, 1 the
  // interviews under their question, 2 their list after the counts.
  bool AnalyseIncompletes(const CToolsData& source, const std::string& reportPath, const std::string& logPath,
                          const std::vector<std::int32_t>& ids, const std::vector<std::uint8_t>& completed,
                          int detail, bool completesSummary, bool checkCompleted);

  // ---- Duplicate interviews -----------------------------------------------
  // Interviews with the same answer to the question at `keyQuestion` (an
  // unanswered one pairs with nothing) keep one copy: the completed one of the
  // longest total duration, else the one that went furthest; ties keep the
  // earlier. Without a key, the same seed, interviewer and start (half a
  // second either way) keep the copy that ended last. One transaction on a
  // survey file; `summary` gets the counts before, merged and after.
  bool DeleteDuplicatesByQuestion(const CToolsData& source, int keyQuestion, std::string& summary);
  bool DeleteDuplicateInterviews(const CToolsData& source, std::string& summary);
  // The sum of the durations of all the interview's slots.
  static double GetTotalDuration(const CMasqueSaisie& interview);
  // On a survey file: the copies of each key are merged into the first,
  // written back, then the others deleted, in one transaction. Unanswered
  // keys pair with nothing.
  bool ConsolidateInterviews(const CToolsData& source, int keyQuestion, std::string& summary);
  // The copy's readable answers put into the target's slots that are
  // unreached, skipped, read-only, or answered without a value.
  static void ConsolidateAnswers(CMasqueSaisie& target, const CMasqueSaisie& copy,
                                 const CQuestionnaire& q);


  // ---- Deleting variables --------------------------------------------------
  // The shortcuts of a deletion file: `SuppressedVariable` elements under the
  // root `SuppressedVariables`; UTF-16LE after FF FE, else UTF-8 when the
  // bytes are valid UTF-8, else Windows-1252.
  // False with `error` for a file that is no such XML, with an empty error
  // for a document of another root.
  static bool ReadDeletionFile(const std::string& path, std::vector<std::string>& shortcuts, std::string& error);
  // The named questions, each with every question inside it, removed from
  // the survey file's questionnaire with their answers, in one save; the
  // source's questionnaire follows only when the save succeeds. `removed`
  // counts the questions gone; names of no question are passed over and
  // listed in `NotFoundShortcuts`.
  bool DeleteVariables(const CToolsData& source, const std::string& path, int& removed);
  const std::vector<std::string>& NotFoundShortcuts() const { return m_notFound; }

  // ---- Blanking answers ----------------------------------------------------
  // The answers to the questions at `positions` emptied in the interviews
  // `ids`, all or nothing: one transaction on a survey file. The number of
  // interviews written (those whose chosen answers were not empty already),
  // or -1 (the store cannot be opened), -2 (an interview cannot be read),
  // -3 (one cannot be written); a failure writes nothing. A run the user
  // stops writes nothing either and gives 0. No box is shown.
  int BlankAnswers(const CToolsData& source, const std::vector<std::int32_t>& ids,
                   const std::vector<int>& positions);

  // ---- Character references ----------------------------------------------
  // The open answers of every interview decoded (DecodeCharacterReferences);
  // only interviews with a changed answer are written, all in one
  // transaction on a survey file (a failure or a stop writes nothing), and
  // the survey file's inverted copy is reset after. An unreadable interview
  // is passed over and named in Messages(). An inverted folder is refused.
  // `written`: the interviews written. No box is shown.
  bool DecodeOpenAnswers(const CToolsData& source, int* written = nullptr);
  // Every caption of the questionnaire, in every language (questions'
  // long and short captions, responses', other-specify entries'), decoded
  // and saved in one transaction (semi-open entries too when there are
  // any); the open questionnaire follows only a save that succeeded.
  // Survey files only.
  bool TranslateCharacterReferencesInQuestionnaire(const CToolsData& source);
  // Decodes the captions of `q` in place; true when any changed.
  static bool DecodeQuestionnaireCaptions(CQuestionnaire& q);

  // ---- Loop level ids of the column-wise store ----------------------------
  // Each loop's item codes recomputed from its stored answers, the loops
  // inside a repaired one following; `repaired` the loops whose ids were
  // wrong. Every loop is checked before anything is written, and the
  // folder is replaced whole (a kill or a failure leaves it as it was): a
  // repair that cannot be carried into the loops inside, or would leave the
  // ids out of order, fails with nothing written. Inverted folders only. No
  // box is shown.
  bool FixInverted(const CToolsData& source, int& repaired);

  // ---- Edits over interviews -----------------------------------------------
  struct SEditRun {
    int read = 0, rewritten = 0, errors = 0;
    bool cancelled = false, reportWritten = false;
    std::string reportPath, summary;
  };
  // Every question of `source` with a copy of each of its edit routings.
  static bool BuildEditQuestionnaire(const CQuestionnaire& source, CQuestionnaire& work);
  // The response and level tables the changed questions' answers live in.
  static CResponseTableList EditedTables(const CQuestionnaire& q, const std::set<int>& changed);
  // The edit routings run over the first `maximum` interviews (-1 all):
  // each interview they change is written back (only its touched tables),
  // all in one transaction on a survey file, on a copy swapped in for an
  // inverted folder; unreadable and unwritable interviews are counted and
  // listed in "EditReport.txt" beside the survey, written with the
  // summary at the end (Messages() says when it cannot be). A stop or a
  // failed commit keeps nothing on a survey file and writes no report.
  // When any interview was rewritten the survey file's inverted copy is
  // reset, stopped or not. No box is shown.
  bool RunEdits(const CToolsData& source, int maximum, SEditRun& run);

  // ---- Routing texts between questionnaires -------------------------------
  // The ";"-separated codes of the source question as the codes at the same
  // positions of the target question; codes the source lacks are dropped.
  static std::string MapResponseCodes(const std::string& codes, const CQuestion& source,
                                      const CQuestion& target);
  // A stored script of the source made a stored script of the target
  // through its written form; the script as given when either side fails.
  static std::string TranslateScriptBetween(const std::string& script, const CQuestionnaire& target,
                                            const CQuestionnaire& source);

  // ---- Appending a questionnaire ------------------------------------------
  // Copies of every source question behind the target's, with ids after the
  // target's last, shortcuts unique against `used` (their new names in
  // `shortcuts`), links re-pointed, placement reset, new response ids, no
  // other-specify texts.
  static void AppendQuestions(CQuestionnaire& target, const CQuestionnaire& source,
                              CShortcutSet& used, std::vector<std::string>* shortcuts = nullptr);
  // The source's routings re-pointed at the copies from `firstAppended` on;
  // their scripts are read in `sourceAsAppended`, the source under its
  // questions' appended names.
  static void AppendFilters(CQuestionnaire& target, const CQuestionnaire& source, int firstAppended,
                            const CQuestionnaire& sourceAsAppended);
  static void AppendResources(CQuestionnaire& target, const CQuestionnaire& source);
  static void AppendScreens(CQuestionnaire& target, const CQuestionnaire& source, int firstAppended,
                            int firstResource);

  // ---- Matching two questionnaires -----------------------------------------
  // Target question i with source question i, response k with response k.
  void MatchQuestionsByPosition(const CQuestionnaire& source, const CQuestionnaire& target,
                                QuestionnaireMatch& match);
  // Loops first, then the other questions: the source question of the same
  // shortcut (responses by entry code) or id (responses by code), within
  // matched loops and of a compatible kind.
  void MatchQuestionsByShortcut(const CQuestionnaire& source, const CQuestionnaire& target,
                                QuestionnaireMatch& match);
  void MatchQuestionsById(const CQuestionnaire& source, const CQuestionnaire& target, QuestionnaireMatch& match);
  // Both open, both dates, both free numerics or both with responses.
  static bool AreQuestionsCompatible(const CQuestion& a, const CQuestion& b);
  // The same number of enclosing loops, each source loop matched to the
  // target's loop at the same depth.
  static bool AreLoopsMatched(int targetIndex, const CQuestionnaire& target, int sourceIndex,
                              const CQuestionnaire& source, const std::map<int, int>& sourceToTarget);
  static void MatchResponsesByEntryCode(int sourceIndex, int targetIndex, const CQuestion& source,
                                        const CQuestion& target, QuestionnaireMatch& match);
  static void MatchResponsesByCode(int sourceIndex, int targetIndex, const CQuestion& source,
                                   const CQuestion& target, QuestionnaireMatch& match);
  // One side's section of the match report appended to `report` (CR LF
  // lines): what stayed unpaired, then the count of errors, which is returned.
  static int WriteMatchReport(std::string& report, const CQuestionnaire& q, const std::map<int, int>& questions,
                              const std::map<int, std::map<int, int>>& responses, const std::string& caption,
                              const std::string& surveyPath);

  // ---- Copying answers through a match ---------------------------------------
  // Source other-specify text id -> the target's text of the same caption.
  using SemiOpenMap = std::map<std::int32_t, std::int32_t>;
  // Each other-specify text of a matched source question paired with the
  // partner's text of the same caption, a new one saved into `store` when
  // there is none; false with the store's error when a save fails.
  bool MapSemiOpenResponses(const CQuestionnaire& source, CQuestionnaire& target,
                            const std::map<int, int>& sourceToTarget, CDBStructure& store, SemiOpenMap& map);
  // Codes of the source question through its paired positions; -1 and -3
  // kept, other-specify codes through `map` (-3 unknown), unpaired dropped.
  static void TranslateResponseCodes(std::vector<std::int32_t>& codes, int sourceIndex, const CQuestion& source,
                                     const CQuestion& target, const std::map<int, std::map<int, int>>& responses,
                                     SemiOpenMap& map);
  // TranslateResponseCodes for many interviews of one match: each source
  // question's paired codes are listed once, the first time one of its
  // answers is translated, and give the same codes in the same order.
  class CCodeTranslations {
   public:
    void Translate(std::vector<std::int32_t>& codes, int sourceIndex, const CQuestion& source,
                   const CQuestion& target, const std::map<int, std::map<int, int>>& responses,
                   SemiOpenMap& map);

   private:
    struct SQuestion {
      bool made = false;
      // (source code, target code), by source code, in source position order within one code.
      std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    };
    std::vector<SQuestion> m_questions;  // by source question index
    std::vector<std::int32_t> m_out;
  };
  // Every answer of `source` whose question (and enclosing iterations) has
  // a partner, put into its partner's slot of `target`.
  static void CopyMatchedAnswers(const CMasqueSaisie& source, const CQuestionnaire& sourceQ, CMasqueSaisie& target,
                                 const CQuestionnaire& targetQ, const QuestionnaireMatch& match, SemiOpenMap& map);
  // The same, the codes through `translations` (made for this match).
  static void CopyMatchedAnswers(const CMasqueSaisie& source, const CQuestionnaire& sourceQ, CMasqueSaisie& target,
                                 const CQuestionnaire& targetQ, const QuestionnaireMatch& match, SemiOpenMap& map,
                                 CCodeTranslations& translations);

  // ---- Copying answers by position -----------------------------------------
  // Each other-specify text of a source question paired with the text of
  // the same caption of the target question at `offset` + its index, a new
  // one saved into `store` when there is none.
  bool MapSemiOpenResponsesByOffset(const CQuestionnaire& source, CQuestionnaire& target,
                                    int offset, CDBStructure& store, SemiOpenMap& map);
  // Codes of the source question as the codes at the same positions of the
  // target; -1 and -3 kept, other-specify codes through `map` (-3 unknown).
  static void TranslateResponseCodesByPosition(std::vector<std::int32_t>& codes,
                                               const CQuestion& source, const CQuestion& target,
                                               SemiOpenMap& map);
  // A source question's codes and its target partner's, by position: made
  // once a run, for the first slot that needs them.
  struct SCodePositions {
    int partner = -1;  // the target question's index, -1 until made
    std::vector<std::int32_t> source, target;
  };
  using CodePositions = std::vector<SCodePositions>;  // by source question index
  // Every answer of `source` put into the slot `offset` further in `target`;
  // with `positions`, each question's codes are listed once for the run.
  static void CopyAnswersByPosition(CMasqueSaisie& target, const CMasqueSaisie& source, int offset,
                                    SemiOpenMap& map, CodePositions* positions = nullptr);

  // ---- Merging a second survey as new questions ------------------------------
  // The source's questions appended to the target survey file and the i-th
  // source interview's answers copied into the i-th target interview; the
  // counts must be equal (checked before anything is saved). One
  // transaction: a failure leaves the target as it was.
  bool MergeQuestionnaire(const CToolsData& target, const CToolsData& source);
  // The same, interviews paired by the text of their answers to the id
  // questions (free numeric or open); an unanswered id pairs with nothing,
  // a repeated one is said in `Messages` and its first interview kept.
  bool MergeQuestionnaireUsingId(const CToolsData& target, int targetKey, const CToolsData& source,
                                 int sourceKey);
  // The interviews the last merge by id paired.
  int MergedCount() const { return m_merged; }
  // What the last merge said besides its result.
  const std::vector<std::string>& Messages() const { return m_messages; }
  struct SMergeDetails {
    std::int32_t seed = 0, agent = 0;
    bool completed = false;
  };

  // ---- One question's values -----------------------------------------------
  // The id and the value of `question` for every interview of the open
  // `store` of source kind `sourceKind` (CToolsData's kinds), in the same
  // order: a survey file by its response tables' primary key, a database by
  // one query, an inverted folder from the question's vector (free numeric
  // and open questions only). `ids` is cleared, `values` appended to. False
  // with the reason in GetLastError; a vector that cannot be read fails,
  // naming its file.
  bool ReadQuestionValues(int sourceKind, CDBStructureVirtual& store, const CQuestion& question,
                          std::vector<std::int32_t>& ids, std::vector<platform::jet::Value>& values);
  // Key values that pair: both answered, the same kind of value and the same
  // value. An empty key (Null, empty text, a no-answer number or code) never
  // pairs, not even with another empty key.
  static bool IsEmptyKey(const platform::jet::Value& v);
  static bool SameKey(const platform::jet::Value& a, const platform::jet::Value& b);

  // ---- SQL per interview ---------------------------------------------------
  // `statement` run on the outside database `connection` once for each of
  // `ids`, each of its ??Q?? / $$Q$$ / %%Q%% references (with the quotes
  // right around it) a parameter bound to that interview's answer (NULL
  // when missing), so no answer can change the statement. All the statements
  // run in one transaction when the driver has them: a failure part-way
  // applies none. Returns 0, -1 (the survey store does not open), -2 (an
  // interview does not read) or -4 (a database error); the reason is in
  // GetLastError and, unless `quiet`, goes to the notice too. `affected`
  // gets the total of the records the statements changed.
  int ExecuteQuery(const std::vector<std::int32_t>& ids, const CToolsData& source, const std::string& connection,
                   const std::string& statement, bool quiet, long* affected = nullptr);

  // ---- Overwriting answers (MergeSurveyOverwrite.cpp) ------------------------
  struct SOverwriteRun {
    int processed = 0, errors = 0;
    std::string reportPath, summary;
  };
  // The answers the columns of a delimited file give, written into the
  // interviews whose answer to `idQuestion` the line's id cell holds. A
  // quoted field ends at its closing quote. `multipleMode` 0: a multiple
  // answer in one cell split on `responseSeparators`, 1: one column per
  // response ("_n"); `closedMode` 0 positions, 1 captions, 2 entry codes, 3
  // entry codes as numbers. Columns that name no question are passed over
  // and said in Messages(). All or nothing: a line or interview that cannot
  // be read, an interview that cannot be written or a stop leaves the survey
  // as it was. The report goes to "OverwriteReport.txt" beside the file.
  bool OverwriteFromDelimited(const CToolsData& source, const std::string& path, const CQuestion& idQuestion,
                              const std::string& questionSeparators, const std::string& responseSeparators,
                              int multipleMode, bool dotDecimals, bool importLinesWithErrors,
                              std::int16_t closedMode, bool allowDuplicates, SOverwriteRun& run);
  // The answers of the interviews of the survey file `source` written into
  // the target's interviews of the same answer to the question `idShortcut`
  // (an empty answer pairs with nothing), questions paired by shortcut. All
  // or nothing; the report goes to "OverwriteReport.txt" beside the target.
  bool OverwriteFromSurvey(const CToolsData& target, const CToolsData& source, const std::string& idShortcut,
                           SOverwriteRun& run);
  // The equivalence table: from a file of two fields a line, split on the
  // text `separator` ("{TAB}" a tab), or from the first two columns of the
  // rows of `query` on the ODBC connection `connection`. False with the
  // reason in GetLastError.
  bool ReadEquivalenceFile(const std::string& path, const std::string& separator,
                           std::map<std::string, std::string>& table);
  bool ReadEquivalenceQuery(const std::string& connection, const std::string& query,
                            std::map<std::string, std::string>& table);
  // The target question's answers of the interviews `ids` rewritten from
  // the source question's through the table, item by item in loops. 0, or
  // -101 (a question unknown), -102 (incompatible loops), -103 (no table),
  // -1 (the store does not open), -2 (an interview does not read), -3 (one
  // does not write), -4 (stopped); anything but 0 writes nothing.
  int RecodeThroughTable(const CToolsData& source, const std::vector<std::int32_t>& ids,
                         const std::string& sourceShortcut, const std::string& targetShortcut,
                         const std::map<std::string, std::string>& table, bool copyUnmatched,
                         int* interviewsChanged = nullptr, int* answersChanged = nullptr);

  // ---- Timings and interview files (MergeSurveyExports.cpp) -----------------
  // Each question's time per interview, tab-separated, written beside `path`
  // and renamed once whole; the first column is the answer to `idShortcut`,
  // or the seed when it names no question.
  bool ExportTiming(const CToolsData& source, const std::string& path, const std::vector<std::int32_t>& ids,
                    const std::string& idShortcut);
  // Every interview as an interview file in `folder` (completed ones under
  // the completed name); unreadable ones in "ExportReport.txt".
  bool ExportInterviewFiles(const CToolsData& source, const std::string& folder, std::string& summary);

  // ---- Media answers to files (MergeSurveyMultimedia.cpp) ------------------
  // The files held in the chosen questions' answers ("ext:" and the Base64
  // content) of the interviews `ids`, written into `folder` under names made
  // from `pattern` (??shortcut??, ??id?? and answers' ??Q??), each name one
  // file name in the folder. Answers whose extension is not letters and
  // digits, whose content does not decode or whose name would leave the
  // folder are passed over and said in Messages(). The files written; when
  // an interview cannot be read or a file written the run stops there and
  // GetLastError says why (the files written before stay).
  int ExportMultimedia(const CToolsData& source, const std::vector<std::int32_t>& ids, const std::string& folder,
                       const std::string& pattern, const std::vector<int>& questions);

  // ---- Importing interviews (MergeSurveyImport.cpp) -------------------------
  // The first difference that keeps two questionnaires from being taken
  // position for position, or "" when they can be.
  static std::string CheckSuperposable(const CQuestionnaire& target, const CQuestionnaire& source);
  // The interviews `ids` of `source` copied into `target` through the match
  // of `matchMode` (0 by position, 1 by shortcut, 2 by id), with new ids or
  // (`idMode` 1) their own, which must not be in the target; interviewers
  // mapped by name between survey files. All or nothing: one transaction on
  // a survey file, a copy swapped in for an inverted folder; with
  // `deleteAfterCopy` the copied interviews leave the source in one
  // transaction only once the target has committed, so a kill leaves each
  // in at least one of the two. "ImportReport.txt" beside the target.
  bool MergeInterviews(const CToolsData& target, const CToolsData& source, const std::vector<std::int32_t>& ids,
                       int matchMode, int idMode, bool deleteAfterCopy, std::string& summary);

  // ---- Merging N consecutive interviews (MergeSurveyConsecutive.cpp) ---------
  // A new survey file at `newPath` in which every `n` consecutive interviews
  // of the survey file `sourcePath` become one: each question outside loops
  // stands n times, copy k holding the k-th interview's answer. Built beside
  // and renamed once whole; a last incomplete group is left out. `merged`
  // gets the interviews written.
  bool MergeConsecutiveInterviews(const CQuestionnaire& source, const std::string& sourcePath,
                                  const std::string& newPath, int n, int* merged = nullptr);

 private:
  bool MergeAppended(const CToolsData& target, CDBStructure& store, CDBStructureVirtual& interviews,
                     const CToolsData& source, CDBStructureVirtual& sourceStore,
                     const std::vector<std::pair<std::int32_t, std::int32_t>>& pairs,
                     const std::unordered_map<std::int32_t, SMergeDetails>& targetDetails,
                     const std::unordered_map<std::int32_t, bool>& sourceCompleted, bool byPosition,
                     CQuestionnaire& extended);

 protected:
  bool Fail(std::string text) {
    m_lastError = std::move(text);
    return false;
  }
  IProgress* m_progress = nullptr;
  std::function<void(const std::string&)> m_notice;
  std::string m_lastError;
  std::vector<std::string> m_notFound;
  std::vector<std::string> m_messages;
  int m_merged = 0;
};

// Copies of `responses` added to `question` with ids from `nextId` on; the
// questionnaire's response counter then follows.
// A line's fields split at any character of `separators`; a field that
// starts with a quote ends at its closing quote (a quote never closed keeps
// the rest of the line).
void SplitDelimitedFields(std::string_view line, std::string_view separators, std::vector<std::string>& fields);

// A media answer's extension (letters and digits, at most 16) and its
// decoded bytes; false with `why` for a text that is none (no colon, a bad
// extension, content that is not Base64 or decodes to nothing).
bool DecodeMediaAnswer(std::string_view text, std::string& extension, std::string& bytes, std::string& why);

void CopyResponsesToQuestion(CQuestion& question, std::int32_t& nextId, const std::vector<const CModalite*>& responses,
                             CQuestionnaire& questionnaire);

}  // namespace nuvratools
