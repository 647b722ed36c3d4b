// The undoable caption and language commands: one caption of a question or
// a response in one language, and a new campaign language.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "campaign/commands/CmdVirtual.h"

namespace nuvra_wave {
// Declarations are enough here because the classes are used only through pointers, references and
// template arguments.
class CLanguage;
class CModality;
class CQuestion;
}  // namespace nuvra_wave

namespace tide {

inline constexpr unsigned IDS_CHANGE_RESPONSE_DESCRIPTION = 63336;
inline constexpr unsigned IDS_CHANGE_QUESTION_DESCRIPTION = 63337;
inline constexpr unsigned IDS_CREATE_LANGUAGE_DESCRIPTION = 63400;

// The property codes of the three captions.
inline constexpr int kQuestionShortCaptionCode = 24;
// The codes serve twice: as template arguments that select the accessors, and as the run-time code
// that a command compares with its own before acting.
inline constexpr int kQuestionLongCaptionCode = 25;
inline constexpr int kModalityShortCaptionCode = 9;

// Sets a response's caption in a language, adding the caption record when
// the response has none in it.
void SetModalityShortCaption(nuvra_wave::CModality& modality, std::int32_t languageID,
                             const std::string& text);

// What a caption command reports after each step: the item and both values. Language -1 marks a
// value that has not been filled in yet.
template <class Item>
class CCallBackInfoCaption : public CCallBackInfo {
 public:
  Item* item = nullptr;
  CCaptionValue newValue{"", -1}, oldValue{"", -1};
};
// These add no members; being separate types, they let a receiver tell the caption kinds apart.
class CCallBackInfoChangeQuestionShortCaption : public CCallBackInfoCaption<nuvra_wave::CQuestion> {};
class CCallBackInfoChangeQuestionLongCaption : public CCallBackInfoCaption<nuvra_wave::CQuestion> {};
class CCallBackInfoChangeModalityShortCaption : public CCallBackInfoCaption<nuvra_wave::CModality> {};

// One caption kind: its code, getter, setter, record and description.
template <class Item, int Code, class Record>
class CCmdChangeCaption : public CCmdVirtual {
 public:
  // Nothing is checked here; a wrong code or a null item shows up later, as Execute returning
  // false.
  CCmdChangeCaption(nuvra_wave::CCampaign* campaign, Item* item, int code, const CCaptionValue& value)
      : CCmdVirtual(campaign), m_item(item), m_code(code), m_new(value.text, value.languageId) {}

  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 private:
  std::string Get(std::int32_t language) const;
  void Set(std::int32_t language, const std::string& text);

  // Not owned: the item must outlive the command, since Undo and Redo write through this pointer.
  Item* m_item;
  int m_code;
  CCaptionValue m_new;
  // Filled by Execute, read by Undo and by the callback records.
  CCaptionValue m_old{"", -1};
};

using CCmdChangeQuestionShortCaption =
    CCmdChangeCaption<nuvra_wave::CQuestion, kQuestionShortCaptionCode, CCallBackInfoChangeQuestionShortCaption>;
using CCmdChangeQuestionLongCaption =
    CCmdChangeCaption<nuvra_wave::CQuestion, kQuestionLongCaptionCode, CCallBackInfoChangeQuestionLongCaption>;
using CCmdChangeModalityShortCaption =
    CCmdChangeCaption<nuvra_wave::CModality, kModalityShortCaptionCode, CCallBackInfoChangeModalityShortCaption>;

class CCallBackInfoAddLanguage : public CCallBackInfo {
 public:
  // Points at the campaign's language after Execute or Redo, but at one held by the command after
  // Undo.
  nuvra_wave::CLanguage* language = nullptr;
};

// Ownership of the language moves between the campaign and the command: the campaign holds it
// while the command is in effect, m_owned while it is undone. Destroying an undone command
// therefore destroys the language too.
class CCmdAddLanguage : public CCmdVirtual {
 public:
  CCmdAddLanguage(nuvra_wave::CCampaign* campaign, std::int32_t languageID, bool isDefault,
                  std::string name, std::string abbreviation);
  ~CCmdAddLanguage() override;

  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 private:
  std::int32_t m_languageId;
  bool m_isDefault;
  std::string m_name, m_abbreviation;
  // Observes the added language wherever it is held, and lets Undo recognise it by address.
  nuvra_wave::CLanguage* m_language = nullptr;
  std::unique_ptr<nuvra_wave::CLanguage> m_owned;  // while undone
  // The campaign's default before Execute, put back by Undo.
  std::int32_t m_oldDefaultLanguageId = 0;
};

}  // namespace tide
