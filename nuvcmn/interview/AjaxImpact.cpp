/*
 * Gathers the changes a page must apply after an answer and renders them either as script call
 * texts or as a JSON array of actions. Add keeps one list in which a newer change can displace
 * older ones, and both renderers walk that list front to back, so the page receives changes in the
 * order they were last added.
 */
#include "nuvcmn/interview/AjaxImpact.h"

#include "nuvcmn/DataObject.h"
#include "nuvcmn/interview/MasqueSaisie.h"

namespace {

const char* ActionName(std::int16_t kind) {
  switch (kind) {
    case CMasqueAjaxImpact::kAnswerChanged: return "setAnswer";
    case CMasqueAjaxImpact::kHidden: return "hide";
    case CMasqueAjaxImpact::kShown: return "show";
    case CMasqueAjaxImpact::kIgnoredResponses: return "ignoreResponses";
    case CMasqueAjaxImpact::kLanguageChanged: return "setLanguage";
    case CMasqueAjaxImpact::kMessage: return "showMessage";
    case CMasqueAjaxImpact::kBlockingMessage: return "showBlockingMessage";
    default: return "none";
  }
}

// Hide and show are complete with a position alone; both renderers rely on this to leave the value
// out.
bool HasValue(std::int16_t kind) { return kind != CMasqueAjaxImpact::kHidden && kind != CMasqueAjaxImpact::kShown; }

}  // namespace

CMasqueAjaxImpact::CMasqueAjaxImpact(const std::vector<std::int32_t>& positions) {
  for (std::int32_t p : positions) m_positions.Add(p);
}

// Positions run from 0, so a count of 3 gives 0, 1, 2; a count of zero or less adds none, yet the
// all flag is still set.
CMasqueAjaxImpact CMasqueAjaxImpact::ForAllPositions(int count) {
  CMasqueAjaxImpact impact;
  for (int p = 0; p < count; ++p) impact.m_positions.Add(p);
  impact.m_all = true;
  return impact;
}

void CMasqueAjaxImpact::Add(std::int16_t kind, std::string text, std::int32_t position) {
  // A later change of the same answer replaces the earlier one: the page
  // needs only the last value.
  if (kind == kAnswerChanged || kind == kIgnoredResponses || kind == kLanguageChanged)
    std::erase_if(m_impacts, [&](const SImpact& i) { return i.m_kind == kind && i.m_position == position; });
  // Hide and show cancel each other: hide 4 followed by show 4 leaves just the show.
  if (kind == kHidden || kind == kShown)
    std::erase_if(m_impacts, [&](const SImpact& i) {
      return (i.m_kind == kHidden || i.m_kind == kShown) && i.m_position == position;
    });
  // Appending after the erase moves a replaced change to the end; messages are not erased, so
  // repeated ones accumulate.
  m_impacts.push_back({kind, std::move(text), position});
}

void CMasqueAjaxImpact::CreateAjaxCalls(const CMasqueSaisie&, std::vector<std::string>& texts) const {
  for (const SImpact& i : m_impacts) {
    std::string call = std::string("NuvraScript.") + ActionName(i.m_kind) + "(";
    // Language and message calls carry the value alone; hiding position 4 gives
    // NuvraScript.hide(4); with no comma.
    if (i.m_kind != kLanguageChanged && i.m_kind != kMessage && i.m_kind != kBlockingMessage)
      call += std::to_string(i.m_position) + (HasValue(i.m_kind) ? "," : "");
    if (HasValue(i.m_kind)) call += CDataObject(i.m_text).ToJson();
    texts.push_back(call + ");");
  }
}

CDataObject CMasqueAjaxImpact::GetJsonObject(const CMasqueSaisie&) const {
  CDataObject actions = CDataObject::MakeArray();
  for (const SImpact& i : m_impacts) {
    CDataObject a = CDataObject::MakeObject();
    a.SetMember("action", ActionName(i.m_kind));
    // Unlike the script calls, the position is written for every kind, language and messages
    // included.
    a.SetMember("position", static_cast<std::int64_t>(i.m_position));
    if (HasValue(i.m_kind)) a.SetMember("value", i.m_text);
    actions.Append(std::move(a));
  }
  return actions;
}

// Appends to both lists in step without clearing them, so equal indexes match if they started
// equally long; true means this impact held a message.
bool CMasqueAjaxImpact::CollectMessageImpacts(const CMasqueAjaxImpact& impact, std::vector<std::string>& texts,
                                              std::vector<std::int32_t>& positions) {
  bool any = false;
  for (const SImpact& i : impact.m_impacts) {
    if (i.m_kind != kMessage && i.m_kind != kBlockingMessage) continue;
    texts.push_back(i.m_text);
    positions.push_back(i.m_position);
    any = true;
  }
  return any;
}
