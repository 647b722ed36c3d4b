// CQuota: the quota cells of a survey over the answers of its quota
// questions, with their targets and counts. A quota question
// (CQuotaQuestion) holds responses (CQuotaResponse, a named group
// CQuotaResponseGroup, or a numeric range CQuotaResponseNumeric); each
// response is a cell and may hold a further question set, so nested cells
// (sex within region ...) are paths of responses. Questions and responses get
// node ids when added; the id of a response is what later additions name as
// their parent.
//
// The interview engine reads it to find an interview's cells
// (GetCategoryForInterview) and to screen out an interview that falls in a
// full cell; a completed interview is counted with AddCompleteInterview.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CMasqueSaisie;
class CQuotaQuestion;

// A minimum or maximum target: kind 0 none, 1 a count, 2 a percentage.
struct CQuotaTarget {
  enum Kind : std::int16_t { kNone = 0, kCount = 1, kPercentage = 2 };
  std::int32_t m_count = 0;
  double m_percentage = 0;
  std::int16_t m_kind = kNone;
};

struct CQuotaCounts {
  std::int32_t m_completed = 0;
  std::int32_t m_incompleted = 0;
  std::int32_t m_appointment = 0;
  std::int32_t m_appointmentInQuota = 0;
  std::int32_t m_availableForTelephony = 0;
  std::int32_t m_availableForWeb = 0;
  std::int32_t m_available = 0;
};

// One agent's share of a cell.
struct CQuotaAllocation {
  std::int32_t m_minimumCount = -1;
  double m_minimumPercentage = -1.0;
  bool m_minimumIsPercentage = false;
  std::int32_t m_maximumCount = -1;
  double m_maximumPercentage = -1.0;
  bool m_maximumIsPercentage = false;
  std::int32_t m_completed = 0;
  std::int32_t m_incompleted = 0;
};

// What quotas and cells share: targets, counts and agent allocations.
class CQuotaCell {
 public:
  CQuotaTarget m_minimum;
  CQuotaTarget m_maximum{2147483647, 2147483647.0, CQuotaTarget::kNone};
  CQuotaCounts m_counts;
  std::map<std::int32_t, CQuotaAllocation> m_faceAllocations;  // by agent id
  std::map<std::int32_t, CQuotaAllocation> m_webAllocations;
  void SetAllocationForFaceAgent(std::int32_t agent, const CQuotaAllocation& a, bool, bool) {
    m_faceAllocations[agent] = a;
  }
  void SetAllocationForWebAgent(std::int32_t agent, const CQuotaAllocation& a, bool, bool) {
    m_webAllocations[agent] = a;
  }
};

// The questions under the root or under one response.
class CQuotaQuestionSet {
 public:
  CQuotaQuestionSet();
  CQuotaQuestionSet(const CQuotaQuestionSet& other);
  CQuotaQuestionSet& operator=(const CQuotaQuestionSet& other);
  ~CQuotaQuestionSet();
  int GetQuestionCount() const { return static_cast<int>(m_questions.size()); }
  CQuotaQuestion* GetQuestion(int i) const { return m_questions.at(static_cast<std::size_t>(i)).get(); }
  std::vector<std::unique_ptr<CQuotaQuestion>> m_questions;
};

class CQuotaResponse : public CQuotaCell {
 public:
  static constexpr std::int32_t kGroupId = -2147483647 - 1;  // marks a named group
  CQuotaResponse() = default;
  CQuotaResponse(const CQuotaResponse&) = default;
  CQuotaResponse& operator=(const CQuotaResponse&) = default;
  virtual ~CQuotaResponse() = default;
  virtual std::unique_ptr<CQuotaResponse> Clone() const { return std::make_unique<CQuotaResponse>(*this); }
  virtual bool IsGroup() const { return false; }
  // Whether an answer (closed codes, or the numeric text) falls into the cell.
  virtual bool Matches(const std::vector<std::int32_t>& codes, std::string_view text) const;

  std::int32_t GetResponseId() const { return m_responseId; }
  void SetResponseId(std::int32_t id) { m_responseId = id; }
  const std::string& GetResponseShortCaption() const { return m_shortCaption; }
  void SetResponseShortCaption(std::string_view caption) { m_shortCaption = caption; }
  std::int32_t GetToken() const { return m_token; }
  void SetToken(std::int32_t token) { m_token = token; }
  int GetId() const { return m_id; }
  CQuotaQuestionSet& GetSubQuestions() { return m_subQuestions; }
  const CQuotaQuestionSet& GetSubQuestions() const { return m_subQuestions; }

  std::int16_t m_priority = 0;
  bool m_allowOverQuota = false;
  double m_achievedPercentage = 0;  // share of the quota's completes, by UpdateCountsAndPercentages

 protected:
  friend class CQuota;
  std::int32_t m_responseId = 0;
  std::string m_shortCaption;
  std::int32_t m_token = 0;
  int m_id = 0;  // node id, given by CQuota::AddResponse
  CQuotaQuestionSet m_subQuestions;
};

// A named set of responses of one question counted as one cell.
class CQuotaResponseGroup : public CQuotaResponse {
 public:
  CQuotaResponseGroup() { m_responseId = kGroupId; }
  CQuotaResponseGroup(const CQuotaResponseGroup& other);
  CQuotaResponseGroup& operator=(const CQuotaResponseGroup& other);
  std::unique_ptr<CQuotaResponse> Clone() const override { return std::make_unique<CQuotaResponseGroup>(*this); }
  bool IsGroup() const override { return true; }
  bool Matches(const std::vector<std::int32_t>& codes, std::string_view text) const override;
  const std::string& GetName() const { return m_shortCaption; }
  void SetName(std::string_view name) { m_shortCaption = name; }
  std::vector<std::unique_ptr<CQuotaResponse>> m_members;
};

// A range of a numeric question; a bound of -999999.99 is open.
class CQuotaResponseNumeric : public CQuotaResponse {
 public:
  std::unique_ptr<CQuotaResponse> Clone() const override { return std::make_unique<CQuotaResponseNumeric>(*this); }
  bool Matches(const std::vector<std::int32_t>& codes, std::string_view text) const override;
  void SetBounds(double minimum, double maximum) {
    m_low = minimum;
    m_high = maximum;
  }
  double m_low = -999999.99;
  double m_high = -999999.99;
};

class CQuotaQuestion {
 public:
  CQuotaQuestion() = default;
  CQuotaQuestion(const CQuotaQuestion& other);
  CQuotaQuestion& operator=(const CQuotaQuestion& other);
  std::int32_t GetQuestionId() const { return m_questionId; }
  void SetQuestionId(std::int32_t id) { m_questionId = id; }
  const std::string& GetQuestionShortcut() const { return m_shortcut; }
  void SetQuestionShortcut(std::string_view s) { m_shortcut = s; }
  const std::string& GetQuestionImport() const { return m_import; }
  void SetQuestionImport(std::string_view s) { m_import = s; }
  int GetId() const { return m_id; }
  int GetResponseCount() const { return static_cast<int>(m_responses.size()); }
  CQuotaResponse* GetResponse(int i) const { return m_responses.at(static_cast<std::size_t>(i)).get(); }

  std::int32_t m_questionType = 0;
  std::int16_t m_importType = 0;
  std::int16_t m_closedImportType = 0;

 private:
  friend class CQuota;
  std::int32_t m_questionId = 0;
  std::string m_shortcut;
  std::string m_import;
  int m_id = 0;
  std::vector<std::unique_ptr<CQuotaResponse>> m_responses;
};

// The cells an interview falls into: node ids of responses, each parent
// before the cells nested in it.
struct CQuotaCategory {
  std::vector<int> m_cells;
  bool m_complete = false;  // every quota question on the interview's paths is answered
  bool IsEmpty() const { return m_cells.empty(); }
};

class CQuota : public CQuotaCell {
 public:
  CQuota() = default;
  CQuota(const CQuota& other);
  CQuota& operator=(const CQuota& other);
  ~CQuota();

  // A quota steers interviews only once loaded (the flag a loader sets).
  bool IsActive() const { return m_active; }
  void SetActive(bool active) { m_active = active; }

  // Adds a question under a response node (0: the root); returns its node
  // id, 0 when the parent is unknown or a group.
  int AddQuestion(int parentId, std::unique_ptr<CQuotaQuestion> question);
  // Adds a copy of `response` under a question node, or into a group
  // response; returns the new response's node id, 0 when the parent is unknown.
  int AddResponse(int parentNode, const CQuotaResponse& response);
  CQuotaResponse* GetResponse(int id) const;
  CQuotaQuestion* GetQuestionNode(int id) const;
  CQuotaQuestionSet& GetQuestions() { return m_questions; }
  const CQuotaQuestionSet& GetQuestions() const { return m_questions; }
  // The question set a parent id names (0: the root's); null when none.
  CQuotaQuestionSet* GetQuestionSet(int parentId);
  // Whether a questionnaire question (by id) is a quota question.
  bool IsQuotaQuestion(std::int32_t questionId) const;

  // Achieved percentages and, for percentage targets, nothing else to store:
  // targets in percent are read against Base() when needed.
  void UpdateCountsAndPercentages();
  // The number that percentage targets are shares of: the quota's maximum
  // count, else its minimum count; 0 when neither is set.
  std::int32_t Base() const;

  // The cells of the interview's answers. With `partial` the answers given
  // so far are enough; without it every quota question on the paths must be
  // answered. True when at least one cell was found (and, without
  // `partial`, the category is complete).
  bool GetCategoryForInterview(const CMasqueSaisie& engine, CQuotaCategory& category, bool partial) const;
  void AddCompleteInterview(const CQuotaCategory& category);
  void AddIncompleteInterview(const CQuotaCategory& category);

  // A cell is full when its maximum is reached and it may not go over.
  bool IsFull(int cellId) const;
  // Completes still allowed in the cell (2147483647 without a maximum).
  std::int32_t Available(int cellId) const;
  // The whole quota reached its maximum count.
  bool IsReached() const;
  // Completes still to do for the whole quota (0 when no target).
  std::int32_t ToDo() const;
  // The first full cell of the category (its token, or its node id when it
  // has none); -1 when none is full.
  std::int32_t FullCellOf(const CQuotaCategory& category) const;
  // A cell named by a script: "" the interview's innermost cell; "S" the
  // interview's cell of quota question S; "S=x" the response of S whose id
  // or caption is x. 0 when none.
  int FindCell(std::string_view name, const CQuotaCategory& category) const;

 private:
  void Index(CQuotaQuestion& question);
  void Index(CQuotaResponse& response);
  void Reindex();
  void Collect(const CMasqueSaisie& engine, const CQuotaQuestionSet& set, CQuotaCategory& category,
               bool& complete) const;

  bool m_active = false;
  CQuotaQuestionSet m_questions;
  int m_nextId = 1;
  std::map<int, CQuotaResponse*> m_responses;  // node id -> response (not owned)
  std::map<int, CQuotaQuestion*> m_questionNodes;
};
