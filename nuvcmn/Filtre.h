// CFiltre: one routing of a questionnaire: a start question, a condition and
// an action of one of 25 types (data, copy and the exchange XML; evaluation
// belongs to the interview engine).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "nuvcmn/FieldVisitor.h"
#include "nuvcmn/Objet.h"
#include "nuvcmn/Types.h"

class CMarkup;
class CPrecompiledScript;
class CQuestionnaire;

struct CFiltreData {
  std::int32_t m_codeFiltre = 0;          // identity; pasted routings enter with 0
  std::int16_t m_typeFiltre = -1;         // action 0..24, -1 none chosen
  std::int32_t m_codeQuestionDepart = -1; // -1 = start of the questionnaire
  std::int32_t m_codeQuestionArrivee = 0; // -1 = the end
  std::int16_t m_conditionKind = 10;      // 10 = always
  std::string m_condition;                // condition script
  std::string m_modalites;                // "c1;c2" or "low@high"
  double m_borne1 = nuv::kNotSet;
  double m_borne2 = nuv::kNotSet;
  CCaptionMap m_messages;                 // type 2, per language (0 = neutral)
  bool m_blockingMessage = false;
  std::string m_ignoredReponses;          // "c1;c2"
  bool m_listMode = true;                 // type 4: list (true) or script
  std::string m_valueIfTrue;
  std::string m_valueIfFalse;
  bool m_avant = false;                   // "Avant"
  bool m_pendant = false;                 // "Pendant"
  bool m_apres = true;                    // "Après"
  bool m_edits = false;                   // "Edits": also a data edit
  bool m_evenWhenSkipped = false;         // "Même quand pas posée"
  std::uint32_t m_languageId = 0;         // type 8
  std::int32_t m_charSet = -1;            // type 9, -1 = default
  std::int32_t m_versionId = 0;           // type 12
  CDWordArray m_versions;                 // empty = all
  std::string m_description;
  std::int32_t m_orderNumber = 0;         // among the routings of its start question
  bool m_deleted = false;
  bool m_debugCondition = false;          // on-the-fly debugging per script
  bool m_debugValueIfTrue = false;
  bool m_debugValueIfFalse = false;
  std::int32_t m_databaseId = -1;

  bool operator==(const CFiltreData&) const = default;
};

class CFiltre : public CObjet, public CFiltreData {
  NUV_DECLARE_SERIAL(CFiltre)
 public:
  // Action types (the order of the action combo).
  enum Type : std::int16_t {
    kAllerA = 0, kNePasPoser, kMessage, kAllerASansSauver, kIgnorerReponses, kSpecifierValeur, kRequeteSQL,
    kDemarrerProgramme, kSpecifierLangue, kJeuDeCaracteres, kEnvoyerEmail, kChangeOrdre, kScenarioCourant,
    kRendreInvisible, kPredictiveDialing, kRevenirA, kConjointSuivant, kNePoserQueSi, kValeurEtCacher,
    kDemarrerEnregistrement, kInterrompreEnregistrement, kEvaluerGroupesEcran, kAllerAIncomplet,
    kChangerOrdreReponses, kScriptNuvra, kTypeCount
  };

  CFiltre() = default;
  CFiltre(const CFiltre&) = default;
  CFiltre& operator=(const CFiltre&) = default;
  ~CFiltre() override = default;

  std::int32_t GetCodeFiltre() const { return m_codeFiltre; }
  void SetCodeFiltre(std::int32_t c) { m_codeFiltre = c; }
  std::int16_t GetTypeFiltre() const { return m_typeFiltre; }
  void SetTypeFiltre(std::int16_t t) { m_typeFiltre = t; }
  std::int32_t GetCodeQuestionDepart() const { return m_codeQuestionDepart; }
  void SetCodeQuestionDepart(std::int32_t c) {
    m_codeQuestionDepart = c;
    InvalidateCompiledStacks();
  }
  std::int32_t GetCodeQuestionArrivee() const { return m_codeQuestionArrivee; }
  void SetCodeQuestionArrivee(std::int32_t c) { m_codeQuestionArrivee = c; }
  const std::string& GetCondition() const { return m_condition; }
  void SetCondition(std::string_view s) {
    m_condition = s;
    InvalidateCompiledStacks();
  }
  const std::string& GetModalites() const { return m_modalites; }
  void SetModalites(std::string_view s) { m_modalites = s; }
  // The neutral message (language 0), else the first one.
  const std::string& GetMessageW() const;
  void SetMessage(std::string_view s) { SetLocalisedMessage(0, s); }
  // Exact language, falling back to the neutral message.
  const std::string& GetLocalisedMessage(std::uint32_t language) const;
  void SetLocalisedMessage(std::uint32_t language, std::string_view s);
  const std::string& GetIgnoredReponses() const { return m_ignoredReponses; }
  void SetIgnoredReponses(std::string_view s) { m_ignoredReponses = s; }
  const std::string& GetValueIfTrue() const { return m_valueIfTrue; }
  void SetValueIfTrue(std::string_view s) {
    m_valueIfTrue = s;
    InvalidateCompiledStacks();
  }
  const std::string& GetValueIfFalse() const { return m_valueIfFalse; }
  void SetValueIfFalse(std::string_view s) {
    m_valueIfFalse = s;
    InvalidateCompiledStacks();
  }
  const CDWordArray& GetVersions() const { return m_versions; }
  void SetVersions(const CDWordArray& v) { m_versions = v; }
  const std::string& GetDescription() const { return m_description; }
  void SetDescription(std::string_view s) { m_description = s; }
  bool IsDeleted() const { return m_deleted; }
  void SetDeleted(bool d = true) { m_deleted = d; }

  // The numeric bounds as the responses text: "low@high", each "%.16g" with
  // "." (-999999.99 for a missing one).
  void SetBornes(double low, double high);
  // Reads "low@high" back into the bounds; false when the text is not that form.
  bool ReadBornes();

  virtual void VisitFields(CFieldVisitor& v);
  void Serialize(CArchiveVersion& ar) override;
  bool operator==(const CFiltre& o) const { return CFiltreData::operator==(o); }

  // Exchange XML (the "NuvraRouting" clipboard). The markup's main position
  // is the `Routings` element: ToXMLForExchange adds one `Routing` child;
  // FromXMLForExchange reads the next one, false at the end of the list.
  // Question codes travel with the questions' shortcuts, so a routing pasted
  // into another questionnaire finds its questions by shortcut there.
  void ToXMLForExchange(CMarkup& xml, const CQuestionnaire& questionnaire) const;
  bool FromXMLForExchange(CMarkup& xml, const CQuestionnaire& questionnaire);

  // A whole exchange document (root `Routings`) and back; the read replaces
  // `out` and is false (with `error`) when the text is no such document.
  static std::string RoutingsToXML(const ObArray<CFiltre>& routings, const CQuestionnaire& questionnaire);
  static bool RoutingsFromXML(std::string_view doc, const CQuestionnaire& questionnaire, ObArray<CFiltre>& out,
                              std::string& error);

  // ---- Compiled scripts (FiltreScripts.cpp in nuvcmn/script: callers link nuvcmn_script)
  // The condition, value-if-true and value-if-false scripts and the
  // read-write script of type 24, compiled against `questionnaire` with the
  // start question as context. Each is compiled once and kept until its text,
  // the questionnaire or the start question changes; one that does not
  // compile gives an empty script. The script handed out is never changed:
  // a recompile replaces it, so a holder may run it while another thread
  // asks for the routing's scripts again.
  std::shared_ptr<const CPrecompiledScript> GetConditionSafeCompiledStack(const CQuestionnaire& questionnaire) const;
  std::shared_ptr<const CPrecompiledScript> GetValueTrueSafeCompiledStack(const CQuestionnaire& questionnaire) const;
  std::shared_ptr<const CPrecompiledScript> GetValueFalseSafeCompiledStack(const CQuestionnaire& questionnaire) const;
  std::shared_ptr<const CPrecompiledScript> GetRWNuvraScriptCompiledStack(const CQuestionnaire& questionnaire) const;
  // Compiles the routing's scripts for `questionnaire` before interviews;
  // false when one that the routing's type and condition use does not compile.
  bool Preparer(const CQuestionnaire& questionnaire);
  void InvalidateCompiledStacks() { m_stacks.Reset(); }
  // An interview filter (not a routing's own script) compiled against the
  // questionnaire, without a context question when `contextCode` is 0 or -1.
  static bool GetCompiledStackFromExpression(const std::string& text, CPrecompiledScript& out,
                                             const CQuestionnaire& questionnaire, std::int32_t contextCode,
                                             bool, bool, int& errorCode, int& errorStart, int& errorLength);

 private:
  struct SCompiledStacks;
  // A copy of a routing starts without compiled scripts of its own.
  class CStackCache {
   public:
    CStackCache() = default;
    CStackCache(const CStackCache&) {}
    CStackCache& operator=(const CStackCache&) {
      Reset();
      return *this;
    }
    void Reset() { m_stacks.reset(); }
    std::shared_ptr<SCompiledStacks> m_stacks;
    std::mutex m_mutex;  // held while a const call fills the cache
  };
  // `ok`, when given, tells whether the text compiled.
  std::shared_ptr<const CPrecompiledScript> CompiledStack(int which, const CQuestionnaire& questionnaire,
                                                          bool* ok = nullptr) const;
  mutable CStackCache m_stacks;
};
