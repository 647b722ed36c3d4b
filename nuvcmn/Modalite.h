// CModalite: one response of a closed question or one item of a loop, with
// short captions per language. CSemiOpen: a text typed in an "other
// (specify)" response, kept on the question as a response-like object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "nuvcmn/FieldVisitor.h"
#include "nuvcmn/Objet.h"
#include "nuvcmn/Types.h"

class CQuestion;

// The plain data of a response (compared and copied member-wise).
struct CModaliteData {
  // Largest members first, so that the scalars pack without padding.
  double m_value = nuv::kNotSet;         // score; a loop item's numeric value
  std::string m_entryCode;               // entry code text
  std::string m_userData;
  CCaptionMap m_shortCaptions;           // per language
  CDWordArray m_versions;                // empty = all versions
  std::int32_t m_code = 0;               // identifier; > 0 ordinary, <= 0 special
  std::int32_t m_rotation = 0;           // rotation behaviour
  std::int32_t m_questionId = 0;         // id of the owning question
  std::int32_t m_afterQuestionId = 0;    // the field after the question id (0 on semi-open copies)
  std::int32_t m_picture = -1;           // media resource index, -1 none
  std::int32_t m_afterCaptionsValue = 0; // value after the captions (-1 = "Improve Metadata Speed")
  std::int32_t m_furtherAttribute = 0;   // "further attribute" (-1 on stacked-export copies)
  std::int32_t m_linkResponseId = 0;     // link to a source response id (0 none)
  std::int16_t m_baseType = 0;           // 0 default, 1 no answer, 2 not asked
  std::int16_t m_systemDkMarker = 0;     // the 16-bit system don't-know marker
  std::uint8_t m_responseFlag = 0;       // decides the loop response index map
  std::uint8_t m_systemDkFlag = 0;       // the one-byte flag after the id (system don't-know)
  std::uint8_t m_groupDkMarker = 0;      // group don't-know marker
  bool m_exclusive = false;
  bool m_modified = false;               // to be written by the next store save

  bool operator==(const CModaliteData&) const = default;
};

class CModalite : public CObjet, public CModaliteData {
  NUV_DECLARE_SERIAL(CModalite)
 public:
  CModalite() = default;
  CModalite(std::int32_t code, std::string_view shortCaption);
  CModalite(const CModalite& other) = default;  // the owner pointer is copied too
  // Copies the data; a response that belongs to a question stays with it.
  CModalite& operator=(const CModalite& other);
  ~CModalite() override = default;
  virtual std::unique_ptr<CModalite> Clone() const { return std::make_unique<CModalite>(*this); }

  std::int32_t GetCode() const { return m_code; }
  void SetCode(std::int32_t code) { m_code = code; }
  double GetValue() const { return m_value; }
  void SetValue(double v) { m_value = v; }
  const std::string& GetEntryCode() const { return m_entryCode; }
  void SetEntryCode(std::string_view code) { m_entryCode = code; }
  bool IsExclusive() const { return m_exclusive; }
  void SetExclusive(bool v) { m_exclusive = v; }
  const std::string& GetUserData() const { return m_userData; }
  void SetUserData(std::string_view v) { m_userData = v; }
  const CDWordArray& GetVersions() const { return m_versions; }
  void SetVersions(const CDWordArray& v) { m_versions = v; }
  CQuestion* GetQuestion() const { return m_question; }
  void SetQuestion(CQuestion* question);  // also sets m_questionId when the question has an id

  // Captions. Without a language: the owning questionnaire's current language
  // (language 0 when the response is detached). GetShortCaption(language)
  // falls back to language 0, then to the questionnaire's default language,
  // then to the first caption; GetLocalisedShortCaption gives "" when absent.
  const std::string& GetShortCaption() const;
  const std::string& GetShortCaption(std::uint32_t language) const;
  void SetShortCaption(std::string_view text);
  void SetShortCaption(std::uint32_t language, std::string_view text);
  const std::string& GetLocalisedShortCaption(std::uint32_t language) const;
  void SetLocalisedShortCaption(std::uint32_t language, std::string_view text);
  // Parallel arrays of the language ids and texts, by ascending language id.
  void GetAllLocalisedTexts(CDWordArray& languages, std::vector<std::string>& texts) const;
  // The language the argument-less caption forms use.
  std::uint32_t GetWorkingLanguage() const;

  // Every field visited by name (see CFieldVisitor).
  virtual void VisitFields(CFieldVisitor& v);
  void Serialize(CArchiveVersion& ar) override;

  // Equal data (the owner pointer is not compared).
  bool operator==(const CModalite& other) const { return Equals(other); }
  virtual bool Equals(const CModalite& other) const;

 protected:
  CQuestion* m_question = nullptr;  // not owned
};

// The data of a semi-open answer beyond the response fields. Its identifier
// is m_code; its answer code is -m_code.
struct CSemiOpenData {
  std::int16_t m_state = 0;              // 0 not processed, 1 recoded, 2 validated
  std::int32_t m_recodeTarget = 0;       // response code when recoded
  std::uint32_t m_language = 0;          // language the text was typed in
  std::int32_t m_responseCode = 0;       // the "response code" read directly
  std::int16_t m_linkKind = 0;
  std::int32_t m_linkedResponseCode = 0;
  bool operator==(const CSemiOpenData&) const = default;
};

class CSemiOpen : public CModalite, public CSemiOpenData {
  NUV_DECLARE_SERIAL(CSemiOpen)
 public:
  CSemiOpen() = default;
  CSemiOpen(std::int32_t id, std::string_view text) : CModalite(id, text) {}
  CSemiOpen(const CSemiOpen&) = default;
  CSemiOpen& operator=(const CSemiOpen&) = default;
  std::unique_ptr<CModalite> Clone() const override { return std::make_unique<CSemiOpen>(*this); }
  std::unique_ptr<CSemiOpen> CloneSemiOpen() const { return std::make_unique<CSemiOpen>(*this); }

  std::int32_t GetId() const { return m_code; }
  void SetId(std::int32_t id) { m_code = id; }
  std::int16_t GetState() const { return m_state; }
  void SetState(std::int16_t s) { m_state = s; }

  void VisitFields(CFieldVisitor& v) override;
  bool Equals(const CModalite& other) const override;
};
