// The screen view's drops: a resource from the resources pane or an installed
// extension control put on the screen, onto the question element nearest the
// pointer, one undo step.
#include "authoring/screens/designer/ScreenView.h"
#include "authoring/screens/designer/ScreenViewParts.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/menu.h>
#include <wx/print.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>

#include "authoring/properties/elements/ElementSheet.h"
#include "authoring/properties/elements/MultimediaPropertyPage.h"
#include "authoring/screens/controls/ControlBase.h"
#include "authoring/screens/controls/ControlResponseBlock.h"
#include "authoring/screens/controls/ElementPreview.h"
#include "authoring/screens/controls/ControlStatic.h"
#include "authoring/screens/designer/ControlClipboard.h"
#include "authoring/screens/document/ScreenSheet.h"
#include "authoring/screens/designer/TrackerGeometry.h"
#include "authoring/screens/generation/ScreenGeneration.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/ScreenAction.h"
#include "authoring/document/FrameServices.h"
#include "authoring/screens/document/ScreenDoc.h"
#include "authoring/document/QuestionClipboard.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/draw/HTMLDrawer.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Commands.h"
#include "platform/ui/DocTemplates.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/TextMeasurer.h"

namespace duvodi {

using namespace screen_view;

namespace {

// Builds the refusal text DropOnScreen shows when a control rejects a question: the flags set on
// the control become a comma-separated list in parentheses. With m_single and m_numeric set, the
// list reads "Simple, Numérique".
std::string KvcIncompatibility(const CKvcControl& control) {
  std::string kinds;
  // The accents are written as UTF-8 bytes. The last literal is split after \xA9 because the "c"
  // that follows is a hexadecimal digit and would be read as part of the escape; the "r" of
  // "rique" is not, so that literal stays whole.
  const std::pair<bool, const char*> names[] = {{control.m_chapter, "Chapitre"}, {control.m_single, "Simple"},
                                                {control.m_multiple, "Multiple"}, {control.m_numeric, "Num\xC3\xA9rique"},
                                                {control.m_open || control.m_open2, "Ouvert"},
                                                {control.m_requiresLoop, "N\xC3\xA9" "cessite une boucle"}};
  for (const auto& [supported, name] : names)
    if (supported) kinds += (kinds.empty() ? "" : ", ") + std::string(name);
  return "Ce contr\xC3\xB4le n'est pas compatible avec cette question (seulement " + kinds + ")!";
}

}  // namespace

// Returns the index of the element whose tracker centre lies closest to the pointer, or -1 when
// none qualifies. DropOnScreen uses it to give a control dropped on an empty spot a question.
// Squared distances are enough for comparing, so no root is taken: from (100, 100), a centre at
// (130, 140) scores 2500 and beats one at (100, 160), which scores 3600.
int CScreenView::FindNearestQuestionElement(const wxPoint& client) const {
  const CEcran* screen = GetScreen();
  if (!screen) return -1;
  const wxPoint p = Logical(client);
  int found = -1;
  // A squared distance must be below this start value to count, so a centre 65536 units away or
  // more is not found.
  double best = 4294967295.0;
  // The index serves both the trackers and the screen's elements, hence the two bounds.
  for (int i = 0; i < GetTrackerCount() && i < screen->GetNbreElement(); ++i) {
    const CElement& element = *screen->GetAdrElement(i);
    // Deleted elements keep their place in the screen, so they are skipped here along with hidden
    // ones and those without a question.
    if (element.EstSupprime() || element.GetCodeQuestion() <= 0 || !IsTrackerVisible(i)) continue;
    const CRectPixels& r = GetTrackerRect(i);
    const double dx = (r.left + r.right) / 2 - p.x, dy = (r.top + r.bottom) / 2 - p.y;
    // The strict comparison lets the lower index win when two centres are equally far.
    if (dx * dx + dy * dy < best) best = dx * dx + dy * dy, found = i;
  }
  return found;
}

// Takes an index into the questionnaire's resources and ignores one out of range. A kKvp resource
// changes the screen's own properties; any other goes through DropOnScreen, where the element
// under the pointer decides.
void CScreenView::DropResource(int resource, const wxPoint& client) {
  CEcran* screen = GetScreen();
  CQuestionnaireDocument* document = m_document.GetQuestionnaireDocument();
  CQuestionnaire* questionnaire = document ? document->GetCurrentQuestionnaire() : nullptr;
  if (!screen || !questionnaire || resource < 0 || resource >= questionnaire->GetResourceCount()) return;
  const CMediaResource& dropped = questionnaire->GetResource(resource);
  if (dropped.GetType() == CMediaResource::kKvp) {
    // A page extension dresses the whole screen.
    CEcran properties(questionnaire);
    // The current properties are copied first so that only the background picture differs in the
    // set handed to ApplyScreenProperties.
    properties.CopyProperties(*screen);
    properties.m_backgroundPicture = resource;
    ApplyScreenProperties(properties);
    SetSelection({});
    OpenScreenProperties();
    return;
  }
  // Stays null for a resource that is not kKvc, and also when the cast fails. DropOnScreen takes
  // null as a plain resource and skips the compatibility tests.
  const auto* control =
      dropped.GetType() == CMediaResource::kKvc ? dynamic_cast<const CKvcControl*>(dropped.GetKvxObject()) : nullptr;
  DropOnScreen(control, [resource] { return resource; }, client);
}

// The control is looked up first, for the compatibility tests alone. Adding it to the resources is
// left to the callback, which DropOnScreen calls once nothing can refuse the drop any more.
void CScreenView::DropKvcControl(int control, const wxPoint& client) {
  const CKvcControl* installed = m_installedControl ? m_installedControl(control) : nullptr;
  if (!installed || !m_addKvcControlResource) return;
  DropOnScreen(installed, [this, control] { return m_addKvcControlResource(control); }, client);
}

// Over an element, the resource goes to that element; elsewhere, a new label is made to carry it.
// The resource index comes from a callback rather than a value, so that a refusal or a "No" leaves
// the questionnaire's resources as they were.
void CScreenView::DropOnScreen(const CKvcControl* control, const std::function<int()>& resourceOf,
                               const wxPoint& client) {
  CEcran* screen = GetScreen();
  CQuestionnaireDocument* document = m_document.GetQuestionnaireDocument();
  CQuestionnaire* questionnaire = document ? document->GetCurrentQuestionnaire() : nullptr;
  if (!screen || !questionnaire) return;
  if (const int hit = HitTestElement(client); hit >= 0) {
    const CElement& element = *screen->GetAdrElement(hit);
    // An element without a question skips this test and is judged by its type alone.
    if (control && element.GetCodeQuestion() > 0 && !control->IsQuestionCompatible(element.GetCodeQuestion(), *questionnaire)) {
      AfxMessageBox(KvcIncompatibility(*control), MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    int target = hit;
    if (control && !control->IsControlCompatible(element.m_type)) {
      // A type the control refuses may still do once its question is shown as a response block.
      // The index can change with the conversion, so the sheet opens on `target`, not on `hit`.
      target = ConvertToKvcResponseBlock(hit, *control);
      if (target < 0) {
        AfxMessageBox("Ce contr\xC3\xB4le ne peut \xC3\xAAtre utilis\xC3\xA9 avec cet \xC3\xA9l\xC3\xA9ment!",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
      }
    }
    // An installed control joins the questionnaire's resources only now.
    const int resource = resourceOf();
    if (resource >= 0) ShowResourceElementSheet(resource, target);
    return;
  }
  // On an empty spot, a control must be one that can do without an element; a plain resource
  // always may go on.
  if (control && !control->m_withoutElement) {
    AfxMessageBox("Ce contr\xC3\xB4le doit \xC3\xAAtre utilis\xC3\xA9 avec un \xC3\xA9l\xC3\xA9ment existant!",
                  MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  std::int32_t question = 0;
  // A plain resource leaves the question at 0. A control borrows the one of the nearest question
  // element, and the drop ends without a message when the screen has none.
  if (control) {
    const int nearest = FindNearestQuestionElement(client);
    if (nearest < 0) return;
    question = screen->GetAdrElement(nearest)->GetCodeQuestion();
    if (!control->IsQuestionCompatible(question, *questionnaire)) {
      AfxMessageBox(KvcIncompatibility(*control), MB_OK | MB_ICONEXCLAMATION);
      return;
    }
  }
  if (AfxMessageBox("Souhaitez-vous cr\xC3\xA9" "er un contr\xC3\xB4le pour cette ressource ?", MB_YESNO | MB_ICONQUESTION) !=
      IDYES)
    return;
  const int resource = resourceOf();
  if (resource < 0) return;
  auto label = std::make_unique<CElement>(kElemLabel);
  const wxPoint at = Logical(client);
  const int group = screen->GetGroup();
  if (group >= 0 && group < questionnaire->GetScreenGroupCount()) {
    CScreenTextHeights heights;
    CScreenGeneration generation(questionnaire, heights);
    generation.SetSettings(&questionnaire->GetAdrScreenGroup(group)->GetGenerationSettings());
    // Element rectangles are in twips, 15 for each logical unit: a drop at (40, 20) puts the label
    // at (600, 300).
    generation.ApplyLabelSettings(*label, at.x * 15.0, at.y * 15.0);
  } else {
    label->m_rect = CRectDouble(at.x * 15.0, at.y * 15.0, 1500, 300);
  }
  // Applied after both branches, so a control's default size wins over the group's settings and
  // the fixed size alike. A zero keeps the dimension already set; a default width of 80 gives 1200
  // twips.
  if (control) {
    if (control->m_defaultWidth) label->m_rect.m_width = control->m_defaultWidth * 15.0;
    if (control->m_defaultHeight) label->m_rect.m_height = control->m_defaultHeight * 15.0;
  }
  label->SetResource(resource);
  label->SetCodeQuestion(question);
  label->SetLibelle("&nbsp;");
  label->m_captionFromQuestionnaire = false;
  std::vector<std::unique_ptr<CElement>> one;
  one.push_back(std::move(label));
  // Read before the addition, because the new label goes to the end: with 7 elements present, its
  // index is 7.
  const int added = screen->GetNbreElement();
  AddElements(std::move(one));
  ShowResourceElementSheet(resource, added);
}

// Returns the index of the resulting block, or -1 when the element is neither a single nor a
// multiple choice, the control takes no response blocks, or the conversion fails.
int CScreenView::ConvertToKvcResponseBlock(int index, const CKvcControl& control) {
  CEcran* screen = GetScreen();
  CQuestionnaireDocument* document = m_document.GetQuestionnaireDocument();
  if (!screen || !document || index < 0 || index >= screen->GetNbreElement()) return -1;
  const CElement& element = *screen->GetAdrElement(index);
  if ((element.m_type != kElemSingle && element.m_type != kElemMultiple) || !control.m_acceptsResponseBlocks)
    return -1;
  // The whole question is selected, then shown as one response block.
  const std::int32_t question = element.GetCodeQuestion();
  std::vector<int> selection;
  for (int i = 0; i < screen->GetNbreElement(); ++i)
    if (!screen->GetAdrElement(i)->EstSupprime() && screen->GetAdrElement(i)->GetCodeQuestion() == question)
      selection.push_back(i);
  SetSelection(selection);
  Refresh();
  std::vector<int> elements;
  ObArray<CObjet> saved;
  CDWordArray positions;
  // The call fills `elements` with the converted indexes, and `saved` and `positions` with what
  // the undo step needs.
  if (!ConvertQuestionElements(kElemResponseBlock, -1, elements, saved, positions) || elements.empty()) {
    SetSelection({});
    return -1;
  }
  if (!saved.empty())
    document->AddUndoAction(std::make_unique<CScreenAction>(CScreenAction::kElements, std::move(saved),
                                                            std::move(positions), m_document.GetScreenIndex()));
  // The view is rebuilt before the selection names an index of the converted screen.
  RebuildView();
  SetSelection({elements.front()});
  m_document.RefreshTabView();
  return elements.front();
}

// Opens the element's property sheet on its media page with the resource already filled in. The
// edits start from a copy, so the drop itself writes nothing to the element here.
void CScreenView::ShowResourceElementSheet(int resource, int index) {
  CEcran* screen = GetScreen();
  if (!screen || index < 0 || index >= screen->GetNbreElement()) return;
  CElement copy(*screen->GetAdrElement(index));
  // A label made for the drop holds the resource already: OK alone adds no step.
  const bool chosen = copy.GetResource() != resource;
  // Set only after the comparison above, which would otherwise find the two resources equal every
  // time.
  copy.SetResource(resource);
  // The set receives the copy by address; the copy outlives the sheet, which closes in the inner
  // block.
  auto set = std::make_shared<CElementEditSet>(std::vector<const CElement*>{&copy}, std::vector<int>{index}, this);
  {
    CElementPropertySheet sheet(set, {EElementPage::General, EElementPage::Html, EElementPage::Media}, this);
    // The dropped resource is the copy's already: OK applies it as a choice would.
    auto* media = dynamic_cast<CMultimediaPropertyPage*>(sheet.Page(EElementPage::Media));
    if (media && chosen) media->SetResourceChosen();
    // A negative index, for a missing media page, falls back to the first page.
    sheet.DoModal(std::max(0, sheet.IndexOf(EElementPage::Media)));
  }
  UpdateVirtualSize();
  Refresh();
  m_document.RefreshTabView();
}


}  // namespace duvodi
