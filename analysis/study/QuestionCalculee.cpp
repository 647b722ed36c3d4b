/*
 * Turns a stored computed-variable definition into an analysis question, then connects the
 * definition to the questions it refers to. BuildQuestion creates the question and BuildResponses
 * fills it according to the kind, leaving a copy of the definition inside it; Bind and
 * PrepareResponses later resolve the stored keys through the study. For kinds 8 and 11 the
 * definition is either unread text in m_expression or the content of the profile, and an empty
 * expression means that the profile is current.
 */
#include "analysis/study/QuestionCalculee.h"

#include <vector>

#include "analysis/study/Etude.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/Profil.h"
#include "analysis/study/QuestionAna.h"
#include "nuvcmn/StaticTools.h"

namespace zizuzoz {

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  CStaticTools::LireChaineSeparateurString(text, separator, parts);
  return parts;
}

// The caption goes in under the study's current language alone.
void AddResponse(CQuestionAna& q, CEtude& study, std::int32_t code, const std::string& caption) {
  auto r = std::make_unique<CModaliteAna>(&study);
  r->SetCode(code);
  r->SetLocalisedShortCaption(static_cast<std::uint32_t>(study.GetCurrentLanguage()), caption);
  q.AddResponse(std::move(r));
}

// kCodeEmpty takes the "not asked" captions; another code, such as kCodeNoAnswer, takes the "don't
// know" ones.
void AddSpecial(CQuestionAna& q, CEtude& study, std::int32_t code) {
  auto r = std::make_unique<CModaliteAna>(&study);
  r->SetCode(code);
  if (code == nuv::kCodeEmpty)
    study.SetNotAskedCaptions(*r);
  else
    study.SetDontKnowCaptions(*r);
  q.AddResponse(std::move(r));
}

// The multiple flag follows from the limit: 1 gives a single-answer question, 3 a multiple one,
// and 0 counts as multiple too.
void SetClosed(CQuestionAna& q, std::int32_t maxResponses) {
  q.m_typeQuestion = nuv::kTypeClosed;
  q.m_maxResponses = static_cast<std::int16_t>(maxResponses);
  q.m_multiple = maxResponses != 1;
}

// Codes are positions starting at 1: "Red|Blue" gives Red code 1 and Blue code 2, so a theme
// inserted in front shifts the codes after it.
void ThemesNumbered(CQuestionAna& q, CEtude& study, const std::string& themes) {
  std::int32_t code = 1;
  for (const std::string& caption : Split(themes, '|')) AddResponse(q, study, code++, caption);
}

}  // namespace

// Created whatever the kind, so that GetProfile and the copies can dereference it without a test.
CQuestionCalculee::CQuestionCalculee() : m_profile(std::make_unique<CProfil>()) {}

// Defined here because the header only declares CProfil, and unique_ptr needs the complete type to
// delete it.
CQuestionCalculee::~CQuestionCalculee() = default;

// The profile is duplicated, while the two source questions are shared pointers to objects owned
// elsewhere. A new field has to be added here and in operator= as well.
CQuestionCalculee::CQuestionCalculee(const CQuestionCalculee& other)
    : m_code(other.m_code),
      m_caption(other.m_caption),
      m_kind(other.m_kind),
      m_expression(other.m_expression),
      m_themes(other.m_themes),
      m_maxResponses(other.m_maxResponses),
      m_responseTable(other.m_responseTable),
      m_question1(other.m_question1),
      m_question2(other.m_question2),
      m_keys1(other.m_keys1),
      m_keys2(other.m_keys2),
      m_profile(std::make_unique<CProfil>(*other.m_profile)) {}

// Assigns into the existing profile object, so a reference obtained from GetProfile stays valid.
CQuestionCalculee& CQuestionCalculee::operator=(const CQuestionCalculee& other) {
  if (this == &other) return *this;
  m_code = other.m_code;
  m_caption = other.m_caption;
  m_kind = other.m_kind;
  m_expression = other.m_expression;
  m_themes = other.m_themes;
  m_maxResponses = other.m_maxResponses;
  m_responseTable = other.m_responseTable;
  m_question1 = other.m_question1;
  m_question2 = other.m_question2;
  m_keys1 = other.m_keys1;
  m_keys2 = other.m_keys2;
  *m_profile = *other.m_profile;
  return *this;
}

void CQuestionCalculee::SetProfile(const CProfil& profile) {
  *m_profile = profile;
  // If the old text stayed for kind 8 or 11, GetDefinitionText would return it and the next Bind
  // would read it over this profile.
  m_expression.clear();  // the profile's text replaces what was stored
}

std::string CQuestionCalculee::GetDefinitionText(const CEtude& study) const {
  // Binding and SetProfile empty the expression: a text left is one not read yet.
  if (!HasProfile() || !m_expression.empty()) return m_expression;
  // Must match the choice made in Bind: ToString pairs with FromString, ToQuestionString with
  // FromQuestionString.
  return m_kind == 8 ? m_profile->ToString(study) : m_profile->ToQuestionString(study);
}

// A list of exclusions: a new kind can be recoded unless it is added here.
bool CQuestionCalculee::CanBeRecoded() const {
  return m_kind != 1 && m_kind != 2 && m_kind != 6 && m_kind != 8 && m_kind != 9;
}

std::unique_ptr<CQuestionAna> CQuestionCalculee::BuildQuestion(CEtude& study) const {
  auto q = std::make_unique<CQuestionAna>(&study);
  q->m_typeElement = nuv::kElementQuestion;
  // Computed questions carry the negated code: definition 12 becomes question -12.
  q->SetCodeQuestion(-m_code);
  BuildResponses(*q, study);
  return q;
}

void CQuestionCalculee::BuildResponses(CQuestionAna& q, CEtude& study) const {
  q.SetShortcut(m_caption);
  q.SetLocalisedLongCaption(static_cast<std::uint32_t>(study.GetCurrentLanguage()), m_caption);
  q.m_responseTable = static_cast<std::int16_t>(m_responseTable);
  // The question holds its own copy, so later changes to this definition do not reach it until the
  // responses are built again.
  q.SetQuestionCalculee(std::make_unique<CQuestionCalculee>(*this));
  q.m_countsLoaded = false;
  q.DetruireModalites();
  switch (m_kind) {
    case 3:
    case 5:
    case 7:
    case 11:
      q.m_typeQuestion = nuv::kTypeNumeric;
      q.m_maxResponses = 1;
      q.m_multiple = false;
      break;
    // Captions and codes pair up by position: themes "Low|High" with expression "1|5" give Low
    // code 1 and High code 5. If the counts differ, only the "not asked" response is added.
    case 4: {
      SetClosed(q, 1);
      std::vector<std::string> captions = Split(m_themes, '|'), codes = Split(m_expression, '|');
      if (!captions.empty() && captions.size() == codes.size())
        for (std::size_t i = 0; i < captions.size(); ++i) AddResponse(q, study, CStaticTools::ToInt(codes[i]), captions[i]);
      AddSpecial(q, study, nuv::kCodeEmpty);
      break;
    }
    // Here each theme brings its own code: "Red@7" gives Red code 7. An item without exactly two
    // parts, or whose second part is not an integer, is left out.
    case 6:
      SetClosed(q, m_maxResponses);
      for (const std::string& item : Split(m_themes, '|')) {
        std::vector<std::string> parts = Split(item, '@');
        long code = 0;
        if (parts.size() == 2 && CStaticTools::EstLong(parts[1], code))
          AddResponse(q, study, static_cast<std::int32_t>(code), parts[0]);
      }
      break;
    case 10:
      SetClosed(q, m_maxResponses);
      ThemesNumbered(q, study, m_themes);
      AddSpecial(q, study, nuv::kCodeNoAnswer);
      break;
    case 12: {
      // Starts at a value that none of the branches below tests.
      long n = -1;
      CStaticTools::EstLong(m_expression, n);
      if (n == 0 || n == 6 || n == 7) {
        SetClosed(q, 1);
        ThemesNumbered(q, study, m_themes);
      } else if (n == 1 || n == 2) {
        q.m_typeQuestion = nuv::kTypeDate;
        q.m_maxResponses = 1;
      } else if (n == 3 || n == 4) {
        q.m_typeQuestion = nuv::kTypeNumeric;
        q.m_maxResponses = 1;
      }
      break;
    }
    case 13:
      // The filtered question's responses are its source's, once it is bound.
      if (m_question1) FilteredResponses(q, *m_question1, study);
      break;
    case 1:
    case 2:
    case 8:
    case 9:
      SetClosed(q, m_maxResponses);
      ThemesNumbered(q, study, m_themes);
      break;
    default: break;
  }
}

// Can run before Bind: it resolves the first source itself if that is still null. If the source
// cannot be found, the question keeps the responses it has.
void CQuestionCalculee::PrepareResponses(CQuestionAna& q) {
  CEtude* study = q.GetEtude();
  if (m_kind != 13 || !study) return;
  if (!m_question1) m_question1 = study->DecodeQuestionKeys(m_keys1.m_code, m_keys1.m_keys, m_keys1.m_regroupingCode);
  if (m_question1) FilteredResponses(q, *m_question1, *study);
}

// An open or numeric source passes on its type with a limit of one answer. For a closed source,
// the responses are copied but the answer limit comes from this definition. The old responses are
// destroyed first because both BuildResponses and PrepareResponses may lead here for the same
// question.
void CQuestionCalculee::FilteredResponses(CQuestionAna& q, const CQuestionAna& source, CEtude& study) const {
  q.m_typeQuestion = source.m_typeQuestion;
  if (!source.IsClosed()) {
    q.m_maxResponses = 1;
    return;
  }
  SetClosed(q, m_maxResponses);
  q.DetruireModalites();
  for (int i = 0; i < source.GetNbreModalite(); ++i)
    q.AddResponse(std::make_unique<CModaliteAna>(source.ResponseAt(i)));
  if (source.CanBeRecoded()) AddSpecial(q, study, nuv::kCodeEmpty);
}

// Both sources are looked up again at each call, replacing the earlier pointers even when the
// result is null.
void CQuestionCalculee::Bind(CEtude& study) {
  m_question1 = study.DecodeQuestionKeys(m_keys1.m_code, m_keys1.m_keys, m_keys1.m_regroupingCode);
  m_question2 = study.DecodeQuestionKeys(m_keys2.m_code, m_keys2.m_keys, m_keys2.m_regroupingCode);
  // A second binding finds the text already read and keeps the profile.
  if (!HasProfile() || m_expression.empty()) return;
  if (m_kind == 8)
    m_profile->FromString(study, m_expression);
  else
    m_profile->FromQuestionString(study, m_expression);
  // Cleared only after the read, which marks the text as consumed: from here on GetDefinitionText
  // writes it from the profile.
  m_expression.clear();
}

}  // namespace zizuzoz
