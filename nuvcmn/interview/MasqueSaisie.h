// CMasqueSaisie (data part): one interview over a questionnaire, as an
// ordered array of answer slots (CReponse) in questionnaire order, with its
// header (seed, agent, times, completed flag ...), the storing of answers,
// the slot lookups and the interview's XML and file forms. The walk,
// routings and scripts are added by the engine on top of this class.
//
// Slot layout (the same for every interview of one questionnaire): one slot
// per chapter, question and loop; a loop's slot is followed by one slot per
// iteration (its items, or 1..n for a counter loop), each followed by the
// slots of the loop's inner elements. A slot records how many slots follow
// inside it and which slot encloses it.
#pragma once

#include "nuvcmn/interview/DebugWindow.h"
#include "platform/random/RandomSequence.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nuvcmn/Liste.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/script/RunValue.h"

class CTokenRunValue;
class CPrecompiledScript;
class IOdbcImportSource;
struct SOdbcParameter;

class CArchiveVersion;
class CEcran;
class CFiltre;
class CMasqueAjaxImpact;
class CMasqueLanguageContext;
class CMarkup;
class CInternetOptions;
class CPropertyList;
class CSemiOpen;
class CQuestion;
class CQuestionnaire;
class CQuota;
struct CQuotaCategory;

// A date-time as the framework holds it: an OLE date and a status.
// The key strokes of one data-entry session.
class CKeyInSession {
 public:
  void AddKeyStrokeCount(int count) {
    if (count > 0 && m_keyStrokes <= INT32_MAX - count) m_keyStrokes += count;
  }
  std::int32_t GetKeyStrokeCount() const { return m_keyStrokes; }
  void Reset() { m_keyStrokes = 0; }

 private:
  std::int32_t m_keyStrokes = 0;
};

struct CInterviewTime {
  enum Status : std::int32_t { valid = 0, invalid = 1, null = 2 };
  double m_date = 0.0;
  std::int32_t m_status = null;
  bool operator==(const CInterviewTime&) const = default;
  static CInterviewTime Valid(double date) { return {date, valid}; }
};

class CMasqueSaisie {
 public:
  // An entry error: the text the caller shows and whether it blocks; the
  // error kind (2..26, 0 for none) and the slot it is about (-1 none).
  // Non-blocking: the caller asks the text as a yes/no question, Yes keeps
  // the answer.
  class CMasqueEntryError {
   public:
    CMasqueEntryError(std::string text, bool blocking)
        : m_message(std::move(text)), m_blocking(blocking ? 1 : 0) {}
    CMasqueEntryError(std::string text, bool blocking, int kind, int position)
        : m_message(std::move(text)), m_blocking(blocking ? 1 : 0), m_kind(kind), m_position(position) {}
    bool IsBlocking() const { return m_blocking != 0; }
    std::string m_message;
    std::uint8_t m_blocking = 1;
    int m_kind = 0;
    int m_position = -1;
  };
  using ErrorPtr = std::unique_ptr<CMasqueEntryError>;

  explicit CMasqueSaisie(CQuestionnaire* questionnaire);
  CMasqueSaisie(const CMasqueSaisie& other) = default;
  CMasqueSaisie& operator=(const CMasqueSaisie& other) = default;
  virtual ~CMasqueSaisie();
  void Copy(const CMasqueSaisie& source) { *this = source; }

  CQuestionnaire* GetQuestionnaire() const { return m_questionnaire; }
  // Re-binds to a refreshed copy of the same questionnaire (slots kept).
  void SetQuestionnaire(CQuestionnaire* questionnaire) {
    m_questionnaire = questionnaire;
    RetirePlan();
    m_firstSlots.clear();
  }

  // A new interview: empty slots laid out from the questionnaire, a cleared
  // header with `seed`. False without a questionnaire.
  bool Creer(std::int32_t seed, int mode = 0, bool interactive = true);
  bool CreateNew(std::int32_t seed, int mode = 0, bool interactive = true) {
    return Creer(seed, mode, interactive);
  }

  // ---- Header -----------------------------------------------------------
  std::int32_t GetSeed() const { return m_seed; }
  void SetSeed(std::int32_t seed) { m_seed = seed; }
  std::int32_t GetAgentId() const { return m_agentId; }
  void SetAgentId(std::int32_t id) { m_agentId = id; }
  const std::string& GetAgentName() const { return m_agentName; }
  void SetAgentName(std::string_view name) { m_agentName = name; }
  std::int32_t GetInterviewId() const { return m_interviewId; }
  void SetInterviewId(std::int32_t id) { m_interviewId = id; }
  std::int32_t GetCallId() const { return m_callId; }
  void SetCallId(std::int32_t id) { m_callId = id; }
  bool IsCompleted() const { return m_completed != 0; }
  void SetCompleted(bool completed) { m_completed = completed ? 1 : 0; }
  const CInterviewTime& GetStartTime() const { return m_startTime; }
  const CInterviewTime& GetEndTime() const { return m_endTime; }
  void SetStartTime(const CInterviewTime& t) { m_startTime = t; }
  void SetEndTime(const CInterviewTime& t) { m_endTime = t; }
  void SetStartTime(double oleDate) { m_startTime = CInterviewTime::Valid(oleDate); }
  void SetEndTime(double oleDate) { m_endTime = CInterviewTime::Valid(oleDate); }
  const std::string& GetIPAddress() const { return m_ipAddress; }
  void SetIPAddress(std::string_view ip) { m_ipAddress = ip; }
  std::uint32_t GetLanguage() const { return m_language; }
  void SetLanguage(std::uint32_t language) { m_language = language; }
  void SetDirectory(std::string_view folder) { m_directory = folder; }
  const std::string& GetDirectory() const { return m_directory; }
  // The header byte tools clear before writing an interview.
  std::uint8_t GetHeaderFlag() const { return m_headerFlag; }
  void SetHeaderFlag(std::uint8_t flag) { m_headerFlag = flag; }
  void FlagInterviewModified() { m_modified = 1; }
  bool IsModified() const { return m_modified != 0; }
  const std::string& GetLastError() const { return m_lastError; }
  // The session's browser as a test run simulates or a web page reports it;
  // scripts read them as Browser, ResolutionX, ResolutionY, Mode, Password, GUID.
  void SetWebIdentity(std::string_view identity) { m_webIdentity = identity; }
  const std::string& GetWebIdentity() const { return m_webIdentity; }
  void SetWebResolution(std::int32_t width, std::int32_t height) {
    m_resolutionX = width;
    m_resolutionY = height;
  }
  std::int32_t GetResolutionX() const { return m_resolutionX; }
  std::int32_t GetResolutionY() const { return m_resolutionY; }
  void SetWebCapabilities(std::string_view capabilities) { m_webCapabilities = capabilities; }
  const std::string& GetWebCapabilities() const { return m_webCapabilities; }
  void SetBrowser(std::string_view browser) { m_browser = browser; }
  // The browser set, else the web identity.
  const std::string& GetBrowser() const { return m_browser.empty() ? m_webIdentity : m_browser; }
  void SetMode(std::int32_t mode) { m_mode = mode; }
  std::int32_t GetMode() const { return m_mode; }
  void SetPassword(std::string_view password) { m_password = password; }
  const std::string& GetPassword() const { return m_password; }
  void SetGUID(std::string_view guid) { m_guid = guid; }
  const std::string& GetGUID() const { return m_guid; }

  // Key strokes counted by data entry: the engine's count and its session record.
  int m_keyStrokes = 0;
  CKeyInSession m_keyInSession;

  // ---- Slots ------------------------------------------------------------
  int GetNbreReponse() const { return static_cast<int>(m_reponses.size()); }
  const CReponse& GetReponse(int i) const { return m_reponses.at(static_cast<std::size_t>(i)); }
  CReponse* GetAdrReponse(int i);
  // The slots whose state holds an answer, counted from the start.
  int GetLastCompletedResponse() const;

  // mode 2: the slot of a question outside loops (start ignored); mode 1:
  // the next slot of the question at or after `start`. -1 when none.
  int TrouverCodeQuestion(std::int32_t questionId, int mode, int start) const;
  // The enclosing iteration slots, innermost first; false outside loops.
  bool EstReponseDansBoucles(int slot, CListe& iterations) const;
  // The codes chosen over the iterations of the loop at `loopSlot`.
  void DonnerTouteReponseBoucle(int loopSlot, std::vector<std::int32_t>& codes) const;
  // The slot of iteration `item` (0-based) of the loop at `loopSlot`, -1 when none.
  int DonnerPositionIteration(int loopSlot, int item) const;
  // The slot of a question at the given item codes of its enclosing loops
  // (outermost first); -1 when the codes name no iteration.
  int FindResponse(std::int32_t questionId, const std::vector<std::int32_t>& loopCodes) const;
  // The item codes of the iterations enclosing `slot`, outermost first.
  void GetLoopKeys(int slot, std::vector<std::int32_t>& codes,
                   std::vector<std::int16_t>* orders = nullptr) const;

  // ---- Tools: slots by loop items, iterations, response positions ----------
  // (MasqueSaisieTools.cpp) `codes` are the item codes of the loops around
  // the question, innermost first (as EstReponseDansBoucles gives them), and
  // `loops` its enclosing loops as CQuestionnaire::IsQuestionInLoop lists
  // them (empty: not checked). The slot of the question at those items, -1
  // when the codes name no iteration (or not one code per loop).
  int FindLoopResponse(int questionIndex, const CListe& codes, const CListe& loops) const;
  // The same, and the iterations leading to it become selected in their
  // loops (the loop's answer gets the item), as a tool filling an interview
  // from stored rows needs.
  int FindAndPrepareResponse(int questionIndex, const CListe& codes, const CListe& loops);
  // The slot of the loop's item `item` (0-based) of the loop at `loopSlot`; -1 when none.
  int DonnerPositionItemBoucle(int loopSlot, int item) const { return DonnerPositionIteration(loopSlot, item); }
  // 1-based response positions of the question at `slot` into its response
  // codes; a value naming no response becomes the no-value number.
  void TransformReponseOrderIntoCode(int slot, std::vector<double>& values) const;
  // An iteration its loop does not hold (or whose loop is skipped) becomes
  // skipped with the slots inside it, answers cleared; the slots changed are
  // added to `changed`. True when the iteration is selected.
  bool CheckIterationSkip(int slot, CListe* changed = nullptr);
  // Whether routing passes list the SQL routings (type 6) for the caller;
  // tools storing data turn it off.
  void SetExecQuery(bool exec) { m_execQuery = exec; }
  bool GetExecQuery() const { return m_execQuery; }
  // The broker's two texts of the interview's header (kept in memory).
  void SetBrokerId(std::string_view first, std::string_view second) {
    m_brokerId1 = first;
    m_brokerId2 = second;
  }
  const std::string& GetBrokerId1() const { return m_brokerId1; }
  const std::string& GetBrokerId2() const { return m_brokerId2; }
  // The end time as the tools' clock gives it.
  void SetEndTimeUTC(const CInterviewTime& t) { m_endTime = t; }
  void SetEndTimeUTC(double oleDate) { m_endTime = CInterviewTime::Valid(oleDate); }

  // ---- Storing answers ----------------------------------------------------
  // `check`: validate against the question (codes, counts, bounds); the
  // slot then gets state 4, else 5. On false `error` holds the reason.
  bool StockerReponseModalite(int slot, bool check, const std::vector<std::int32_t>& codes,
                              ErrorPtr& error);
  // What a checked number's decimals are held to: keyed entry to the
  // question's; an import keeps every decimal its file gives (data, not a
  // slip of the keyboard) and checks the bounds alone, its caller raising
  // the question's decimals to what it stored.
  enum class DecimalRule { kEntry, kImport };
  bool StockerReponseNumerique(int slot, std::string_view text, bool check, ErrorPtr& error,
                               DecimalRule decimals = DecimalRule::kEntry);
  bool StockerReponseOuverte(int slot, std::string_view text, bool check, ErrorPtr& error);
  // Dates: "YYYY-MM-DD[ HH:MM[:SS]]", or the language's day/month order
  // ("dd/mm/yyyy", 1033 "mm/dd/yyyy"); stored as "YYYY-MM-DD HH:MM:SS".
  bool StockerReponseDate(int slot, std::string_view text, bool check, ErrorPtr& error);
  // Selects the iterations of the loop at `loopSlot` by item codes.
  bool StockerBoucle(int loopSlot, const std::vector<std::int32_t>& itemCodes, ErrorPtr& error);
  // A semi-open text typed in this interview (in the interview's language);
  // returns its (negative) answer code.
  std::int32_t AddSemiOpen(int questionIndex, std::string_view text);
  // Copies of the semi-open texts this interview added to a question, in the
  // order they were added.
  void GetQuestionSemiOpens(int questionIndex, ObArray<CSemiOpen>& semiOpens) const;
  // In the answer at `slot`, the first code below -2 (a semi-open answer or
  // the "other" placeholder -3) becomes `code`; false when there is none.
  bool ReplaceSemiOpenAnswer(int slot, std::int32_t code);
  // Marks a slot whose question takes no value (information, message ...) as
  // answered, checked or not like the other stores.
  void StockerAutreReponse(int slot, bool check);

  // The date text of an OLE date and back ("YYYY-MM-DD HH:MM:SS").
  static std::string FormatDate(double oleDate);
  static bool ParseDate(std::string_view text, std::uint32_t language, double& oleDate);

  // ---- Files ----------------------------------------------------------------
  // The interview's XML body (root <Interview>). FromXml reports the lines
  // it could not take in `errors` and keeps the rest.
  void ToXml(CMarkup& xml, bool withLayout = false) const;
  bool FromXml(CMarkup& xml, std::vector<std::string>& errors);
  // The engine's state (kept interviews, clipboard); throws CArchiveException
  // on a damaged stream.
  void Serialize(CArchiveVersion& ar);
  // The interview XML file ("intvw<n>.xml"): FF FE, the XML declaration and
  // the body in UTF-16LE; reading also takes UTF-8.
  bool SaveXmlFile(const std::string& path) const;
  bool ReadXmlFile(const std::string& path, std::vector<std::string>& errors);
  // The interview data file ("intvw<n>.dat"): minus the file version, then
  // the header (seed, agent, id, completed, IP address, start, end) and the state.
  bool Save(const std::string& path) const;
  bool Read(const std::string& path);
  // The data file's bytes in memory (a store keeps them as a block); `name`
  // only names the source in errors.
  bool SaveToFile(std::string& bytes) const;
  bool ReadFromFile(std::string bytes, const std::string& name = "interview data");
  // "intvw<n>.dat", and "intvw<n>c.dat" once the interview is completed.
  static std::string DataFileName(std::int32_t fileNumber, bool completed);
  // Saves as the data file of `fileNumber` in the interview's folder.
  bool Save(std::int32_t fileNumber) const;
  // Renames the data file of `fileNumber` in the interview's folder to its
  // completed name (`undo`: back to the plain name), replacing a file there.
  bool RenameAsCompleted(std::int32_t fileNumber, bool undo);

  // Same header and answers (the questionnaire pointer is not compared).
  bool EqualData(const CMasqueSaisie& other) const;

  // ---- The walk ------------------------------------------------------------
  // Applies the routings of the current slot, then moves to the next slot to
  // ask; false at the end of the questionnaire. `visited` gets the slots passed.
  bool Avancer(CListe* visited = nullptr);
  // Goes back to `position`, showing the later answers until the walk moves.
  void Reculer(int position);
  // Goes back to `position`; later slots become as a fresh walk leaves them.
  // Either way the later answers are kept: a slot the walk reaches again
  // takes its kept answer, one it no longer reaches is not asked.
  void ReculerUpTo(int position);
  // Walks on over the kept answers, as a fresh walk given them would, up
  // to the first slot to ask without one (or the end): what is written
  // when an interview stops after going back. False at the end.
  bool AvancerReponsesGardees();
  void ReculerUpToExactly(int position) { ReculerUpTo(position); }
  // Walks forward until `position` (or the end); true when it is reached.
  bool Reposition(int position);
  bool AvancerUpTo(int position, CListe* visited = nullptr);
  // Back to the previous answered slot before `position`; false when none.
  bool MoveBackForEntry(int position);
  bool IsWalkStarted() const { return m_walkStarted; }
  // Set when Avancer stopped a walk whose come-backs never end; null otherwise.
  const CMasqueEntryError* GetWalkError() const { return m_walkError.get(); }
  // Come-backs one interview may take before its walk is held as looping.
  static constexpr int kMaxComeBacks = 1000;

  // ---- The screen walk ------------------------------------------------------
  // (MasqueSaisieScreens.cpp; entry errors in MasqueSaisieErrors.cpp)
  // The index of the screen that shows the question of `position`: one of the
  // current screen group, else of any group; -1 when no screen shows it.
  int GetScreenForPosition(int position) const;
  // The screen to ask from the current position, a copy owned by the caller.
  // The walk moves on (routings applied, their effects recorded in `impact`)
  // only while the current slot cannot be asked, and, with `skipUnshown`,
  // past questions that no screen shows (else true with a null screen). The
  // copy's elements carry their slots and the messages of `errors` about
  // them; the current position becomes the screen's first entry position.
  // Asking again gives the same screen. False at the end of the interview.
  bool AvancerEcran(std::unique_ptr<CEcran>& screen, CMasqueAjaxImpact* impact = nullptr,
                    const std::vector<ErrorPtr>* errors = nullptr, bool skipUnshown = true);
  // Back from the screen whose first entry position is `first` to the first
  // entry position of the screen asked before it (answers kept); the callers'
  // "previous" is ReculerEcran(first) then AvancerEcran. False when none.
  bool ReculerEcran(int first);
  // The slots that the elements of `screen` answer seen from `position`: a
  // question inside loops in the iteration of `position` (else its first).
  void GetScreenPositions(const CEcran& screen, int position, CListeTriee& positions) const;
  // The page of `position` among a screen's `positions`: those in the run of
  // walk order around it that no question to ask of another screen breaks.
  // A screen whose questions are interleaved with others' is asked (and
  // stored) one run at a time, so storing a page never clears their answers.
  void GetPageRun(const CListeTriee& positions, int position, CListeTriee& run) const;
  // Writes the slots seen from the current position into the elements of a
  // screen copy, and the messages of `errors` on the elements they concern.
  void PrepareScreenForDisplay(CEcran& screen, CMasqueAjaxImpact* impact = nullptr,
                               const std::vector<ErrorPtr>* errors = nullptr, bool = true);
  // Prepares a screen whose elements carry their slots for display: elements
  // of skipped slots and ignored responses hidden, of read-only slots
  // read-only, answered responses ticked, response elements placed in the
  // display order (GetResponseOrder), the responses offered closing up over
  // the places of hidden ones, list items filled in that order.
  // `captions`: captions taken from the questionnaire and dynamic captions
  // filled with the answers (TraduireLibelle); `web`: ??RESPONSENO?? and
  // ??ITEMNO?? in the HTML fragments become the slot and the loop item.
  void PreparerEcran(CEcran& screen, bool captions, bool web);
  // One call "NuvraScript.setLabel(<element code>,<caption>);" per dynamic
  // caption of `screen`, filled seen from `start`, appended to `texts`.
  void RunLiveLabels(const CEcran& screen, std::vector<std::string>& texts, int start);
  // The screen group from the screen-group routings (type 21): the last whose
  // condition holds gives, by its value-if-true script, a group index or
  // name; `defaultGroup` when none does. True when the group changed.
  bool EvaluateScreenGroup(std::int32_t defaultGroup, CMasqueAjaxImpact* impact = nullptr);
  // Shares a span of time (days, as a date-time span) between the slots
  // holding a question among `positions`, in whole seconds added to their
  // durations; a negative or out-of-range span is ignored.
  void AllocateDuration(double spanDays, const CListeTriee& positions);
  // The chapters as a JSON array for NuvraScript.updateChapters: position,
  // shortcut, caption and state ("done", "current", "todo") seen from `position`.
  std::string GetChaptersToJson(int position) const;
  // The posted texts a page with errors shows again (field name -> text).
  void SetPreviousEntries(const std::map<std::string, std::string>& entries) { m_previousEntries = entries; }
  const std::map<std::string, std::string>& GetPreviousEntries() const { return m_previousEntries; }
  // A routing pass and a walk step that record their effects in `impact`
  // (answers changed, slots hidden or shown, messages, language); either may
  // be null. With a language context of this interview, the pass's scripts
  // run through it.
  int IntegrerFiltre(int position, bool load, int mode, bool edits, CMasqueLanguageContext* context,
                     CMasqueAjaxImpact* impact);
  bool Avancer(CListe* visited, CMasqueAjaxImpact* impact);

  // Entry errors. The text of error kind `kind` (2..26) in the interview's
  // language: the questionnaire's own text for it, else the library's.
  std::string WriteErrorMessage(int kind, int position, const CQuestion* question) const;
  // Engine captions: 16 the other-specify caption, 19 the non-response one.
  std::string WriteMessage(int number) const;
  ErrorPtr MakeEntryError(int kind, int position, bool blocking = true) const;
  static bool HasBlockingEntryError(const std::vector<ErrorPtr>& errors);
  // The checks of the Stocker* calls without storing anything.
  bool EstReponseModaliteOk(int slot, const std::vector<std::int32_t>& codes, bool check, ErrorPtr& error);
  bool EstReponseNumeriqueOk(int slot, std::string_view text, bool check, ErrorPtr& error);
  bool EstReponseOuverteOk(int slot, std::string_view text, bool check, ErrorPtr& error);
  bool EstReponseDateOk(int slot, std::string_view text, bool check, ErrorPtr& error);
  // Rank entries: `texts` holds the rank typed for each response (index as
  // in CQuestion::DonnerCodeModalites, "" unranked). The ranks must be whole
  // numbers from 1 up without a gap (kinds 3, 4, 5, 14) nor twice the same
  // (15); when all but one response are ranked and the question takes them
  // all, the last one gets the last rank. The codes in rank order are
  // appended to `codes` and checked as a closed answer, nothing stored.
  bool EstReponseRangOk(int slot, const std::vector<std::string>& texts, std::vector<std::int32_t>& codes, bool check,
                        ErrorPtr& error);
  // A fast-finder text: the response whose caption (any case, in the
  // interview's language) or entry code it is, appended to `codes` and
  // checked as a closed answer; an unknown text is kind 17, "" no answer.
  bool IsResponseByNameOK(int slot, std::string_view text, std::vector<std::int32_t>& codes, ErrorPtr& error);
  // One answer of a screen: codes for closed questions, text for the others.
  struct SScreenAnswer {
    int position = -1;
    std::vector<std::int32_t> codes;
    std::string text;
  };
  // Stores a screen's answers in slot order, each followed by its routings;
  // slots the routings skip are passed. A refused answer is kept unchecked
  // (state 5) and its error added to `errors`; with `check` and the
  // mandatory switch an empty answer gives a missing-answer error. Without a
  // blocking error the walk moves past the screen (the last slot's routings
  // decide where); with one the current position stays on the first answer.
  bool StockerEcran(const std::vector<SScreenAnswer>& answers, bool check, std::vector<ErrorPtr>& errors);
  bool m_enforceMandatory = true;  // every question needs an answer (Testing/EnforceMandatory)
  // The entry error of an empty answer ("Veuillez répondre à la question.").
  static constexpr int kNoAnswerGiven = 2;
  // Whether an entry form or a page refuses an empty answer to `q` (the
  // question's own rule, whatever the mandatory switch): a closed, numeric or
  // date question that does not allow "no answer". Open answers may stay
  // empty. The single Stocker* calls store an empty answer as before (an
  // import's missing value); `StockerEcran` and the forms apply the rule.
  bool RefusesEmpty(const CQuestion& q) const;
  std::int32_t m_screenGroup = 0;  // the current screen group (written by callers)

 protected:
  std::map<std::string, std::string> m_previousEntries;
  bool StoreScreenAnswer(const SScreenAnswer& answer, bool check, ErrorPtr& error);

 public:

  // ---- Routings -----------------------------------------------------------
  // Applies the routings whose start question is the one of `position`
  // (-1: those before the first question). Returns the slot a jump leads to,
  // kEndOfInterview for a jump to the end, or -1 when nothing moves.
  // Each pass runs the routings of its kind: mode 0 (before the question is
  // asked) those marked "Avant", and it writes no answer, message or action;
  // modes 1 and 2 (live passes, after a store, the walk) "Pendant" and
  // "Après"; mode 3 (a data edit over stored answers) "Edits" alone, and the
  // modified flag then tells whether an answer changed. At a skipped slot only
  // routings marked "Même quand pas posée" run; the walk runs them as it
  // passes such a slot, and a mode-0 pass when it reaches a question.
  static constexpr int kEndOfInterview = -2;
  int IntegrerFiltre(int position, bool, int mode, bool);
  // The condition of routing `routing` seen from `position`.
  bool EstConditionVraie(int routing, int position) { return ConditionHolds(Plan(), routing, position); }
  // Messages (type 2) and the actions left to the caller (SQL, programs,
  // mail, recordings ...): gathered by the routing passes, cleared by Creer.
  struct SRoutingMessage {
    std::string text;
    bool blocking;
    int position;
  };
  struct SRoutingAction {
    int routing;
    std::int16_t type;
    int position;
  };
  const std::vector<SRoutingMessage>& GetRoutingMessages() const { return m_routingMessages; }
  const std::vector<SRoutingAction>& GetRoutingActions() const { return m_routingActions; }
  // Response codes a routing of type 4 hides at a slot.
  std::vector<std::int32_t> GetIgnoredResponses(int slot) const;
  std::int32_t GetVersion() const { return m_version; }
  // Whether an element or a response with version list `versions` applies
  // to this interview: an empty list applies to every interview, one that is
  // not empty to an interview in one of its versions; an interview without
  // a version takes every element and response.
  bool TakesVersions(const CDWordArray& versions) const {
    return versions.empty() || m_version == 0 ||
           std::find(versions.begin(), versions.end(), static_cast<std::uint32_t>(m_version)) != versions.end();
  }
  // Whether the element at `slot`, or one around it, belongs to other
  // versions than the interview's: the walk passes it, a page hides it and
  // takes no answer for it.
  bool IsOfOtherVersion(int slot) const;
  // Whether a routing with version list `versions` runs for this interview:
  // one restricted to versions never runs for an interview without one.
  bool RunsInVersion(const CDWordArray& versions) const {
    return versions.empty() ||
           std::find(versions.begin(), versions.end(), static_cast<std::uint32_t>(m_version)) != versions.end();
  }
  void SetVersion(std::int32_t version) { m_version = version; }
  // The version the walk started in (a routing may change it later): what a
  // store keeps, so that a replay of the interview walks the same way.
  std::int32_t GetStartVersion() const { return m_startKnown ? m_startVersion : m_version; }
  bool IsIncomplete() const { return m_incomplete; }
  const std::string& GetWrittenText() const { return m_written; }

  // ---- Display orders ------------------------------------------------------
  // Rotation types of a question or chapter and rotation behaviours of a response.
  enum : int { kRotationNone = 0, kRotationShuffle, kRotationCircular, kRotationReverse, kRotationAlphabetical };
  enum : int { kFree = 0, kFixed = 1, kFollowsPrevious = 2 };
  // The positions 0..n-1 of items in display order for a rotation type;
  // captions are read by the alphabetical order only (missing ones sort first).
  static std::vector<int> RotateOrder(int rotationType, const std::vector<int>& behaviours,
                                      const std::vector<std::string>& captions, CRandomSequence& random);
  // `items` led by those of `wanted` in its order, the others after in theirs.
  static std::vector<std::int32_t> ApplyOrder(const std::vector<std::int32_t>& items,
                                              const std::vector<std::int32_t>& wanted);
  // The response codes of the question at `slot` in display order: the order
  // a routing (type 23) set, else the question's rotation; the same for a seed.
  // The list is the slot's own: valid until the next call for that slot.
  const std::vector<std::int32_t>& GetResponseOrder(int slot) const;
  // The codes a change-order routing (types 11, 23) set for `slot`; empty when none.
  std::vector<std::int32_t> GetRoutingOrder(int slot) const;

  // ---- Walk order, quotas, resources (MasqueSaisieOrder.cpp, Quota.cpp) -----
  // The walk visits slots in walk order: the slot tree with the children of
  // a chapter (and the inner elements of a loop's iterations) in the order a
  // change-order routing (type 11, question ids) set, else the chapter's
  // rotation, and a loop's iterations in the loop's rotation; drawn from the
  // seed, the element and the slot, so a walk order never depends on the
  // path taken. Without rotations nor such routings it is the slot order.
  int GetWalkRank(int slot) const {
    return m_walkRank.empty() || slot < 0 || slot >= GetNbreReponse() ? slot : m_walkRank[static_cast<std::size_t>(slot)];
  }
  int GetSlotAtRank(int rank) const {
    return m_walkOrder.empty() || rank < 0 || rank >= GetNbreReponse() ? rank : m_walkOrder[static_cast<std::size_t>(rank)];
  }
  // The slots in walk order.
  std::vector<int> GetWalkOrder() const;
  // The next slot to ask after `slot` in walk order (-1: before the first);
  // -1 when none.
  int NextAskableAfter(int slot) const { return GetSlotAtRank(NextAskableRank(GetWalkRank(slot) + 1)); }

  // The quota that steers the walk and that scripts read (not owned). When it
  // is active and an answer puts the interview in a full cell, the walk ends
  // there: the interview is screened out.
  void SetQuota(CQuota* quota) { m_quota = quota; }
  CQuota* GetQuota() const { return m_quota; }
  // The token of the full cell that screened the interview out; -1 when not.
  std::int32_t GetScreenOut() const { return m_screenOut; }
  bool IsScreenedOut() const { return m_screenOut != -1; }
  // The interview's quota cells from its answers (see CQuota::GetCategoryForInterview).
  bool GetQuotaCategory(CQuotaCategory& category, bool partial = true) const;
  // A quota question answered before the walk reaches it (pre-filled) is not
  // asked: its slot takes state 6, as a value set without asking.
  static constexpr std::int16_t kSkippedQuota = CReponse::kReadOnly;

  // Where the screens' resources are looked up; the hook is called when a
  // screen needs them (the designer's engine takes its test path).
  virtual void UpdateResourcePath(const CEcran* screen);
  void SetResourcePath(std::string_view path) { m_resourcePath = path; }
  const std::string& GetResourcePath() const { return m_resourcePath; }
  // The address a page uses for the questionnaire's media resource `index`:
  // its own address when kept outside, else the resource path and its file
  // name; "" when there is none. Engines serving pages override it.
  virtual std::string GetResourceUrl(int index);
  // The folder of the screens' resources: the web settings' test path when
  // given and set, else the resource path. False when neither is known.
  virtual bool RetrieveResourcePath(const CInternetOptions* options, std::string& path);
  // The one way scripts read files (ReadTextFile, ReadBinaryFile): `name`
  // relative to the resource folder, read there first, else the
  // questionnaire's resource of that file name kept in memory. Absolute
  // names and names leaving the folder are refused. Binary content comes
  // back in Base64; text without its UTF-8 byte order mark, UTF-16 turned
  // into UTF-8. Files beyond kMaxScriptFile bytes are refused.
  virtual bool ReadResourceFile(const std::string& name, bool binary, std::string& content);
  static constexpr std::size_t kMaxScriptFile = 8u << 20;
  // A page parameter a script asks for (GetParameter): the web identity's
  // and capabilities' "name=value" pairs (split at '&' or ';'), then the
  // header's values by their script names; names compare without case.
  bool GetParameter(std::string_view name, std::string& value) const;

 protected:
  int NextAskableRank(int rank) const;
  // NextAskableRank inlined, for the step in MasqueSaisieWalk.cpp.
  [[gnu::always_inline]] inline int StepAskableRank(int rank) const;
  // Rebuilt when rotations or a type-11 order change the walk order.
  // `layoutFromPlan`: the slots were just copied from the plan's layout, so
  // every one belongs to this questionnaire.
  void RebuildWalkOrder(bool layoutFromPlan = false);
  void AddWalkOrder(int slot, std::vector<int>& out) const;
  std::vector<int> ChildOrder(int slot, const std::vector<int>& heads) const;
  // Screens out when the answers so far put the interview in a full cell.
  bool CheckQuota(int position);
  bool IsPrefilledQuotaSlot(int slot) const;
  // Avancer's one step, inlined into it (both in MasqueSaisieWalk.cpp).
  [[gnu::always_inline]] inline bool AvancerStep(CListe* visited);
  // The walk state after the slots in the archive (see Serialize).
  void SerializeWalkState(CArchiveVersion& ar);
  bool CheckLayout(const std::vector<CReponse>& slots, int position, std::string& why) const;
  void ResetWalkState();
  std::vector<int> m_walkOrder;  // rank -> slot; empty: the slot order
  std::vector<int> m_walkRank;   // slot -> rank
  CQuota* m_quota = nullptr;     // not owned
  std::int32_t m_screenOut = -1;
  int m_screenOutPosition = -1;
  std::string m_resourcePath;

 public:

  // ---- Debug messages --------------------------------------------------------
  // A page script at `position` stops for the debugger (1110).
  void PostInLineScriptDebug(const std::string& script, int position, int pageState);
  // An SQL action, import or query failed (1122 during an import, else 1123).
  void ReportOdbcError(bool duringImport, const std::string& query, const std::string& error);
  // A caption with the answers it refers to filled in: ??Q?? (answer), $$Q$$
  // (value), %%Q%% (entry code), loop items as ??Q|Loop=2??, seen from
  // `position`. An unknown shortcut is reported (1119) and gives "".
  std::string TraduireLibelle(const std::string& caption, int position);
  // The same with the form the filled values take (`mode`): kCaptionText as
  // shown; kCaptionSqlLiteral each value an SQL literal (a number as it is,
  // anything else quoted with its quotes doubled, a missing one NULL), so an
  // answer cannot change the statement; kCaptionSafeName each value a file
  // name part (no separators, wildcards, control characters or leading dots);
  // kCaptionOdbcAttribute each value one braced ODBC attribute value ("}"
  // doubled), so an answer cannot end the attribute or add another.
  // `language`: the captions' language (-1 the interview's); `properties`:
  // values of references that name no question. The page state is not read.
  enum : int { kCaptionText = 0, kCaptionSqlLiteral = 1, kCaptionSafeName = 2, kCaptionOdbcAttribute = 3 };
  std::string TraduireLibelle(const std::string& caption, int position, int mode, int language,
                              const CPropertyList* properties, const void* pageState);

  // An in-line page script (HTML with script between "<%" and "%>", and
  // "<%= expression %>" writing the expression's value HTML-escaped) as a
  // plain script of write calls: the HTML as raw writes, the code as it is.
  // `positions` maps character positions (1-based) of the script's pieces to
  // those of the text; compile the script with the in-line flag.
  using CInLinePositions = std::map<int, int>;
  static std::string AddInLineScriptWriteEncodedRaw(const std::string& text, CInLinePositions& positions);
  // A character position of that script (a token's start, an error) in the text.
  static int AdjustInLineScriptStart(const CInLinePositions& positions, int start);

  // An Assert of a script run on this interview at `position`; verification
  // runs override it (and the context calls) to gather what failed.
  virtual void RunAssert(int assertIndex, bool passed, const std::string& message, int position) {
    (void)assertIndex, (void)passed, (void)message, (void)position;
  }
  // A text that later asserts report with (the question being checked ...).
  virtual void AddAssertContext(const std::string& context) { (void)context; }
  virtual void ResetAssertContext() {}

  void SetDebugWindow(IMasqueDebugWindow* window) { m_debugWindow = window; }
  IMasqueDebugWindow* GetDebugWindow() const { return m_debugWindow; }
  CRandomSequence& GetRandom() { return m_random; }
  void AppendWritten(const std::string& text) { m_written += text; }

  // ---- Links, validity routings, values from scripts, outside sources -------
  // (MasqueSaisieLinks.cpp, MasqueSaisieImport.cpp)
  // Sets flags[i] (zeroed by the caller) for every code of `ids` that the
  // link of the question at `position` excludes there.
  void IntegrerLiaison(int position, const std::int32_t* ids, std::uint8_t* flags, int count);
  std::vector<std::uint8_t> IntegrerLiaison(int position, const std::vector<std::int32_t>& ids);
  // The message routings of the question at `position` whose condition holds
  // there: false with the first one's message (blocking as the routing says).
  bool IsValidityFilterOK(int position, ErrorPtr& error) { return IsValidityFilterOK(position, 0, error); }
  bool IsValidityFilterOK(int position, int mode, ErrorPtr& error);
  // Stores at `position` the value of `script` (an action button's).
  bool SetValueFromScript(int position, const std::string& script);
  // Where import type 2 (ODBC) questions read their value; not owned.
  void SetOdbcSource(IOdbcImportSource* source) { m_odbcSource = source; }
  IOdbcImportSource* GetOdbcSource() const { return m_odbcSource; }
  // Marks the slots whose question imports its value from an outside source.
  void MarkSlotsToFill();
  static constexpr std::int16_t kImportOdbc = 2;  // the question's import type reading from an ODBC source
  // Fills the slot at `position` from its question's ODBC query, the answers
  // it names bound as parameters; true when a value was stored. Failures go
  // to the debug window (1122).
  bool DoODBCImport(int position);
  // `query` with each answer reference (??Q??, $$Q$$, %%Q%%, or a quoted
  // text holding some) turned into a '?' marker; `parameters` get the values
  // seen from `position`, in marker order.
  std::string TraduireRequete(const std::string& query, int position, std::vector<SOdbcParameter>& parameters);
  // Runs the statement of an SQL routing (type 6: data source in the
  // value-if-true text, statement in the value-if-false text) seen from
  // `position`, answers bound; failures go to the debug window (1123).
  bool RunRoutingQuery(int routing, int position);

 protected:
  IOdbcImportSource* m_odbcSource = nullptr;

 public:

 protected:
  int NextAskable(int from) const;
  bool RunRoutingScript(int routing, const std::string& text, int position, bool readWrite, CTokenRunValue& result);
  void ReportScriptError(const std::string& text, int code, int start, int length);
  CMasqueLanguageContext* m_passContext = nullptr;  // the context of the pass running (not owned)
  struct SPlan;
  void ApplyRouting(const SPlan& plan, int routing, int position, int& jump);
  bool ConditionHolds(const SPlan& plan, int routing, int position) {
    return ConditionHolds(plan, RoutingOrNone(routing), routing, position);
  }
  bool ConditionHolds(const SPlan& plan, const CFiltre& f, int routing, int position);
  // ConditionHolds inlined into ApplyRouting (MasqueSaisieWalk.cpp).
  [[gnu::always_inline]] inline bool RoutingConditionHolds(const SPlan& plan, const CFiltre& f, int routing,
                                                           int position);
  const CFiltre& RoutingOrNone(int routing) const;
  void ResetAfter(int position, bool clearAnswers);
  // The routings starting at a question, in their order number; rebuilt when
  // the questionnaire or its number of routings changes.
  const std::vector<int>& RoutingsFrom(std::int32_t startCode);
  // The questionnaire's fixed facts the walk reads, built once and shared
  // (never changed) by every engine copied from one that built it; rebuilt
  // by PreparerSaisie, on SetQuestionnaire, when the questionnaire's numbers
  // of questions or routings change, and by Creer when anything it was built
  // from changed (Fingerprint). A change in the middle of an interview waits
  // for one of these.
  struct SPlanRouting {
    std::string text;                      // the condition's codes text they were parsed from
    std::vector<std::int32_t> codes;       // the condition's codes, parsed
    double low = 0, high = 0;              // its numeric bounds
    bool bounds = false;
    int targetIndex = -1;                  // the target question's index
    int targetSlot = -1;                   // its slot when it has one (outside loops)
    int startIndex = -1;                   // the start question's index (the scripts' context)
  };
  // A routing's pass flags, as the plan keeps them.
  static constexpr std::uint32_t kPassDeleted = 1, kPassAvant = 2, kPassLive = 4, kPassEdits = 8,
                                 kPassEvenSkipped = 16, kPassVersions = 32;
  static std::uint32_t PassFlags(const CFiltre& f);
  struct SPlan {
    const CQuestionnaire* questionnaire = nullptr;
    int questions = 0, routings = 0;
    std::map<std::int32_t, std::vector<int>> byStart;  // routings by start question id, in order
    std::vector<const std::vector<int>*> byQuestion;   // the same by question index (null: none)
    std::vector<std::uint8_t> passes;                  // by question index: bit 0 "Avant", bit 1 "even when skipped"
    std::vector<SPlanRouting> parsed;                  // by routing index
    std::vector<CReponse> slots;                       // the slot layout Creer copies
    // By question index, what script references resolve through: its slot
    // outside loops (-1 inside one), and its enclosing loops, innermost first.
    std::vector<int> singleSlot;
    std::vector<std::vector<int>> loops;
    std::vector<std::uint32_t> routingPasses;          // by routing index (PassFlags)
    bool rotatedElements = false;  // a chapter or loop rotates its children
    std::uint64_t fingerprint = 0;
  };
  std::uint64_t Fingerprint() const;
  std::shared_ptr<const SPlan> m_plan;
  // A plan dropped while routings run stays alive until the outermost pass ends.
  int m_passDepth = 0;
  struct SPassHold {
    CMasqueSaisie& m;
    explicit SPassHold(CMasqueSaisie& e) : m(e) { ++m.m_passDepth; }
    SPassHold(const SPassHold&) = delete;
    SPassHold& operator=(const SPassHold&) = delete;
    ~SPassHold() {
      if (--m.m_passDepth == 0) m.m_retiredPlans.clear();
    }
  };
  std::vector<std::shared_ptr<const SPlan>> m_retiredPlans;
  void RetirePlan() {
    if (m_passDepth > 0 && m_plan) m_retiredPlans.push_back(m_plan);
    m_plan.reset();
  }
  const SPlan& Plan();
  // Plan() inlined, for the walk's own file (MasqueSaisieWalk.cpp) where each step asks.
  [[gnu::always_inline]] inline const SPlan& WalkPlan();
  [[gnu::noinline]] const SPlan& BuildPlan();

 public:
  // Builds the questionnaire's plan again (after the questionnaire changed).
  void PreparerSaisie() { RetirePlan(); }
  // Where a script's reference to a question leads, from the plan: its one
  // slot when it stands outside loops (else -1), and its enclosing loops.
  int PlannedSlot(int questionIndex);
  const std::vector<int>& PlannedLoops(int questionIndex);

 protected:

  bool m_walkStarted = false;
  bool m_replaying = false;
  bool m_readOnlyPass = false;  // a mode-0 pass: no answer, message or action written
  bool HasRoutings(int position, int mode, bool skipped) { return HasRoutings(Plan(), position, mode, skipped); }
  bool HasRoutings(const SPlan& plan, int position, int mode, bool skipped) const;
  // A routing pass (IntegrerFiltre's) over a plan the caller keeps alive (SPassHold).
  int RunPass(const SPlan& plan, int position, int mode);
  // A forward go-to spent on a target behind: later go-tos of the pass wait.
  static constexpr int kJumpSpent = -3;
  int m_comeBacks = 0;
  std::shared_ptr<CMasqueEntryError> m_walkError;
  // The answers the respondent gave (Stocker*), by slot, as given: a value
  // routing may write over a slot later, and going back gives the typed one.
  // Not kept in files: an interview read back takes its slots' answers.
  struct STyped {
    std::vector<std::int32_t> codes;
    std::string text;
    std::int16_t state = 0;
    bool known = false;
  };
  std::vector<STyped> m_typed;  // by slot; kept allocated from one interview to the next
  mutable std::vector<std::vector<std::int32_t>> m_orderBuffers;  // GetResponseOrder's lists, by slot, kept the same way
  void ForgetTyped() {
    for (STyped& t : m_typed) t.known = false;
  }
  bool m_typedKnown = false;
  // Kept answers shown beyond the walk (Reculer, a page asked, an interview
  // read in before its walk): each slot with its state before, and the
  // walk rank they are shown from; the walk hides them before it moves.
  static constexpr int kNothingShown = -3;
  // The version and language the walk started with, which a replay starts from again.
  std::int32_t m_startVersion = 0;
  std::uint32_t m_startLanguage = 0;
  bool m_startKnown = false;
  std::vector<std::pair<int, CReponse>> m_shown;
  int m_shownRank = kNothingShown;
  bool m_showLater = false;  // answers are kept beyond the walk: each step shows them again
  bool m_slotsTouched = false;  // slots written from outside (GetAdrReponse) since Creer
  [[gnu::noinline, gnu::cold]] void ShowLater();
  // Off the walk's hot path: they run only around back moves.
  [[gnu::noinline, gnu::cold]] void ShowKeptAnswer(int slot);
  [[gnu::noinline, gnu::cold]] void HideShown();
  [[gnu::noinline, gnu::cold]] void SettleShown();
  [[gnu::noinline, gnu::cold]] void AdoptAnswers();
  [[gnu::noinline, gnu::cold]] void RestoreKeptAnswer(int slot);
  [[gnu::noinline, gnu::cold]] void KeepShownValue(int slot);
  inline void PassSlotsBetween(const SPlan& plan, int fromRank, int toRank, bool jumped, CListe* visited);
  [[gnu::noinline, gnu::cold]] int LandPastSkipped(const SPlan& plan, int rank, bool jumped, CListe* visited);
  struct SCompiled {
    const CQuestionnaire* questionnaire;
    std::shared_ptr<const CPrecompiledScript> script;  // null: does not compile
    int code, start, length;
    std::uint64_t names;  // the questionnaire's names revision
  };
  std::map<std::string, SCompiled> m_compiled;
  // Each routing's condition script as this engine last took it from the
  // routing, so a walk step runs it without the routing's lock; kept while
  // the questionnaire, its names, the start question and the text stay.
  struct SKeptCondition {
    const CQuestionnaire* questionnaire = nullptr;
    std::uint64_t names = 0;
    std::int32_t start = 0;
    std::string text;
    std::shared_ptr<const CPrecompiledScript> script;
    // `??Q?? <comparison> {literal}` outside loops: Q's index, the comparison
    // and the literal's codes (in `script`); -1 for any other script.
    int direct = -1;
    int compare = 0;
    const std::vector<double>* literal = nullptr;
  };
  std::vector<SKeptCondition> m_keptConditions;
  SKeptCondition& KeptCondition(int routing, const CFiltre& f);
  CTokenRunValue m_answerScratch;  // the answer a condition compares, its room kept
  std::int32_t m_version = 0;
  bool m_incomplete = false;
  std::vector<SRoutingMessage> m_routingMessages;
  std::vector<SRoutingAction> m_routingActions;
  // What a routing pass at `from` set for a later slot, dropped when the walk
  // goes back to or before `from`.
  struct SIgnored {
    int first;                          // the slot
    std::vector<std::int32_t> second;   // the ignored codes
    int from = -1;
  };
  std::vector<SIgnored> m_ignored;
  struct SRoutingOrder {
    std::vector<std::int32_t> codes;  // response codes (23) or question ids (11)
    int from = -1;
    bool elements = false;  // type 11: the order of the sub-elements
  };
  std::map<int, SRoutingOrder> m_orders;  // set by routings 11 and 23, by slot
  std::string m_written;
  IMasqueDebugWindow* m_debugWindow = nullptr;  // not owned
  CRandomSequence m_random;

 protected:
  void BuildSlots();
  void AddSlots(int first, int last, int parent);
  bool CheckSlot(int slot, ErrorPtr& error, const CQuestion** question) const;
  // Every answer passes here: inlined into the Stocker* calls (all in MasqueSaisie.cpp).
  [[gnu::always_inline]] inline void Store(int slot, bool check);
  void ClearHeader();

  CQuestionnaire* m_questionnaire = nullptr;  // not owned
  std::vector<CReponse> m_reponses;
  // Question index -> its first slot that is not an iteration (-1: none);
  // built on first use, emptied whenever the slots are laid out again.
  mutable std::vector<int> m_firstSlots;
  std::int32_t m_seed = 0;
  std::int32_t m_agentId = 0;
  std::string m_agentName;
  std::int32_t m_interviewId = 0;
  std::int32_t m_callId = 0;
  std::uint8_t m_completed = 0;
  std::uint8_t m_modified = 0;
  std::uint8_t m_headerFlag = 0;
  CInterviewTime m_startTime;
  CInterviewTime m_endTime;
  std::string m_ipAddress;
  std::uint32_t m_language = 0;
  std::string m_directory;
  std::string m_lastError;
  std::int32_t m_nextSemiOpen = -11;
  std::vector<std::pair<int, std::int32_t>> m_addedSemiOpens;  // (question index, id) added here
  std::string m_webIdentity, m_webCapabilities, m_browser, m_password, m_guid;
  std::int32_t m_resolutionX = 0, m_resolutionY = 0, m_mode = 0;
  std::string m_brokerId1, m_brokerId2;
  bool m_execQuery = true;

 public:
  int m_currentPosition = 0;  // the current slot (written by the walk)
};
