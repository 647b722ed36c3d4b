// A second questionnaire appended behind the target's questions: its
// questions with new ids and unique shortcuts, its routings, media
// resources and screens pointed at the appended copies.
#include <cstdio>

#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "tools/dataops/MergeSurvey.h"

namespace nuvratools {
namespace {

// The code at the position `code` holds among the source's codes, in the
// target's codes; 0 when the source has no such code or the target no such
// position.
std::int32_t CodeAtSamePosition(std::int32_t code, const CQuestion& source,
                                const CQuestion& target) {
  std::vector<std::int32_t> s, t;
  source.DonnerCodeModalites(s, true);
  target.DonnerCodeModalites(t, true);
  // With source codes 1, 2, 5 and target codes 11, 12, code 2 gives 12 and code 5 gives 0.
  for (std::size_t j = 0; j < s.size(); ++j)
    if (s[j] == code) return j < t.size() ? t[j] : 0;
  return 0;
}

}  // namespace

// Codes are paired by position, so both questions must hold their responses in the same order.
// With source codes 1, 2, 5 and target codes 11, 12, 13, the list "5;1" becomes "13;11": the order
// of the list is kept, and a code unknown to the source is dropped.
std::string CMergeSurvey::MapResponseCodes(const std::string& codes, const CQuestion& source,
                                           const CQuestion& target) {
  std::vector<std::int32_t> list, s, t;
  CStaticTools::LireChaineSeparateurLong(codes, ';', list);
  source.DonnerCodeModalites(s, true);
  target.DonnerCodeModalites(t, true);
  std::string out;
  for (const std::int32_t c : list) {
    for (std::size_t j = 0; j < s.size(); ++j) {
      if (s[j] != c) continue;
      // The target is a copy of the source question: a position it lacks is dropped.
      if (j < t.size()) {
        if (!out.empty()) out += ';';
        out += std::to_string(t[j]);
      }
      break;
    }
  }
  return out;
}

// The text goes through two passes, first with the source questionnaire, then with the target.
// Both work on a copy, so when either pass fails the caller gets the script back unchanged instead
// of a half-translated one.
std::string CMergeSurvey::TranslateScriptBetween(const std::string& script,
                                                 const CQuestionnaire& target,
                                                 const CQuestionnaire& source) {
  if (script.empty()) return script;
  std::string text = script;
  CMasqueLanguage from(&source, -1);
  if (!from.TranslateScript(text, 0)) return script;
  CMasqueLanguage to(&target, -1);
  if (!to.TranslateScript(text, 1)) return script;
  return text;
}

void CMergeSurvey::AppendQuestions(CQuestionnaire& target, const CQuestionnaire& source,
                                   CShortcutSet& used, std::vector<std::string>* shortcuts) {
  // Read once before the loop, as the base of the new ids: with a last id of 40, three source
  // questions get 41, 42 and 43.
  const std::int32_t last = target.m_lastQuestionId;
  const std::uint32_t language = target.GetCurrentLanguage();
  const bool newResponseIds = target.GetFileVersion() > 400;
  if (shortcuts) shortcuts->clear();
  for (int i = 0; i < source.GetNbreQuestion(); ++i) {
    std::unique_ptr<CQuestion> copy = source.GetQuestion(i).Clone();
    copy->SetCodeQuestion(last + i + 1);
    std::string shortcut;
    CQuestionnaire::MakeShortcutUnique(copy->GetShortcut(), shortcut, used, 50);
    copy->SetShortcut(shortcut);
    // Recorded at once, so that a later copy in this loop is checked against this shortcut too.
    used.insert(shortcut);
    if (shortcuts) shortcuts->push_back(shortcut);
    if (copy->GetLocalisedLongCaption(language).empty()) {
      CDWordArray languages;
      std::vector<std::string> longs, shorts;
      copy->GetAllLocalisedTexts(languages, longs, shorts);
      // A copy without a long caption in the target's current language borrows the first non-empty
      // one. The short caption is taken at the same index, so that both come from one language.
      for (std::size_t k = 0; k < longs.size(); ++k) {
        if (longs[k].empty()) continue;
        copy->SetLocalisedLongCaption(language, longs[k]);
        copy->SetLocalisedShortCaption(language, k < shorts.size() ? shorts[k] : std::string());
        break;
      }
    }
    // The linked question's new id is computed from its position in the source, so a link may
    // point to a question this loop has not copied yet: with a last id of 40, a link to position 2
    // becomes 43. A link whose question is not in the source is switched off.
    if (copy->m_linkType != 0) {
      int linked = -1;
      if (source.FindQuestionById(copy->m_linkSource, linked))
        copy->m_linkSource = last + linked + 1;
      else
        copy->m_linkType = 0;
    }
    copy->m_responseTable = 0;
    copy->m_responseField = 0;
    for (int r = 0; r < copy->GetNbreModalite(); ++r) {
      CModalite& response = *copy->GetAdrModalite(r);
      // Above file version 400 each response takes the next id from the target's counter, which
      // runs on across questions; otherwise the code is set to 0.
      response.SetCode(newResponseIds ? ++target.m_lastResponseId : 0);
      response.m_questionId = copy->GetCodeQuestion();
      if (response.GetLocalisedShortCaption(language).empty()) {
        std::string caption;
        for (const auto& [l, text] : response.m_shortCaptions)
          if (!text.empty()) {
            caption = text;
            break;
          }
        if (!caption.empty()) response.SetLocalisedShortCaption(language, caption);
      }
      response.m_picture = -1;
    }
    // The other-specify texts are paired separately.
    copy->SetSemiOpens({});
    target.AddQuestion(std::move(copy));
  }
  target.m_lastQuestionId = last + source.GetNbreQuestion();
}

// Needs the source's questions already in the target, in source order from firstAppended on,
// because a question is found again by its position. Ids and codes are looked up in source;
// sourceAsAppended serves only to translate scripts.
void CMergeSurvey::AppendFilters(CQuestionnaire& target, const CQuestionnaire& source,
                                 int firstAppended, const CQuestionnaire& sourceAsAppended) {
  // With firstAppended 10, the question at source position 2 is matched to target position 12. The
  // two pointers are set only when the result is true.
  const auto appended = [&](std::int32_t id, const CQuestion*& from, const CQuestion*& to) {
    int k = -1;
    if (!source.FindQuestionById(id, k) || firstAppended + k >= target.GetNbreQuestion())
      return false;
    from = &source.GetQuestion(k);
    to = &target.GetQuestion(firstAppended + k);
    return true;
  };
  for (int f = 0; f < source.GetNbreFiltre(); ++f) {
    auto copy = std::make_unique<CFiltre>(source.GetFiltre(f));
    copy->SetCodeFiltre(0);
    const CQuestion *from = nullptr, *to = nullptr;
    // A routing whose departure question has no match is left out, whereas an unmatched arrival
    // question only sets the arrival to -1.
    if (!appended(copy->GetCodeQuestionDepart(), from, to)) continue;
    copy->SetCodeQuestionDepart(to->GetCodeQuestion());
    if (from->EstAModalite())
      copy->SetModalites(MapResponseCodes(copy->GetModalites(), *from, *to));
    const CQuestion *secondFrom = nullptr, *secondTo = nullptr;
    if (appended(copy->GetCodeQuestionArrivee(), secondFrom, secondTo)) {
      copy->SetCodeQuestionArrivee(secondTo->GetCodeQuestion());
      if (secondFrom->EstAModalite())
        copy->SetIgnoredReponses(
            MapResponseCodes(copy->GetIgnoredReponses(), *secondFrom, *secondTo));
    } else {
      copy->SetCodeQuestionArrivee(-1);
    }
    copy->SetCondition(TranslateScriptBetween(copy->GetCondition(), target, sourceAsAppended));
    if (copy->GetTypeFiltre() == 5) {
      copy->SetValueIfTrue(
          TranslateScriptBetween(copy->GetValueIfTrue(), target, sourceAsAppended));
      copy->SetValueIfFalse(
          TranslateScriptBetween(copy->GetValueIfFalse(), target, sourceAsAppended));
    }
    target.AddFiltre(std::move(copy));
  }
}

// Resources are added in source order with none left out, because AppendScreens finds them again
// by adding one fixed offset to their old index.
void CMergeSurvey::AppendResources(CQuestionnaire& target, const CQuestionnaire& source) {
  for (int r = 0; r < source.GetResourceCount(); ++r) {
    auto copy = std::make_unique<CMediaResource>(source.GetResource(r));
    copy->m_id = 0;
    target.AddResource(std::move(copy));
  }
}

void CMergeSurvey::AppendScreens(CQuestionnaire& target, const CQuestionnaire& source,
                                 int firstAppended, int firstResource) {
  for (int e = 0; e < source.GetNbreEcran(); ++e) {
    auto copy = std::make_unique<CEcran>(source.GetEcran(e));
    copy->SetCodeEcran(0);
    // -1 means no picture and must not be shifted. With firstResource 4, picture 2 becomes 6.
    if (copy->m_backgroundPicture != -1) copy->m_backgroundPicture += firstResource;
    if (copy->m_toolbarPicture != -1) copy->m_toolbarPicture += firstResource;
    for (int k = 0; k < copy->GetNbreElement(); ++k) {
      CElement& element = *copy->GetAdrElement(k);
      element.SetCodeElement(0);
      if (element.GetCodeQuestion() > 0) {
        int index = -1;
        if (source.FindQuestionById(element.GetCodeQuestion(), index) &&
            firstAppended + index < target.GetNbreQuestion()) {
          const CQuestion& to = target.GetQuestion(firstAppended + index);
          if (element.GetCodeModalite() > 0)
            element.SetCodeModalite(
                CodeAtSamePosition(element.GetCodeModalite(), source.GetQuestion(index), to));
          element.SetCodeQuestion(to.GetCodeQuestion());
        } else {
          // Both codes are cleared together, since the source's ids could name something else in
          // the target.
          element.SetCodeQuestion(0);
          element.SetCodeModalite(0);
        }
      }
      if (element.GetResource() != -1) element.SetResource(element.GetResource() + firstResource);
    }
    target.AddEcran(std::move(copy));
  }
}

}  // namespace nuvratools
