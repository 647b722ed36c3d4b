// CQuestion: one element of the questionnaire tree: a chapter, a question or
// a loop, with captions per language, its type and answer rules, and its
// responses (CModalite) and semi-open answers (CSemiOpen), which it owns.
// Derived classes (analysis, SPSS questions) override Clone, VisitFields and
// Equals, and declare their own run-time class, so that copies, files and
// comparisons keep their type.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nuvcmn/FieldVisitor.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Objet.h"
#include "nuvcmn/Types.h"

class CQuestionnaire;

// The plain data of a question (compared and copied member-wise). Callers
// read and write these directly. The identifier and the shortcut are not
// here: they key the questionnaire's lookups and change through setters.
struct CQuestionData {
  std::int16_t m_typeElement = nuv::kElementQuestion;  // 0 chapter, 1 question, 2 loop
  std::int16_t m_typeQuestion = nuv::kTypeUnknown;     // question or loop type (see Types.h)
  std::int16_t m_level = 1;                            // depth, 1 = root
  bool m_levelSet = false;                             // raised whenever a level is written
  CCaptionMap m_longCaptions;
  CCaptionMap m_shortCaptions;
  bool m_visible = true;              // visible at data entry
  bool m_visibleAnalysis = true;      // visible in analysis
  bool m_anonymise = false;
  bool m_allowDK = false;             // allow no answer (don't know)
  bool m_multiple = false;
  bool m_ranked = false;
  bool m_scaled = false;
  bool m_semiOpen = false;
  bool m_semiOpenMandatory = false;
  std::int16_t m_minResponses = 0;
  std::int16_t m_maxResponses = 1;    // loops: the number of iterations
  double m_minimum = nuv::kNotSet;    // number, or OLE date for date questions
  double m_maximum = nuv::kNotSet;    // loops: probability base
  std::int16_t m_length = 0;          // decimals (numeric) or size (open)
  std::string m_nrEntry;              // no-answer entry code text
  std::int16_t m_dateKind = 0;        // 0 date and time, 1 date, 2 time
  std::int16_t m_numericKind = 0;     // 4 = geographic question
  std::string m_stringProperty;       // geographic: comma-separated data-question shortcuts
  std::int16_t m_linkType = 0;        // 0 none
  std::int32_t m_linkSource = 0;      // source question id
  bool m_levelLink = false;
  std::int16_t m_rotationType = 0;    // 0 none, 1-4
  std::int32_t m_rotationSeed = 0;
  std::int16_t m_baseType = 0;        // question base type
  std::int16_t m_importType = 0;      // 0 none, 1-7
  std::string m_importString;         // SetChaineImportation
  std::string m_importBase;           // SetBaseImportation
  std::int16_t m_importMatching = 0;  // 0 caption, 1 order, 2 entry code
  std::uint8_t m_hideWhenImported = 0;
  std::string m_fastFinderBase;
  std::string m_fastFinderQuery;
  bool m_fastFinderMustExist = false;
  bool m_upperCase = false;           // open questions
  bool m_useAsTable = false;
  bool m_saveAnswer = false;
  bool m_recording = false;           // open questions: add a recording element
  bool m_display = false;             // chapter: own screen; loop: stops entry / asked as a question
  std::string m_ivrNumber;
  std::string m_userData;
  CDWordArray m_versions;             // empty = all versions
  bool m_probability = false;
  bool m_developLevels = false;
  bool m_pause = false;
  bool m_imported = false;
  bool m_loopLevelFlag = false;       // loop "level flag"
  bool m_scale = false;
  bool m_tableLoop = false;
  bool m_linkedLoop = false;
  std::int32_t m_linkedLoopCode = 0;
  bool m_secondInclusion = false;
  std::string m_levelSeparator;       // one character splitting hierarchical captions ("" none)
  std::int32_t m_questionClass = 0;   // id of its CQuestionClass, 0 none
  // Storage placement in the questionnaire file's response tables.
  std::int16_t m_responseTable = 0;   // 1-based, 0 none
  std::int16_t m_responseField = 0;   // the field after the response-table number
  std::int16_t m_levelTable = 0;      // a loop's level-table number
  std::string m_additionalTables;
  std::vector<std::int32_t> m_tablePerResponse;
  bool m_tablePerPosition = false;
  // Store flags.
  bool m_storageFlag = true;          // the question is kept in the data
  std::uint8_t m_storeColumnWise = 0; // store / column-wise data flag of a loop question
  std::uint8_t m_created = 0;         // new-question flag, 1 on every created question
  std::int32_t m_countField = 0;
  std::int32_t m_creationValue = 0;   // the further per-question value set to 1 at creation
  bool m_numbersAsResponses = false;
  bool m_numericFlag = false;
  bool m_openFlag = false;
  bool m_modified = false;            // modified / to be written
  std::int32_t m_closedMarker1 = 0;   // the two closed-question markers
  std::int32_t m_closedMarker2 = 0;
  std::int16_t m_parentFlag = 0;
  std::int32_t m_parentQuestionId = 0;
  bool m_suppressGenericOther = false;
  std::int32_t m_otherResponseFlag = 0;
  std::int32_t m_loopProperty = 0;    // the loop property the check resets to 0
  std::int32_t m_internalValue1 = 0;  // the two internal values an update carries over
  std::int32_t m_internalValue2 = 0;

  bool operator==(const CQuestionData&) const = default;
};

class CQuestion : public CObjet, public CQuestionData {
  NUV_DECLARE_SERIAL(CQuestion)
 public:
  CQuestion() = default;
  CQuestion(std::int16_t typeElement, std::int16_t typeQuestion, std::string_view shortcut);
  // Deep copies: the copy carries copies of the responses and semi-open
  // answers (re-attached to the copy) and the same owner questionnaire.
  CQuestion(const CQuestion& other);
  CQuestion& operator=(const CQuestion& other);
  ~CQuestion() override;
  virtual std::unique_ptr<CQuestion> Clone() const { return std::make_unique<CQuestion>(*this); }

  // Identity and tree.
  std::int32_t GetCodeQuestion() const { return m_codeQuestion; }
  void SetCodeQuestion(std::int32_t code);
  const std::string& GetShortcut() const { return m_shortcut; }
  void SetShortcut(std::string_view shortcut);
  std::int16_t GetTypeElement() const { return m_typeElement; }
  void SetTypeElement(std::int16_t v) { m_typeElement = v; }
  std::int16_t GetTypeQuestion() const { return m_typeQuestion; }
  void SetTypeQuestion(std::int16_t v) { m_typeQuestion = v; }
  std::int16_t GetLevel() const { return m_level; }
  void SetLevel(std::int16_t level) { m_level = level; m_levelSet = true; }
  CQuestionnaire* GetQuestionnaire() const { return m_questionnaire; }
  void SetQuestionnaire(CQuestionnaire* q) { m_questionnaire = q; }

  // Kind tests.
  bool EstChapitre() const { return m_typeElement == nuv::kElementChapter; }
  bool EstQuestion() const { return m_typeElement == nuv::kElementQuestion; }
  bool EstBoucle() const { return m_typeElement == nuv::kElementLoop; }
  bool EstFermee() const;          // question of type 1, 6 or 7
  bool EstAModalite() const;       // closed question, or loop other than a counter loop
  bool EstNumerique() const;       // question of type 5 or 6
  bool EstNumeriqueLibre() const;  // question of type 5 without responses
  bool EstOuverte() const;         // question of type 4
  bool EstDate() const;            // question of type 3 or 7
  bool EstMultiple() const;        // closed with the multiple flag
  bool EstSemiOuverte() const { return m_semiOpen; }
  bool EstCommeUneMultiple() const;  // multiple, or closed accepting more than one response

  // Captions. Without a language: the owning questionnaire's current language
  // (language 0 when detached). Get*Caption(language) falls back to language
  // 0, then the questionnaire's default language, then the first caption;
  // GetLocalised* gives "" when absent. References stay valid until the
  // caption map changes.
  const std::string& GetLongCaption() const;
  const std::string& GetLongCaption(std::uint32_t language) const;
  const std::string& GetShortCaption() const;
  const std::string& GetShortCaption(std::uint32_t language) const;
  void SetLongCaption(std::string_view text);
  void SetLongCaption(std::uint32_t language, std::string_view text);
  void SetShortCaption(std::string_view text);
  void SetShortCaption(std::uint32_t language, std::string_view text);
  const std::string& GetLocalisedLongCaption(std::uint32_t language) const;
  const std::string& GetLocalisedShortCaption(std::uint32_t language) const;
  void SetLocalisedLongCaption(std::uint32_t language, std::string_view text);
  void SetLocalisedShortCaption(std::uint32_t language, std::string_view text);
  // Parallel arrays over every language that has a long or short caption.
  void GetAllLocalisedTexts(CDWordArray& languages, std::vector<std::string>& longCaptions,
                            std::vector<std::string>& shortCaptions) const;
  // The caption shown at run time: the long caption, else the short one,
  // else the shortcut.
  std::string GetRunTimeCaption(std::uint32_t language) const;
  std::uint32_t GetWorkingLanguage() const;

  // Plain setters the callers name.
  const CDWordArray& GetVersions() const { return m_versions; }
  void SetVersions(const CDWordArray& v) { m_versions = v; }
  void SetNREntry(std::string_view v) { m_nrEntry = v; }
  const std::string& GetNREntry() const { return m_nrEntry; }
  void SetChaineImportation(std::string_view v) { m_importString = v; }
  const std::string& GetChaineImportation() const { return m_importString; }
  void SetBaseImportation(std::string_view v) { m_importBase = v; }
  const std::string& GetBaseImportation() const { return m_importBase; }
  void SetFastFinderBase(std::string_view v) { m_fastFinderBase = v; }
  void SetFastFinderQuery(std::string_view v) { m_fastFinderQuery = v; }
  void SetIVRNumber(std::string_view v) { m_ivrNumber = v; }
  void SetUserData(std::string_view v) { m_userData = v; }
  const std::string& GetUserData() const { return m_userData; }
  void SetAdditionalTables(std::string_view v) { m_additionalTables = v; }
  void GetTablePerResponse(std::vector<std::int32_t>& tables, bool& tablePerPosition) const;
  void SetTablePerResponse(const std::vector<std::int32_t>& tables, bool tablePerPosition);
  std::int16_t GetNbMaxReponse() const { return m_maxResponses; }

  // Responses.
  int GetNbreModalite() const { return static_cast<int>(m_modalites.size()); }
  const CModalite& GetModalite(int i) const { return nuv::ItemAt(m_modalites, i, "CQuestion::GetModalite"); }
  CModalite* GetAdrModalite(int i);
  const ObArray<CModalite>& GetModalites() const { return m_modalites; }
  ObArray<CModalite>& GetAdrModalities() { return m_modalites; }
  // The live responses (with `includeLinked`, followed by those of the linked
  // source question, recursively).
  void GetAdrModalities(std::vector<CModalite*>& out, bool includeLinked = true);
  // Counts responses through links (a linked question counts its source's).
  int GetNbreModaliteIncludingLinkedQuestions() const;
  // Copies of the responses (with `includeLinked`, those of the linked source
  // question after its own); the caller owns them.
  void DonnerModalites(ObArray<CModalite>& out, bool includeLinked = false) const;
  // The same into an array of raw pointers (freed with CObjet::DeleteArray).
  void DonnerModalites(std::vector<CModalite*>& out, bool includeLinked = false) const;
  void DonnerCodeModalites(std::vector<std::int32_t>& codes, bool includeLinked = false) const;
  void GetAllModalityCodes(std::vector<std::int32_t>& codes, bool includeLinked = true) const;
  bool FindModaliteById(std::int32_t code, int& index) const;
  bool FindModaliteById(std::int32_t code, CModalite*& response);
  bool FindModaliteById(std::int32_t code, const CModalite*& response) const;
  // Take ownership; return the index. The response is attached to this question.
  int AddModalite(std::unique_ptr<CModalite> response);
  int AddModalite(CModalite* response) { return AddModalite(std::unique_ptr<CModalite>(response)); }
  void InsertModalite(int position, std::unique_ptr<CModalite> response);
  void InsertModalite(int position, CModalite* response) { InsertModalite(position, std::unique_ptr<CModalite>(response)); }
  // The removed response, now the caller's (nullptr for a bad index).
  std::unique_ptr<CModalite> RemoveModalite(int position);
  void DetruireModalites() { m_modalites.clear(); }
  // Sorts by short caption in `language` (case-insensitive for ASCII, stable).
  void SortModalites(std::uint32_t language);
  // Replaces each code by the 1-based position of its response; codes <= 0
  // stay as they are, unknown positive codes become 0.
  void TransformCodeIntoOrder(std::vector<std::int32_t>& codes) const;
  // One entry-code text per response, in response order: its entry code, or
  // its code when the entry code is empty. Returns true when every text is a
  // whole number ("numeric").
  bool GetStandardEntryCodes(std::vector<std::string>& out, std::string_view noReplyText = {},
                             std::string_view otherText = {}, bool includeLinked = false) const;
  // The standard entry codes, then the other-specify code (`otherCode`, when
  // the question is semi-open) and the no-reply code (`noReply`, when it
  // allows no answer); `width` is widened to the longest text. Returns true
  // when every text is a whole number (`wholeNumbers` compares "01" and "1" as equal numbers).
  bool GetExportEntryCodes(std::vector<std::string>& out, int& width, std::string_view noReply,
                           std::string_view otherCode, bool wholeNumbers) const;

  // Dates (OLE dates: days since 30 Dec 1899, fraction = time of day).
  // mode 0: date + time, 1: date only, 2: time only.
  static double CombineDateTime(std::int16_t mode, double date, double time);
  // The value as text for `language` (1033: m/d/yyyy, else dd/mm/yyyy), by the
  // question's date kind; "" for kNotSet.
  std::string FormatDateTime(double value, std::uint32_t language) const;

  // Semi-open answers.
  int GetSemiOpenCount() const { return static_cast<int>(m_semiOpens.size()); }
  const CSemiOpen& GetSemiOpen(int i) const { return nuv::ItemAt(m_semiOpens, i, "CQuestion::GetSemiOpen"); }
  CSemiOpen* GetAdrSemiOpen(int i);
  const ObArray<CSemiOpen>& GetSemiOpens() const { return m_semiOpens; }
  void SetSemiOpens(const ObArray<CSemiOpen>& semiOpens);  // copies them
  int AddSemiOpen(std::unique_ptr<CSemiOpen> semiOpen);
  int AddSemiOpen(CSemiOpen* semiOpen) { return AddSemiOpen(std::unique_ptr<CSemiOpen>(semiOpen)); }
  std::unique_ptr<CSemiOpen> RemoveSemiOpen(int position);
  void DeleteSemiOpens() { m_semiOpens.clear(); }

  // Every plain field visited by name (see CFieldVisitor); derived classes
  // call the base first and add theirs.
  virtual void VisitFields(CFieldVisitor& v);
  void Serialize(CArchiveVersion& ar) override;

  // Equal data, responses and semi-open answers (owner pointers not compared).
  bool operator==(const CQuestion& other) const { return Equals(other); }
  virtual bool Equals(const CQuestion& other) const;

 protected:
  void AttachChildren();
  void NotifyKeyChanged(std::string_view oldShortcut, std::int32_t oldId);

  std::int32_t m_codeQuestion = 0;   // 0 or less = not yet stored
  std::string m_shortcut;
  CQuestionnaire* m_questionnaire = nullptr;  // not owned
  ObArray<CModalite> m_modalites;
  ObArray<CSemiOpen> m_semiOpens;
};
