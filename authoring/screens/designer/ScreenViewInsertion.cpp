// The screen view's insertion commands, each one undo step: a label, an
// action button or a broadcast control for the dominant element's question,
// a no-answer button, a response or hierarchical filter; and the addition
// of elements that they and the paste share.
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

// Adds a label tied to no question, near the screen's top left corner. It takes the look of the
// screen's group when the group index is valid, and otherwise a fixed rectangle of 1500 by 300
// twips.
void CScreenView::InsertLabel() {
  CEcran* screen = GetScreen();
  CQuestionnaireDocument* document = m_document.GetQuestionnaireDocument();
  CQuestionnaire* questionnaire = document ? document->GetCurrentQuestionnaire() : nullptr;
  if (!screen || !questionnaire) return;
  auto label = std::make_unique<CElement>(kElemLabel);
  const int group = screen->GetGroup();
  if (group >= 0 && group < questionnaire->GetScreenGroupCount()) {
    CScreenTextHeights heights;
    CScreenGeneration generation(questionnaire, heights);
    generation.SetSettings(&questionnaire->GetAdrScreenGroup(group)->GetGenerationSettings());
    generation.ApplyLabelSettings(*label, 150, 150);
  } else {
    label->m_rect = CRectDouble(150, 150, 1500, 300);
  }
  label->SetLibelle("&nbsp;");
  label->m_captionFromQuestionnaire = false;
  std::vector<std::unique_ptr<CElement>> one;
  one.push_back(std::move(label));
  // Ownership passes to AddElements, which also records the undo step and selects the label.
  AddElements(std::move(one));
}

// The question comes from the first selected element alone; the rest of the selection plays no
// part. Two commands have their own branch, and any other value makes a label showing the
// question's long caption.
void CScreenView::InsertForQuestion(unsigned command) {
  CEcran* screen = GetScreen();
  CQuestionnaireDocument* document = m_document.GetQuestionnaireDocument();
  CQuestionnaire* questionnaire = document ? document->GetCurrentQuestionnaire() : nullptr;
  if (!screen || !questionnaire || m_selection.empty()) return;
  const std::int32_t id = screen->GetAdrElement(m_selection.front())->GetCodeQuestion();
  CQuestion* question = nullptr;
  // A zero code means the element serves no question, so there is nothing to insert for.
  if (id == 0 || !questionnaire->FindQuestionById(id, question) || !question) return;
  std::unique_ptr<CElement> element;
  if (command == kInsertBroadcast) {
    // Below its source, 500 twips down.
    element = std::make_unique<CElement>(kElemBroadcast);
    // The source's rectangle is copied for its position only, since the size is replaced just
    // after. The shift counts from the source's top edge: a source at (300, 600) puts the new
    // element at (300, 1100), whatever its height.
    element->m_rect = screen->GetAdrElement(m_selection.front())->m_rect;
    element->m_rect.Translate(0, 500);
    element->m_rect.m_width = 1500;
    element->m_rect.m_height = 550;
    element->SetLibelle("File.wav");
    element->m_captionFromQuestionnaire = false;
  } else if (command == kInsertActionButton) {
    element = std::make_unique<CElement>(kElemActionButton);
    const int group = screen->GetGroup();
    CScreenTextHeights heights;
    CScreenGeneration generation(questionnaire, heights);
    // A screen outside any group takes the default presentation.
    CGenerationSettings defaults;
    // The settings are passed by address, so `defaults` is declared at branch level to be still
    // alive when ApplyButtonSettings runs.
    generation.SetSettings(group >= 0 && group < questionnaire->GetScreenGroupCount()
                               ? &questionnaire->GetAdrScreenGroup(group)->GetGenerationSettings()
                               : &defaults);
    generation.ApplyButtonSettings(*element, 150, 150);
    element->SetLibelle("...");
  } else {
    element = std::make_unique<CElement>(kElemLabel);
    element->m_rect = CRectDouble(150, 150, 1500, 300);
    element->m_backColour = screen->m_backColour;
    element->SetLibelle(question->GetLongCaption());
  }
  // Common to the three branches: this code is what ties the new element to the question.
  element->SetCodeQuestion(id);
  std::vector<std::unique_ptr<CElement>> one;
  one.push_back(std::move(element));
  AddElements(std::move(one));
}

namespace {

// The last selected element of one of `kinds`, or -1.
int LastSelectedOf(const CEcran& screen, const std::vector<int>& selection,
                   std::initializer_list<std::int16_t> kinds) {
  // Walks backwards so that the latest selected match wins: with {2, 5, 9} selected and only 2 and
  // 5 of a wanted kind, the result is 5.
  for (auto it = selection.rbegin(); it != selection.rend(); ++it)
    if (std::find(kinds.begin(), kinds.end(), screen.GetAdrElement(*it)->GetType()) != kinds.end())
      return *it;
  return -1;
}

// Whether a live element of `kind` (and, when given, of `response`) serves the question.
bool HasLiveElement(const CEcran& screen, std::int32_t question, std::int16_t kind,
                    std::optional<std::int32_t> response = {}) {
  for (int i = 0; i < screen.GetNbreElement(); ++i) {
    const CElement& e = *screen.GetAdrElement(i);
    // Deleted elements stay in the screen's list, so they must be ruled out or a removed button
    // would block a new one. Without a `response`, any response code matches.
    if (!e.EstSupprime() && e.GetCodeQuestion() == question && e.GetType() == kind &&
        (!response || e.GetCodeModalite() == *response))
      return true;
  }
  return false;
}

}  // namespace

// The selection only supplies the question and the place beside which the button goes. What gets
// created depends on the question's type, not on the type of the selected element.
void CScreenView::InsertNoAnswer() {
  CEcran* screen = GetScreen();
  CQuestionnaireDocument* document = m_document.GetQuestionnaireDocument();
  CQuestionnaire* questionnaire = document ? document->GetCurrentQuestionnaire() : nullptr;
  if (!screen || !questionnaire) return;
  const int source =
      LastSelectedOf(*screen, m_selection,
                     {kElemSingle, kElemMultiple, kElemNumeric, kElemOpen, kElemRank, kElemGauge});
  if (source < 0) return;
  const CElement& from = *screen->GetAdrElement(source);
  CQuestion* question = nullptr;
  if (!questionnaire->FindQuestionById(from.GetCodeQuestion(), question) || !question) return;
  // The question itself must allow a no-answer; the user is told when it does not.
  if (!question->m_allowDK) {
    AfxMessageBox(kNoAnswerRefused, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // A numeric or open question gets a dedicated button. A question with responses gets a
  // single-choice element carrying the response code -1 instead.
  std::int16_t kind = 0;
  bool twice = false;
  if (question->EstNumeriqueLibre() || question->EstOuverte()) {
    kind = kElemNoAnswerButton;
    twice = HasLiveElement(*screen, from.GetCodeQuestion(), kElemNoAnswerButton);
  } else if (question->EstAModalite()) {
    kind = kElemSingle;
    // The -1 matters here: the question's ordinary responses may be kElemSingle elements too, and
    // without it any of them would pass for an existing no-answer.
    twice = HasLiveElement(*screen, from.GetCodeQuestion(), kElemSingle, -1);
  } else {
    return;
  }
  if (twice) {
    AfxMessageBox(kNoAnswerTwice, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  auto element = std::make_unique<CElement>(kind);
  // Placed 300 twips to the right of the source, with the same top and height: a source at x 600
  // and 1500 wide gives x 2400.
  element->m_rect = CRectDouble(from.m_rect.m_x + from.m_rect.m_width + 300, from.m_rect.m_y, 1500,
                                from.m_rect.m_height);
  element->m_showEntryCode = false;
  element->m_responseStyle = 1;
  element->m_backColour = screen->m_backColour;
  std::string caption;
  // The built-in caption serves when the string table cannot supply one.
  if (!platform::strings::LoadString(63483, caption)) caption = "Non-R\xC3\xA9ponse";
  element->SetLibelle(caption);
  element->SetCodeQuestion(from.GetCodeQuestion());
  // Must stay the same code as the one searched for above, or a second no-answer would no longer
  // be noticed.
  element->SetCodeModalite(-1);
  std::vector<std::unique_ptr<CElement>> one;
  one.push_back(std::move(element));
  AddElements(std::move(one));
}

// A kElemResponseFilter is limited to one per question. Any other kind is treated as a
// hierarchical filter, of which a question may have several, told apart by level.
void CScreenView::InsertFilter(std::int16_t kind) {
  CEcran* screen = GetScreen();
  CQuestionnaireDocument* document = m_document.GetQuestionnaireDocument();
  CQuestionnaire* questionnaire = document ? document->GetCurrentQuestionnaire() : nullptr;
  if (!screen || !questionnaire || m_selection.empty()) return;
  const int source = LastSelectedOf(*screen, m_selection,
                                    {kElemResponseCombo, kElemResponseList, kElemResponseBlock});
  if (source < 0) return;
  const CElement& from = *screen->GetAdrElement(source);
  const std::int32_t id = from.GetCodeQuestion();
  CQuestion* question = nullptr;
  if (!questionnaire->FindQuestionById(id, question) || !question) return;
  // Filters work on a list of responses, so a question without one is refused before anything is
  // built.
  if (!question->EstAModalite()) {
    AfxMessageBox(kNeedsResponses, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  auto element = std::make_unique<CElement>(kind);
  // Leaves 30 twips under the source: a top of 900 and a height of 600 give 1530.
  const double below = from.m_rect.m_y + from.m_rect.m_height + 30;
  if (kind == kElemResponseFilter) {
    if (HasLiveElement(*screen, id, kElemResponseFilter)) {
      AfxMessageBox(kFilterTwice, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    element->m_rect = CRectDouble(from.m_rect.m_x, below, from.m_rect.m_width, 300);
    element->m_backColour = screen->m_backColour;
  } else {
    // The first level from 0 to 19 that no live filter of the question holds.
    std::int16_t level = 0;
    // Gaps are filled first: with levels 0, 1 and 3 held, the new filter gets 2. A level freed by
    // deleting its filter is free again, because only live elements count.
    for (; level < 20; ++level) {
      bool taken = false;
      for (int i = 0; i < screen->GetNbreElement() && !taken; ++i) {
        const CElement& e = *screen->GetAdrElement(i);
        // Combos and lists share one numbering, so a list at level 0 sends a new combo to level 1.
        taken = !e.EstSupprime() && e.GetCodeQuestion() == id &&
                (e.GetType() == kElemHierarchicalCombo || e.GetType() == kElemHierarchicalList) &&
                e.m_level == level;
      }
      if (!taken) break;
    }
    // The generation type must match the element kind, as it selects the look and the default
    // width and height used below.
    const int type = kind == kElemHierarchicalCombo ? GenerationCombo : GenerationListBox;
    const int group = screen->GetGroup();
    CGenerationSettings defaults;
    const CGenerationSettings& settings =
        group >= 0 && group < questionnaire->GetScreenGroupCount()
            ? questionnaire->GetAdrScreenGroup(group)->GetGenerationSettings()
            : defaults;
    ApplyGeneratedLook(*element, settings, type);
    // Rectangle and level are written after the generated look, so these values stand whatever the
    // look has set.
    element->m_rect = CRectDouble(from.m_rect.m_x, below, settings.GetGenerationControlWidth(type),
                                  settings.GetGenerationControlHeight(type));
    element->m_level = level;
  }
  // The duplicate test and the level search both go by this code, so a filter without it would be
  // missed at the next insertion.
  element->SetCodeQuestion(id);
  std::vector<std::unique_ptr<CElement>> one;
  one.push_back(std::move(element));
  AddElements(std::move(one));
}

// Takes ownership of the elements, appends them to the screen and leaves exactly them selected. An
// empty list returns early, with the selection untouched and no undo step.
void CScreenView::AddElements(std::vector<std::unique_ptr<CElement>> elements) {
  CEcran* screen = GetScreen();
  CQuestionnaireDocument* questionnaire = m_document.GetQuestionnaireDocument();
  if (!screen || !questionnaire || elements.empty()) return;
  // The step holds each new element deleted: undo hides it, redo shows it.
  ObArray<CObjet> saved;
  CDWordArray positions;
  m_selection.clear();
  for (auto& element : elements) {
    // The copy has to come before the move, which leaves `element` null. Only the copy is marked
    // deleted; the element on the screen stays live.
    auto hidden = std::make_unique<CElement>(*element);
    hidden->SetDeleted(true);
    const int index = screen->AddElement(std::move(element));
    saved.push_back(std::move(hidden));
    // Entry for entry, `positions` tells where each copy in `saved` belongs, so the two lists must
    // grow together.
    positions.push_back(static_cast<std::uint32_t>(index));
    // These four lists run parallel to the screen's elements, and each needs a slot for the new
    // one. ResetTracker comes after them, because it works on the slot at `index`.
    m_rects.emplace_back();
    m_visible.push_back(true);
    m_captions.emplace_back();
    m_blocks.emplace_back();
    ResetTracker(index);
    // The order of addition is kept, so the first element added is the one InsertForQuestion would
    // take next.
    m_selection.push_back(index);
  }
  // One action covers the whole batch: adding three elements is undone in a single step.
  questionnaire->AddUndoAction(
      std::make_unique<CScreenAction>(CScreenAction::kElements, std::move(saved),
                                      std::move(positions), m_document.GetScreenIndex()));
  m_document.RefreshTabView();
  UpdateVirtualSize();
  Refresh();
}

}  // namespace duvodi
