// CQuestionnaire: one questionnaire, held as indexed owning lists (questions
// in tree order, languages, versions, revisions, question classes), with its
// counters, custom error messages, last error code and text, and its files
// (questionnaire XML, .qex exchange file, archive).
//
// Value semantics: copy construction and assignment copy deeply; every
// object handed out by a Get/GetAdr operation stays owned by the questionnaire.
// The tree is given by the questions' levels (1 = root): the descendants of
// question i are i+1 .. i+n, n = DonnerNbreSousQuestion(i).
//
// Threads: const calls may run on several threads at once (the lookups are
// rebuilt under a lock after an insertion or removal, renames update them in
// place); a change needs the questionnaire to itself.
//
// Extension: the later parts of the model (routings, screens, screen groups,
// resources, web settings) add their lists here, a row to the parts table in
// QuestionnaireParts.cpp (XML element + archive block), and their copy and
// comparison lines in CopyFrom / Equals.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "nuvcmn/Language.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Objet.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/ResponseTableList.h"
#include "nuvcmn/QuestionClass.h"
#include "nuvcmn/Revision.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/Version.h"

// Held by pointer or used by reference only: their headers stay out, so a
// change to them rebuilds only the files that include them.
class CArchiveVersion;
class CEcran;
class CFiltre;
class CGenerationSettings;
class CInternetOptions;
class CMarkup;
class CMediaResource;
class CScreenGroup;

// Last error codes of the read and save operations. 0 is success; 1-8 are
// failures; 9 and above are warnings after which the questionnaire is usable.
enum class QuestionnaireError : std::int16_t {
  None = 0,
  CannotOpen = 1,        // the file cannot be opened or read
  NotQuestionnaire = 2,  // the file is not a questionnaire of a known format
  BadXML = 3,            // the XML is not well-formed
  TooNew = 4,            // written by a newer file version than this library reads
  CannotWrite = 5,       // the file cannot be written
  BadArchive = 6,        // the archive stream is damaged or truncated
  StoreUnavailable = 7,  // the survey-data store (.qes) is not available
  BadExchange = 8,       // the .qex holds nothing readable
  Damaged = 9,           // damaged file, partly read
  Warnings = 10,         // read, with values skipped or replaced (see the text)
  ResourceMissing = 11,  // saved, but a resource file could not be added
  NoIdLeft = 12,         // an id past the highest one (INT32_MAX) was asked for; nothing added
};

// The set of used shortcuts of the set forms of MakeShortcutUnique.
using CShortcutSet = std::set<std::string>;

class CQuestionnaire : public CObjet {
  NUV_DECLARE_SERIAL(CQuestionnaire)
 public:
  // The newest file version this library writes (major*100 + minor).
  static constexpr std::int32_t kNewestMajor = 5;
  static constexpr std::int32_t kNewestMinor = 10;
  static constexpr std::int32_t kNewestFileVersion = kNewestMajor * 100 + kNewestMinor;

  CQuestionnaire();
  CQuestionnaire(const CQuestionnaire& other);
  CQuestionnaire& operator=(const CQuestionnaire& other);
  CQuestionnaire(CQuestionnaire&& other) noexcept;
  CQuestionnaire& operator=(CQuestionnaire&& other) noexcept;
  ~CQuestionnaire() override;
  // A copy of everything but the questions, which the caller adds in an
  // order of its own: the questions are not cloned only to be dropped.
  static std::unique_ptr<CQuestionnaire> CopyWithoutQuestions(const CQuestionnaire& other);

  // Empties the questionnaire (a new default questionnaire).
  void Clear();

  // ---- State ------------------------------------------------------------
  const std::string& GetName() const { return m_name; }
  void SetName(std::string_view name) { m_name = name; }
  // "nuv%X" of the given time (seconds since 1970) for new questionnaires.
  static std::string MakeNewName(std::int64_t seconds);

  std::int32_t m_fileVersionMajor = kNewestMajor;
  std::int32_t m_fileVersionMinor = kNewestMinor;
  std::int32_t GetFileVersion() const { return m_fileVersionMajor * 100 + m_fileVersionMinor; }
  static void GetNewestFileVersion(std::int32_t& major, std::int32_t& minor) {
    major = kNewestMajor;
    minor = kNewestMinor;
  }
  void SetNewestFileVersion() { m_fileVersionMajor = kNewestMajor; m_fileVersionMinor = kNewestMinor; }

  // Highest question id and highest response id given so far.
  std::int32_t m_lastQuestionId = 0;
  std::int32_t m_lastResponseId = 0;
  // The next ids (the counters advance). 0, with code 12, once a counter
  // stands at INT32_MAX: the counter stays and no id is given twice.
  std::int32_t NewQuestionId();
  std::int32_t NewResponseId();
  // Raises the counters to the highest ids present (every read does, so new
  // ids never meet a file's). The text names the ids that more than one
  // question, or more than one response, has ("" when none).
  std::string RaiseIdCounters();

  std::uint32_t m_currentLanguage = 0;    // the language being edited
  std::uint32_t m_defaultLanguage = 0;    // the first added or flagged language
  std::uint32_t m_referenceLanguage = 0;  // FillMissingCaptions' source language
  std::uint32_t GetCurrentLanguage() const { return m_currentLanguage; }
  void SetCurrentLanguage(std::uint32_t id) { m_currentLanguage = id; }
  std::uint32_t GetDefaultLanguage() const { return m_defaultLanguage; }

  const std::string& GetTemporaryPath() const { return m_temporaryPath; }
  void SetTemporaryPath(std::string_view folder) { m_temporaryPath = folder; }

  // Last error of the read and save operations.
  std::int16_t GetLastErrorCode() const { return m_lastErrorCode; }
  const std::string& GetLastError() const { return m_lastError; }
  void SetLastError(QuestionnaireError code, std::string_view detail = {});
  void ClearLastError() { m_lastErrorCode = 0; m_lastError.clear(); }
  // A failure whose text says it all (the store's message for a case of the
  // file: held, read-only, damaged ...), kept without the code's sentence.
  void SetLastErrorAsWorded(QuestionnaireError code, std::string text) {
    m_lastErrorCode = static_cast<std::int16_t>(code);
    m_lastError = std::move(text);
  }
  // The library's text of an error code, in the message language.
  static std::string GetErrorText(QuestionnaireError code);
  // The language of the library's messages: 1036 French (the default), other English.
  static void SetMessageLanguage(std::uint32_t language);
  // Whether messages are given in French (else English).
  static bool MessagesInFrench();
  // Picks the text of the message language.
  static const char* InMessageLanguage(const char* french, const char* english) {
    return MessagesInFrench() ? french : english;
  }
  // Adds `detail` to the warnings (code 10) of the last read.
  void AddReadWarning(std::string_view detail);

  // ---- Questions: access and lookup ---------------------------------------
  int GetNbreQuestion() const { return static_cast<int>(m_questions.size()); }
  const CQuestion& GetQuestion(int index) const { return nuv::ItemAt(m_questions, index, "GetQuestion"); }
  CQuestion* GetAdrQuestion(int index);
  const CQuestion* GetAdrQuestion(int index) const;
  const ObArray<CQuestion>& GetQuestions() const { return m_questions; }
  // Identifier to index, or to the question; false when absent.
  virtual bool FindQuestionById(std::int32_t id, int& index) const;
  bool FindQuestionById(std::int32_t id, CQuestion*& question);
  bool FindQuestionById(std::int32_t id, const CQuestion*& question) const;
  // Exact (case-sensitive) shortcut to index; the first question wins on duplicates.
  virtual bool FindQuestionByShortcut(std::string_view shortcut, int& index) const;
  int FindQuestionByShortcut(std::string_view shortcut) const;  // -1 when absent

  // Take ownership; return the index. The question is attached to the
  // questionnaire, and the question id counter rises to its id.
  int AddQuestion(std::unique_ptr<CQuestion> question);
  int AddQuestion(CQuestion* question) { return AddQuestion(std::unique_ptr<CQuestion>(question)); }
  int InsertQuestion(int position, std::unique_ptr<CQuestion> question);
  int InsertQuestion(int position, CQuestion* question) {
    return InsertQuestion(position, std::unique_ptr<CQuestion>(question));
  }
  // The removed question, now the caller's; nullptr for a bad position.
  std::unique_ptr<CQuestion> RemoveQuestion(int position);
  void DeleteQuestions();

  // ---- Tree helpers -------------------------------------------------------
  // The enclosing chapter or loop (nearest earlier element of a lower level), -1 at top level.
  int GetParentQuestion(int index) const;
  // The number of descendants (the block span): they occupy index+1 .. index+n.
  int DonnerNbreSousQuestion(int index) const;
  int GetSubQuestionCount(int index) const { return DonnerNbreSousQuestion(index); }
  // The number of direct children only.
  int GetDirectSubQuestionCount(int index) const;
  // True when inside loops; `loops` gets the indexes of the enclosing loops, innermost first.
  bool IsQuestionInLoop(int index, CListe& loops) const;
  // The indexes of the enclosing chapters and loops, innermost first.
  void GetAncestors(int index, CListe& ancestors) const;

  // ---- Shortcuts ------------------------------------------------------------
  // Rule (every form): the wanted text is cut to `maxChars` characters; when
  // that is free it is kept, else the first free of base+"_2", base+"_3", ...
  // with the base cut so that the whole stays within `maxChars`. An empty
  // wanted text counts as "Q". Comparison is exact.
  // In place: no question of this questionnaire (other than `ignoreIndex`) has it.
  void MakeShortcutUnique(std::string& shortcut, int ignoreIndex = -1, int maxChars = 50) const;
  // A name not in `used`, recorded there.
  static void MakeShortcutUnique(std::string& shortcut, CShortcutSet& used, int maxChars = 50);
  static void MakeShortcutUnique(std::string_view wanted, std::string& result, CShortcutSet& used,
                                 int maxChars = 50);

  // ---- Working sub-questionnaires ---------------------------------------
  // Fills `target` with copies of the questions at `positions`, in list
  // order (ids, levels and shortcuts kept), plus the name, file version,
  // counters, languages, versions, question classes and error messages; no
  // other question. An empty list gives a questionnaire without questions.
  // `targetToSource[i]` = the source index of target question i. Invalid
  // positions are skipped (false, with the error text).
  bool CreateWorkingSubQuestionnaire(const std::vector<int>& positions, CQuestionnaire& target,
                                     std::vector<int>& targetToSource) const;
  bool CreateWorkingSubQuestionnaire(const CListe& positions, CQuestionnaire& target,
                                     std::vector<int>& targetToSource) const;
  // The response tables of the questions at `positions`, as WriteMasque takes them.
  CResponseTableList GetResponseTableList(const std::vector<int>& positions) const;

  // ---- Languages, versions, revisions, classes ----------------------------
  int GetLanguageCount() const { return static_cast<int>(m_languages.size()); }
  const CLanguage& GetLanguage(int i) const { return nuv::ItemAt(m_languages, i, "GetLanguage"); }
  CLanguage* GetAdrLanguage(int i);
  int FindLanguage(std::uint32_t id) const;  // index or -1
  // Takes ownership. The first language, or one flagged default, becomes the
  // default language; the current language is set when none is.
  int AddLanguage(std::unique_ptr<CLanguage> language);
  int AddLanguage(CLanguage* language) { return AddLanguage(std::unique_ptr<CLanguage>(language)); }
  void DeleteLanguages();
  void CopyLanguageInformation(const CQuestionnaire& source);  // languages + current/default/reference

  int GetVersionCount() const { return static_cast<int>(m_versions.size()); }
  const CVersion& GetVersion(int i) const { return nuv::ItemAt(m_versions, i, "GetVersion"); }
  CVersion* GetAdrVersion(int i);
  int FindVersionById(std::int32_t id) const;  // index or -1
  int AddVersion(std::unique_ptr<CVersion> version);
  int AddVersion(CVersion* version) { return AddVersion(std::unique_ptr<CVersion>(version)); }
  void DeleteVersions() { m_versions.clear(); }
  void DeleteRevisions() { m_revisions.clear(); }
  void DeleteQuestionClasses() { m_questionClasses.clear(); }
  // Screens, their groups and the media resources, for copies that keep
  // only the questions (nothing else points into them).
  void DeleteScreens();
  void DeleteScreenGroups();
  void DeleteResources();
  void CopyVersionInformation(const CQuestionnaire& source);
  // The short captions joined with ", " (for the given ids; all when empty).
  std::string GetVersionListText(const CDWordArray& ids, std::string_view allText) const;

  int GetRevisionCount() const { return static_cast<int>(m_revisions.size()); }
  const CRevision& GetRevision(int i) const { return nuv::ItemAt(m_revisions, i, "GetRevision"); }
  CRevision* GetAdrRevision(int i);
  int AddRevision(std::unique_ptr<CRevision> revision);
  int AddRevision(CRevision* revision) { return AddRevision(std::unique_ptr<CRevision>(revision)); }

  int GetQuestionClassCount() const { return static_cast<int>(m_questionClasses.size()); }
  const CQuestionClass& GetQuestionClass(int i) const {
    return nuv::ItemAt(m_questionClasses, i, "GetQuestionClass");
  }
  int AddQuestionClass(std::unique_ptr<CQuestionClass> c);

  // ---- Error messages of the interview (kinds 2 to 26) ----------------------
  static constexpr int kFirstErrorKind = 2;
  static constexpr int kLastErrorKind = 26;
  // The custom text when set, else the standard one.
  std::string GetErrorMessage(std::uint32_t language, int kind) const;
  static std::string GetStandardErrorMessage(std::uint32_t language, int kind);
  // An empty text or the standard text removes the custom one. Key = language*100 + kind.
  void SetCustomErrorMessage(std::uint32_t language, int kind, std::string_view text);
  const std::map<std::int64_t, std::string>& GetCustomErrorMessages() const { return m_customErrorMessages; }
  void CopyErrorMessagesInformation(const CQuestionnaire& source) { m_customErrorMessages = source.m_customErrorMessages; }
  // 1 French "FRA", 2 German "DEU", 3 Italian "ITA", 4 Spanish "ESP", 0 other English "ENG".
  static int GetErrorLanguageFromLanguage(std::uint32_t language, std::string* abbreviation = nullptr);

  std::string GetOtherSpecifyCaption(std::uint32_t language) const;
  std::string GetDKCaption(std::uint32_t language) const;
  std::string GetShortDateFormat(std::uint32_t language) const;

  // ---- Routings ------------------------------------------------------------
  // A deleted routing keeps its index until RemoveDeletedObjects.
  int GetNbreFiltre() const { return static_cast<int>(m_filtres.size()); }
  const CFiltre& GetFiltre(int i) const;
  CFiltre* GetAdrFiltre(int i);
  const ObArray<CFiltre>& GetFiltres() const { return m_filtres; }
  // Takes ownership; a routing with code 0 gets 1 + the highest code, or -1 with
  // code 12 and nothing added when that code is INT32_MAX.
  int AddFiltre(std::unique_ptr<CFiltre> routing);
  int AddFiltre(CFiltre* routing);
  int FindRoutingById(std::int32_t id) const;  // index or -1
  void DeleteRoutings();
  std::unique_ptr<CFiltre> RemoveRouting(int i);
  // By start question position (the questionnaire's start first), then order number.
  void SortRoutings();

  // ---- Screens and screen groups ---------------------------------------------
  int GetNbreEcran() const { return static_cast<int>(m_ecrans.size()); }
  int GetScreensCount() const { return GetNbreEcran(); }
  const CEcran& GetEcran(int i) const;
  CEcran* GetAdrEcran(int i);
  // Takes ownership; a screen with code 0 gets 1 + the highest code (as AddFiltre).
  int AddEcran(std::unique_ptr<CEcran> screen);
  int AddEcran(CEcran* screen);
  // The screens a file holds are those not deleted (the undo list keeps the
  // others for the sitting): each screen's index among them, -1 for a
  // deleted one; empty when none is deleted (every index stays).
  std::vector<int> WrittenScreenIndexes() const;
  // Group `group` as a file holds it: its screens by those indexes, the
  // deleted ones left out.
  std::unique_ptr<CScreenGroup> WrittenScreenGroup(int group, const std::vector<int>& written) const;
  int GetScreenGroupCount() const { return static_cast<int>(m_screenGroups.size()); }
  const CScreenGroup& GetScreenGroup(int i) const;
  CScreenGroup* GetAdrScreenGroup(int i);
  int AddScreenGroup(std::unique_ptr<CScreenGroup> group);
  int AddScreenGroup(CScreenGroup* group);
  // A group made of a copy of `settings` (named after its template); with
  // `createId` (or a settings id of 0) it gets a new id.
  int AddScreenGroupFromSettings(const CGenerationSettings& settings, bool createId = true);
  int FindScreenGroupById(std::int32_t id) const;  // by the settings' id; -1 when absent
  bool FindScreenGroupByName(std::string_view name, int& index) const;
  // Takes the screens and groups of `source`.
  void CopyScreenInformation(const CQuestionnaire& source);
  // Files older than 500: every group's settings get template "Ecrans",
  // Internet and Windows screens, scripts "true" and the changed flag.
  void UpgradeScreenGroups();

  // ---- Media resources and web settings -------------------------------------
  int GetResourceCount() const { return static_cast<int>(m_resources.size()); }
  const CMediaResource& GetResource(int i) const;
  CMediaResource* GetAdrResource(int i);
  int AddResource(std::unique_ptr<CMediaResource> resource);
  int AddResource(CMediaResource* resource);
  int FindResourceByPath(std::string_view path) const;  // -1 when absent
  // Numbers the resources as they are once the deleted ones are left out
  // (copies and merges refer to them so); returns how many remain.
  int FindResourcesNewIndex();
  // The resource index of a new index, -1 when none has it.
  int FindResourceByNewIndex(int newIndex) const;
  // The page-extension resource named by the web settings' main package, -1 when none.
  int FindSurveyKvp() const;
  // Prepares the extension objects of the package resources (.kvc, .kvp)
  // from their files, unpacked in the temporary path; false when one fails
  // (the others are still prepared), with the error text.
  bool PrepareExtensions();
  const CInternetOptions& GetInternetOptions() const { return *m_internetOptions; }
  CInternetOptions& GetInternetOptions() { return *m_internetOptions; }

  // ---- Preparation ----------------------------------------------------------
  // Builds the lookups and checks the tree (CheckTree); false with the error
  // text naming the faulty question. The engine adds its preparation later.
  bool PreparerSaisie();
  // The tree rules: the first question at level 1, a question at most one
  // level below the one before it and below it only when that one is a
  // chapter or a loop, levels from 1, question ids unique. False with a text
  // naming the first faulty question (position and shortcut).
  bool CheckTree(std::string& error) const;
  // Screens without a user caption take their default caption (from the
  // current shortcuts).
  void SetDefaultCaptions();

  // ---- Removals, checks and imports -------------------------------------------
  // Records the question and response ids present now; GetQuestionsToDelete
  // and GetResponsesToDelete then give the recorded ones no longer present,
  // ascending. Copies carry the record; an empty record gives none.
  void CreateMapQuestionResponseToDelete();
  void ClearMapQuestionResponseToDelete() { m_recordedQuestionIds.clear(), m_recordedResponseIds.clear(); }
  std::vector<std::int32_t> GetQuestionsToDelete() const;
  std::vector<std::int32_t> GetResponsesToDelete() const;
  // True when the questionnaire of the file at `path` (read as Read does, the
  // .qes through the installed reader) holds every question of this one (same
  // id, kind and type); with `withResponses` also each closed question's
  // response codes. Nothing changes but the last error: false with code 10
  // and a text naming what is missing, or the read's error.
  bool VerifyDataEntryStructure(const std::string& path, bool withResponses);
  // Appends the questions of `xml` (a questionnaire XML, root <Questionnaire>)
  // at the end, each with a unique shortcut. `mode` 1: every question and
  // response gets a new id; 0: ids already free are kept, the others are new.
  // A bad document (not well-formed, not a questionnaire, no questions, a
  // broken tree) gives code 3 and changes nothing; so does running out of ids
  // (code 12). Returns the count appended (-1 on failure).
  int ImportQuestions(const CMarkup& xml, int mode);
  // Drops objects flagged deleted (the later parts' lists).
  void RemoveDeletedObjects();

  // ---- Files ----------------------------------------------------------------
  // The complete model into `xml` (root <Questionnaire>). `withAll`: every
  // part besides the questions (languages, versions, revisions, classes,
  // error messages, routings, resources, web settings); `withScreens`: the
  // screens and screen groups too. Deterministic: the same model gives the same text.
  void GetQuestionsAsXML(CMarkup& xml, bool withAll = true, bool withScreens = true) const;
  // The same document as text: GetQuestionsAsXML then GetDoc(prefix), byte
  // for byte, written without building the tree (the file savers use it).
  std::string GetQuestionsAsXMLText(bool withAll = true, bool withScreens = true, std::string_view prefix = {}) const;
  // Replaces the questionnaire by the XML's (after CMarkup::SetDoc). False with
  // the error code and text when it cannot; code 10 (true) when values were skipped.
  bool FromXML(CMarkup& xml);
  // The declaration of the questionnaire XML files of every program. Files of
  // older builds say encoding="Unicode"; readers decode by the FF FE mark.
  static constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\r\n";
  // The questionnaire XML file: FF FE + kXmlDeclaration + document, UTF-16LE.
  // Readers also take UTF-8 (with or without BOM) and ANSI.
  bool SaveXMLFile(const std::string& path, bool withAll = true, bool withScreens = true);
  bool ReadXMLFile(const std::string& path);
  static std::string EncodeXMLFile(std::string_view doc);
  // False when the bytes cannot be a document (the text would be too short).
  // A UTF-8 text with a few bad bytes stays UTF-8, each bad byte read as
  // Windows-1252; `badByte` (when given) gets the first one's offset in
  // `bytes`, else npos.
  static bool DecodeXMLFile(std::string_view bytes, std::string& doc, std::size_t* badByte = nullptr);
  // The same, taking the bytes: a UTF-8 text becomes the document without a copy.
  static bool DecodeXMLFileTaking(std::string&& bytes, std::string& doc, std::size_t* badByte = nullptr);
  // The warning for a bad byte DecodeXMLFile found, in the message language.
  static std::string BadByteWarning(std::size_t offset);

  // The .qex exchange file: a zip of "questionnaire.xml" and, under
  // "resources/", the files of the resource folder. `folder` names the
  // resource/work folder; an empty text means "<file without .qex>.tmp/"
  // when that folder exists, else none. Reading unpacks the resources there
  // (created when needed); a damaged file is read as far as it goes, code 9.
  bool SaveToExchangeFormat(const std::string& path, const std::string& folder);
  bool ReadFromExchangeFormat(const std::string& path, const std::string& folder);
  // The same from the bytes of a .qex; an empty `folder` leaves the resources packed.
  bool ReadFromExchangeMemory(std::string_view bytes, const std::string& folder);
  // "x.qex" -> "x.tmp/".
  static std::string GetTempFolderOfFile(const std::string& path);

  // Opens a file by its extension (.qex, .xml; .qes needs the survey-data
  // store, code 7). The flags and database type are accepted for the callers'
  // form; types 0 and 1 take a plain path, type 3 a Jet connection string
  // ("...;data source=PATH;").
  bool Read(const std::string& path, bool f1 = true, bool f2 = true, bool f3 = true, bool f4 = true,
            bool f5 = true, int databaseType = 0, std::uint32_t language = 0, bool last = true);
  // The survey-data store's side (defined in nuvcmn/store, target
  // nuvcmn_store): reads a .qes (Read's flags: f1 responses, f2 semi-open
  // answers, f3 routings, f4 screens, f5 web settings, `last` revisions and
  // error messages); writes every part into the .qes at `path` (created when
  // missing), in one transaction; the screens part alone for SauverEcrans.
  bool ReadFromQesFormat(const std::string& path, bool f1 = true, bool f2 = true, bool f3 = true, bool f4 = true,
                         bool f5 = true, std::uint32_t language = 0, bool last = true);
  bool SaveToQesFormat(const std::string& path, int databaseType = 1);
  bool SauverEcrans(const std::string& path, bool withSubQuestionnaires = false);
  // Read's reader of .qes/.mdb files. nuvcmn does not link the store: a
  // program that links nuvcmn_store installs ReadFromQesFormat here once
  // (e.g. `CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat)`);
  // without it Read gives code 7 for those files.
  using QesReader = bool (CQuestionnaire::*)(const std::string& path, bool f1, bool f2, bool f3, bool f4, bool f5,
                                             std::uint32_t language, bool last);
  static void SetQesReader(QesReader reader);

  // The archive form (clipboards, drag and drop): throws CArchiveException on
  // a damaged stream. `folder`: "" when storing, ".\\" when loading (kept for
  // the resource parts).
  void Serialize(CArchiveVersion& ar, const std::string& folder);
  void Serialize(CArchiveVersion& ar) override { Serialize(ar, std::string()); }

  // Deep comparison of the whole model (not the last error or temporary path).
  bool operator==(const CQuestionnaire& other) const { return Equals(other); }
  virtual bool Equals(const CQuestionnaire& other) const;

  // After changing questions' keys behind the setters' back (swapping whole
  // questions): the lookups are rebuilt on next use. SetShortcut,
  // SetCodeQuestion and a question's assignment keep them up to date themselves.
  void InvalidateLookups() {
    m_lookupsValid.store(false, std::memory_order_release);
    m_namesRevision.Bump();
  }
  // Changes whenever a question is added, removed, renamed or given another
  // id: what a script's names resolve to may then differ, so a script compiled
  // before is compiled again.
  std::uint64_t GetNamesRevision() const { return m_namesRevision.value.load(std::memory_order_acquire); }

  // Parts a newer writer put in the XML or archive that this library does not
  // know: kept as they were and written back.
  std::vector<std::string> m_unknownXmlParts;
  std::vector<std::pair<std::string, std::string>> m_unknownArchiveParts;

 protected:
  void CopyFrom(const CQuestionnaire& other, bool withQuestions = true);
  void RebuildLookups() const;
  void AttachAll();

  std::string m_name;
  std::string m_temporaryPath;
  std::int16_t m_lastErrorCode = 0;
  std::string m_lastError;

  ObArray<CQuestion> m_questions;
  ObArray<CLanguage> m_languages;
  ObArray<CVersion> m_versions;
  ObArray<CRevision> m_revisions;
  ObArray<CQuestionClass> m_questionClasses;
  std::map<std::int64_t, std::string> m_customErrorMessages;  // key language*100 + kind

  // Key -> the indexes holding it, ascending (the first wins). Valid while
  // m_lookupsValid; rebuilt under m_lookupsLock by the first const call after
  // an insertion or removal.
  struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct LookupLock {
    LookupLock() = default;
    LookupLock(const LookupLock&) {}
    LookupLock& operator=(const LookupLock&) { return *this; }
    std::mutex mutex;
  };
  void EnsureLookups() const;
  void OnQuestionKeyChanged(const CQuestion& question, std::string_view oldShortcut, std::int32_t oldId);
  friend class CQuestion;
  std::vector<std::int32_t> m_recordedQuestionIds, m_recordedResponseIds;  // sorted, unique
  mutable std::atomic<bool> m_lookupsValid{false};
  mutable LookupLock m_lookupsLock;
  struct NamesRevision {
    NamesRevision() = default;
    NamesRevision(const NamesRevision& o) : value(o.value.load()) {}
    NamesRevision& operator=(const NamesRevision& o) {
      value.store(o.value.load());
      return *this;
    }
    void Bump() { value.fetch_add(1, std::memory_order_acq_rel); }
    std::atomic<std::uint64_t> value{0};
  };
  NamesRevision m_namesRevision;
  mutable std::unordered_map<std::string, std::vector<int>, StringHash, std::equal_to<>> m_byShortcut;
  mutable std::unordered_map<std::int32_t, std::vector<int>> m_byId;

  friend struct CQuestionnaireIO;

  // Routings, screens, groups, resources and web settings (QuestionnaireModel.cpp).
  void CopyModelParts(const CQuestionnaire& other);
  void MoveModelParts(CQuestionnaire& other);
  void ClearModelParts();
  void AttachModelParts();
  bool EqualModelParts(const CQuestionnaire& other) const;
  void RemoveDeletedModelParts();
  ObArray<CFiltre> m_filtres;
  ObArray<CEcran> m_ecrans;
  // The highest routing and screen codes, kept as they are added so that an
  // add costs the same whatever their number; -1 until the list is next
  // read (after a copy, a read of the parts or a removal).
  mutable std::int32_t m_highestRoutingCode = -1, m_highestScreenCode = -1;
  std::int32_t HighestRoutingCode() const;
  std::int32_t HighestScreenCode() const;
  void ForgetHighestCodes() const { m_highestRoutingCode = m_highestScreenCode = -1; }
  ObArray<CScreenGroup> m_screenGroups;
  ObArray<CMediaResource> m_resources;
  std::unique_ptr<CInternetOptions> m_internetOptions;  // never null
  friend struct CQuestionnaireModelIO;
};
