/*
 * Builds the list of media a selection can use and finds which entry stands for a given resource.
 * MediaEntries puts the "none" entry first, then the questionnaire's resources, then the installed
 * controls not already listed by name, dropping controls that do not suit the whole selection.
 * MediaEntryOf reads that list back, so both must be given the same installed vector: an installed
 * entry holds only an index into it.
 */
#include "authoring/properties/elements/MediaEntries.h"

#include <algorithm>
#include <cctype>

#include "nuvcmn/Element.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"

namespace duvodi {

namespace {

bool SameNoCase(const std::string& a, const std::string& b) {
  // The size test comes first because std::equal reads as many characters from b as a has. The
  // casts matter too: tolower is undefined for a negative char, which bytes above 0x7F can be.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

bool IsControlCompatible(const CKvcControl& control, const std::vector<const CElement*>& elements,
                         const CQuestionnaire& questionnaire) {
  // A question code of 0 means the element has no question, so only its type is tested. An empty
  // selection accepts any control.
  for (const CElement* e : elements) {
    if (e->GetCodeQuestion() != 0 &&
        !control.IsQuestionCompatible(e->GetCodeQuestion(), questionnaire))
      return false;
    if (!control.IsControlCompatible(e->GetType())) return false;
  }
  return true;
}

const CKvcControl* ResourceControl(const CQuestionnaire& questionnaire, int resource) {
  if (resource < 0 || resource >= questionnaire.GetResourceCount()) return nullptr;
  // The cast gives null when the resource's object is of another class, so callers test one result
  // for both a bad index and a resource without a control.
  return dynamic_cast<const CKvcControl*>(questionnaire.GetResource(resource).GetKvxObject());
}

std::vector<SMediaEntry> MediaEntries(const CQuestionnaire& questionnaire,
                                      const std::vector<const CElement*>& elements,
                                      const std::vector<const CKvcControl*>& installed,
                                      const std::string& none) {
  // The first entry is there even when nothing else fits, with -1 as its data; MediaEntryOf relies
  // on it being at position 0.
  std::vector<SMediaEntry> entries{{none, kMediaIconNone, -1}};
  std::vector<std::string> held;
  for (int i = 0; i < questionnaire.GetResourceCount(); ++i) {
    const CMediaResource& r = questionnaire.GetResource(i);
    if (r.IsDeleted()) continue;
    int icon = r.GetType();
    if (r.GetType() == CMediaResource::kKvc) {
      const CKvcControl* control = ResourceControl(questionnaire, i);
      if (!control || !IsControlCompatible(*control, elements, questionnaire)) continue;
      // Only controls that made it into the list count as held. One rejected above does not hide
      // an installed control of the same name.
      held.push_back(control->GetName());
      icon = control->m_kind == 1 ? kMediaIconResourcePage : kMediaIconResourceControl;
    }
    // The data is the resource's index in the questionnaire, not its place in the list. If
    // resources 0 and 1 are deleted and 2 is kept, entry 1 carries 2.
    entries.push_back({r.GetName(), icon, i});
  }
  for (std::size_t i = 0; i < installed.size(); ++i) {
    const CKvcControl* control = installed[i];
    if (!control || !IsControlCompatible(*control, elements, questionnaire)) continue;
    if (std::find(held.begin(), held.end(), control->GetName()) != held.end()) continue;
    entries.push_back({control->GetName(),
                       control->m_kind == 1 ? kMediaIconInstalledPage : kMediaIconInstalledControl,
                       static_cast<std::int32_t>(i)});
  }
  return entries;
}

int MediaEntryOf(const std::vector<SMediaEntry>& entries, const CQuestionnaire& questionnaire,
                 std::int32_t resource, const std::vector<const CKvcControl*>& installed) {
  if (resource < 0) return 0;
  // The same number can be a resource index in one entry and an installed index in another, so
  // IsInstalled must be tested along with the data.
  for (std::size_t i = 1; i < entries.size(); ++i)
    if (!entries[i].IsInstalled() && entries[i].data == resource) return static_cast<int>(i);
  // A control resource the list leaves out (it was not compatible or not
  // read): the installed control of the same file stands for it.
  if (resource < questionnaire.GetResourceCount() &&
      questionnaire.GetResource(resource).GetType() == CMediaResource::kKvc) {
    const std::string file = questionnaire.GetResource(resource).GetFileName();
    for (std::size_t c = 0; c < installed.size(); ++c) {
      // Files are matched without regard to case. If resource 3 uses "A.x" and installed control 2
      // uses "a.X", the entry returned is the installed one whose data is 2. When that control is
      // not in the list either, the search goes on to the next installed one.
      if (!installed[c] || !SameNoCase(installed[c]->GetFileName(), file)) continue;
      for (std::size_t i = 1; i < entries.size(); ++i)
        if (entries[i].IsInstalled() && entries[i].data == static_cast<std::int32_t>(c))
          return static_cast<int>(i);
    }
  }
  return 0;
}

}  // namespace duvodi
