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

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nuvcmn/Liste.h"
#include "nuvcmn/interview/Reponse.h"

class CTokenRunValue;
class CPrecompiledScript;

class CArchiveVersion;
class CEcran;
class CMarkup;
class CQuestion;
class CQuestionnaire;

// A date-time as the framework holds it: an OLE date and a status.
struct CInterviewTime {
  enum Status : std::int32_t { valid = 0, invalid = 1, null = 2 };
  double m_date = 0.0;
  std::int32_t m_status = null;
  bool operator==(const CInterviewTime&) const = default;
  static CInterviewTime Valid(double date) { return {date, valid}; }
};

class CMasqueSaisie {
 public:
  // An entry error: the text the caller shows and whether it blocks.
  class CMasqueEntryError {
   public:
    CMasqueEntryError(std::string text, bool blocking)
        : m_message(std::move(text)), m_blocking(blocking ? 1 : 0) {}
    std::string m_message;
    std::uint8_t m_blocking = 1;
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
    m_routingIndex.reset();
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

  // ---- Storing answers ----------------------------------------------------
  // `check`: validate against the question (codes, counts, bounds); the
  // slot then gets state 4, else 5. On false `error` holds the reason.
  bool StockerReponseModalite(int slot, bool check, const std::vector<std::int32_t>& codes,
                              ErrorPtr& error);
  bool StockerReponseNumerique(int slot, std::string_view text, bool check, ErrorPtr& error);
  bool StockerReponseOuverte(int slot, std::string_view text, bool check, ErrorPtr& error);
  // Dates: "YYYY-MM-DD[ HH:MM[:SS]]", or the language's day/month order
  // ("dd/mm/yyyy", 1033 "mm/dd/yyyy"); stored as "YYYY-MM-DD HH:MM:SS".
  bool StockerReponseDate(int slot, std::string_view text, bool check, ErrorPtr& error);
  // Selects the iterations of the loop at `loopSlot` by item codes.
  bool StockerBoucle(int loopSlot, const std::vector<std::int32_t>& itemCodes, ErrorPtr& error);
  // A semi-open text typed in this interview; returns its (negative) answer code.
  std::int32_t AddSemiOpen(int questionIndex, std::string_view text);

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

  // Same header and answers (the questionnaire pointer is not compared).
  bool EqualData(const CMasqueSaisie& other) const;

  // ---- The walk ------------------------------------------------------------
  // Applies the routings of the current slot, then moves to the next slot to
  // ask; false at the end of the questionnaire. `visited` gets the slots passed.
  bool Avancer(CListe* visited = nullptr);
  // Goes back to `position`, keeping the later answers for display.
  void Reculer(int position);
  // Goes back to `position`; later slots become as a fresh walk leaves them.
  void ReculerUpTo(int position);
  void ReculerUpToExactly(int position) { ReculerUpTo(position); }
  // Walks forward until `position` (or the end); true when it is reached.
  bool Reposition(int position);
  bool AvancerUpTo(int position, CListe* visited = nullptr);
  // Back to the previous answered slot before `position`; false when none.
  bool MoveBackForEntry(int position);
  bool IsWalkStarted() const { return m_walkStarted; }

  // ---- The screen walk ------------------------------------------------------
  // The index of the screen that shows the question of `position`: one of the
  // current screen group, else of any group; -1 when no screen shows it.
  int GetScreenForPosition(int position) const;
  // Avancer, then a copy (owned by the caller) of the screen of the new
  // position, null when no screen shows it; false at the end.
  bool AvancerEcran(std::unique_ptr<CEcran>& screen, CListe* visited = nullptr);
  std::int32_t m_screenGroup = 0;  // the current screen group (written by callers)

  // ---- Routings -----------------------------------------------------------
  // Applies the routings whose start question is the one of `position`
  // (-1: those before the first question). Returns the slot a jump leads to,
  // kEndOfInterview for a jump to the end, or -1 when nothing moves.
  static constexpr int kEndOfInterview = -2;
  int IntegrerFiltre(int position, bool, int mode, bool);
  // The condition of routing `routing` seen from `position`.
  bool EstConditionVraie(int routing, int position);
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
  void SetVersion(std::int32_t version) { m_version = version; }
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
  std::vector<std::int32_t> GetResponseOrder(int slot) const;
  // The codes a change-order routing (types 11, 23) set for `slot`; empty when none.
  std::vector<std::int32_t> GetRoutingOrder(int slot) const;

  // ---- Debug messages --------------------------------------------------------
  // A page script at `position` stops for the debugger (1110).
  void PostInLineScriptDebug(const std::string& script, int position, int pageState);
  // An SQL action, import or query failed (1122 during an import, else 1123).
  void ReportOdbcError(bool duringImport, const std::string& query, const std::string& error);
  // A caption with the answers it refers to filled in: ??Q?? (answer), $$Q$$
  // (value), %%Q%% (entry code), loop items as ??Q|Loop=2??, seen from
  // `position`. An unknown shortcut is reported (1119) and gives "".
  std::string TraduireLibelle(const std::string& caption, int position);

  void SetDebugWindow(IMasqueDebugWindow* window) { m_debugWindow = window; }
  IMasqueDebugWindow* GetDebugWindow() const { return m_debugWindow; }
  CRandomSequence& GetRandom() { return m_random; }
  void AppendWritten(const std::string& text) { m_written += text; }

 protected:
  int NextAskable(int from) const;
  bool RunRoutingScript(int routing, const std::string& text, int position, bool readWrite, CTokenRunValue& result);
  void ApplyRouting(int routing, int position, int& jump);
  void ResetAfter(int position, bool clearAnswers);
  // The routings starting at a question, in their order number; rebuilt when
  // the questionnaire or its number of routings changes.
  const std::vector<int>& RoutingsFrom(std::int32_t startCode);
  struct SRoutingIndex {
    const CQuestionnaire* questionnaire = nullptr;
    int count = 0;
    std::map<std::int32_t, std::vector<int>> byStart;
  };
  std::shared_ptr<const SRoutingIndex> m_routingIndex;

  bool m_walkStarted = false;
  bool m_replaying = false;
  struct SCompiled {
    const CQuestionnaire* questionnaire;
    std::shared_ptr<const CPrecompiledScript> script;  // null: does not compile
    int code, start, length;
  };
  std::map<std::string, SCompiled> m_compiled;
  std::int32_t m_version = 0;
  bool m_incomplete = false;
  std::vector<SRoutingMessage> m_routingMessages;
  std::vector<SRoutingAction> m_routingActions;
  std::vector<std::pair<int, std::vector<std::int32_t>>> m_ignored;
  std::map<int, std::vector<std::int32_t>> m_orders;  // set by routings 11 and 23, by slot
  std::string m_written;
  IMasqueDebugWindow* m_debugWindow = nullptr;  // not owned
  CRandomSequence m_random;

 protected:
  void BuildSlots();
  void AddSlots(int first, int last, int parent);
  bool CheckSlot(int slot, ErrorPtr& error, const CQuestion** question) const;
  void Store(int slot, bool check);
  void ClearHeader();

  CQuestionnaire* m_questionnaire = nullptr;  // not owned
  std::vector<CReponse> m_reponses;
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

 public:
  int m_currentPosition = 0;  // the current slot (written by the walk)
};
