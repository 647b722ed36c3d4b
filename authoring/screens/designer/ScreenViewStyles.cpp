// The screen view's Styles layouts built from the group's settings, each one
// undo step: the horizontal and vertical question tables, the row of entry
// fields of a question, the ranking entries and styles, and the slider themes.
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
#include "authoring/screens/designer/StylesLayout.h"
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

// The group's generation settings of a screen, or the defaults without a group.
CGenerationSettings GroupSettings(const CQuestionnaire& q, const CEcran& screen) {
  // A group index outside the questionnaire's range, such as -1, falls through to default
  // settings. The result is a copy, so a layout works from a snapshot of the group's settings.
  const int group = screen.GetGroup();
  if (group >= 0 && group < q.GetScreenGroupCount()) return q.GetScreenGroup(group).GetGenerationSettings();
  return CGenerationSettings();
}

// What a layout command gathers for its undo step: old states, and hidden
// copies of the elements it adds.
struct StepCopies {
  // The screen is held by reference and must outlive the step. The two lists run in parallel:
  // saved[i] is the state to put back at element index positions[i], so both must grow together.
  CEcran& screen;
  ObArray<CObjet> saved;
  CDWordArray positions;
  // Call this before changing the element, because the copy taken here is what undo brings back.
  void Save(int index) {
    saved.push_back(std::make_unique<CElement>(*screen.GetAdrElement(index)));
    positions.push_back(static_cast<std::uint32_t>(index));
  }
  int Add(std::unique_ptr<CElement> element) {
    // The hidden copy is made before the element is moved into the screen, since the pointer is
    // empty afterwards. If the new element lands at index 12, a deleted copy is recorded for 12,
    // so undoing the step hides it.
    auto hidden = std::make_unique<CElement>(*element);
    hidden->SetDeleted(true);
    const int index = screen.AddElement(std::move(element));
    saved.push_back(std::move(hidden));
    positions.push_back(static_cast<std::uint32_t>(index));
    return index;
  }
  // Save does not look for duplicates, so a caller that may meet an index already recorded asks
  // here first. A second Save would record the changed state as if it were the old one.
  bool Saved(int index) const {
    return std::find(positions.begin(), positions.end(), static_cast<std::uint32_t>(index)) != positions.end();
  }
};

bool IsResponse(const CElement& e) { return e.GetType() == kElemSingle || e.GetType() == kElemMultiple; }

// The leading space lets this be appended directly after another attribute, as the vertical
// headers do after align.
constexpr const char* kCellId = " id=\"col??RESPONSENO??_??ITEMNO??\"";

}  // namespace

std::string CScreenView::GetFirstPlaceholder(const std::string& caption) {
  const std::size_t open = caption.find("??");
  if (open == std::string::npos) return caption;
  const std::string rest = caption.substr(open + 2);
  const std::size_t close = rest.find("??");
  if (close == std::string::npos) return caption;
  // "???" closes after its first mark: the name keeps it.
  const std::size_t length = rest.compare(close + 1, 2, "??") == 0 ? close + 1 : close;
  return "??" + rest.substr(0, length) + "??";
}

// For a question inside a loop, the caption is the shortcut of the first question in the loop
// list, written as a placeholder. Otherwise, or without a questionnaire, it is the first
// placeholder of the given caption.
std::string CScreenView::RowCaption(int questionIndex, const std::string& caption) const {
  CQuestionnaireDocument* document = m_document.GetQuestionnaireDocument();
  const CQuestionnaire* q = document ? document->GetEditedQuestionnaire() : nullptr;
  CListe loops;
  if (q && questionIndex >= 0 && q->IsQuestionInLoop(questionIndex, loops) && !loops.empty())
    return "??" + q->GetQuestion(loops.GetAt(0)).GetShortcut() + "??";
  return GetFirstPlaceholder(caption);
}

// Takes ownership of the screen's earlier properties and of the element states, and records them
// as one undo step. Callers must already have checked that the questionnaire document exists, as
// it is used here without a test.
void CScreenView::RecordWithScreen(std::unique_ptr<CEcran> before, ObArray<CObjet> saved, CDWordArray positions) {
  CQuestionnaireDocument* document = m_document.GetQuestionnaireDocument();
  const int screen = m_document.GetScreenIndex();
  // Two records are needed because the layouts change both the screen's own sub-form mode and its
  // elements. Grouping them makes a single undo restore both.
  ObArray<CObjet> records;
  records.push_back(std::make_unique<CScreenAction>(CScreenAction::kScreens, std::move(before), screen));
  records.push_back(
      std::make_unique<CScreenAction>(CScreenAction::kElements, std::move(saved), std::move(positions), screen));
  document->AddUndoAction(std::make_unique<CScreenAction>(CScreenAction::kGroup, std::move(records)));
  document->SetScreensModified();
  // The view is rebuilt after the step is recorded, so callers clear the selection first and do
  // not touch their element references afterwards.
  RebuildView();
  m_document.RefreshTabView();
}

// Turns the selected label and responses into a table: each response is split into a caption
// header and a bare answer cell, and the question label gives a row caption. Sizes are computed
// first from the untouched elements, then the elements are added and changed.
void CScreenView::LayOutQuestionTable(bool vertical) {
  CEcran* screen = GetScreen();
  CQuestionnaireDocument* document = m_document.GetQuestionnaireDocument();
  CQuestionnaire* q = document ? document->GetEditedQuestionnaire() : nullptr;
  if (!screen || !q || m_selection.empty()) return;
  const CQuestion* question = GetSelectedQuestion(-1, true);
  if (!question) return;
  // A question without responses has no columns to build. The horizontal form refuses it, while
  // the vertical form lays its entry fields out as a row instead.
  if (!question->EstAModalite()) {
    if (!vertical) {
      AfxMessageBox(kNeedsResponses, MB_OK);
      return;
    }
    int index = -1;
    q->FindQuestionById(question->GetCodeQuestion(), index);
    LayOutEntryQuestionRow(index);
    return;
  }
  // The properties are copied before the sub-form mode changes below, otherwise undo would restore
  // the new mode.
  auto before = std::make_unique<CEcran>(q);
  before->CopyProperties(*screen);
  int questionIndex = -1;
  q->FindQuestionById(question->GetCodeQuestion(), questionIndex);
  const CGenerationSettings settings = GroupSettings(*q, *screen);
  int label = -1;
  // Both start at 150, the least values passed to the layout when the selection has no label or
  // its elements end higher or further left.
  double bottom = 150, right = 150;
  std::vector<int> responses;
  for (int index : m_selection) {
    const CElement& e = *screen->GetAdrElement(index);
    if (e.GetType() == kElemLabel) {
      // The first selected label supplies the row caption, but the lowest edge of all the selected
      // labels sets where the table can begin.
      if (label < 0) label = index;
      bottom = std::max(bottom, e.m_rect.GetBottom());
    } else if (IsResponse(e)) {
      // Selection order is kept here and becomes the column order. Selected elements that are
      // neither labels nor responses are left untouched.
      responses.push_back(index);
      right = std::max(right, e.m_rect.GetRight());
    }
  }
  StepCopies step{*screen, {}, {}};
  screen->m_subFormMode = vertical ? 1 : 2;
  // The headers and the row caption are labels: measured in the live
  // label's caption box.
  wxScreenDC dc;
  const CLabelCaptionMeasure measure(dc);
  // One caption per response, in the same order, so that Column(i) later belongs to responses[i].
  // They are read now because the responses' captions are cleared further down.
  std::vector<STableCaption> captions;
  for (int index : responses) {
    const CElement& e = *screen->GetAdrElement(index);
    captions.push_back({e.GetLibelle(), e.m_police, e.m_textColour});
  }
  std::optional<STableCaption> rowCaption;
  if (label >= 0) {
    const CElement& l = *screen->GetAdrElement(label);
    // The caption is measured with the font it will be shown in: the loop item font for the
    // vertical table, whose row label takes that font below, and the label's own font for the
    // horizontal one, which keeps it.
    rowCaption = vertical ? STableCaption{RowCaption(questionIndex, l.GetLibelle()), settings.GetPolice(GenerationLoopItem),
                                          settings.GetGenerationControlForeColour(GenerationLoopItem)}
                          : STableCaption{RowCaption(questionIndex, l.GetLibelle()), l.m_police, l.m_textColour};
  }
  // The namespace is needed because this method has the same name and would hide the free
  // function. A null row caption means that no label was selected.
  const SQuestionTable table =
      duvodi::LayOutQuestionTable(measure, vertical, bottom, right, captions, rowCaption ? &*rowCaption : nullptr);
  const double base = table.m_base, x = table.m_x, w = table.m_step, inset = table.m_inset;
  const double headerWidth = table.m_headerWidth, headerHeight = table.m_headerHeight, rows = table.m_rows;
  const double rowWidth = table.m_rowWidth, columnWidth = table.m_columnWidth, rowHeight = table.m_captionHeight;
  const double shift = table.m_shift;
  for (std::size_t i = 0; i < responses.size(); ++i) {
    const int index = responses[i];
    // The header starts as a copy of the response, so it has to be made while the response still
    // has its caption and formatting.
    auto header = std::make_unique<CElement>(*screen->GetAdrElement(index));
    header->m_type = kElemLabel;
    header->SetCodeElement(0);
    // Position 0 goes to the header elements and position 1 to the row elements, both here and in
    // the entry row layout.
    header->m_subFormPosition = 0;
    header->m_showEntryCode = header->m_suffixEntryOrder = false;
    const double column = table.Column(i);
    if (vertical) {
      header->m_rect = CRectDouble(column + inset, base, headerWidth, headerHeight);
      header->SetHTMLBefore(settings.GetGenerationHTMLBefore(GenerationLabel));
      header->SetHTMLCell(settings.GetGenerationHTMLCell(GenerationLabel) + " align=\"center\"" + kCellId);
      header->SetHTMLAfter(settings.GetGenerationHTMLAfter(GenerationLabel));
      header->SetHTMLLine(settings.GetGenerationHTMLLine(GenerationLabel));
      header->SetHTMLControl(settings.GetGenerationHTMLControl(GenerationLabel));
    } else {
      // The header and its response move down by the same shift, so they stay level with each
      // other.
      header->m_rect.m_y += shift;
      header->SetHTMLBefore("");
      header->SetHTMLCell(kCellId);
    }
    step.Add(std::move(header));
    // The old state is saved after the header is added but before the response changes. This
    // relies on adding an element leaving the earlier indices as they were, since the loop goes on
    // using them.
    step.Save(index);
    CElement& r = *screen->GetAdrElement(index);
    r.SetLibelle("");
    r.m_showEntryCode = r.m_suffixEntryOrder = r.m_captionFromQuestionnaire = false;
    r.m_subFormPosition = 1;
    if (vertical) {
      // The 600 wide answer cell is centred in its column: with a step of 1500 it starts 450 in
      // and leaves 450 on the other side.
      r.m_rect = CRectDouble(column + (w - 600) * 0.5, rows, 600, 300);
      r.SetHTMLCell(settings.GetGenerationHTMLCell(GenerationLoopItem) + " align=\"center\"");
      r.SetHTMLBefore(settings.GetGenerationHTMLBefore(GenerationLoopItem));
      r.SetHTMLAfter(settings.GetGenerationHTMLAfter(GenerationLoopItem));
      r.SetHTMLLine(settings.GetGenerationHTMLLine(GenerationLoopItem));
      r.SetHTMLControl(settings.GetGenerationHTMLControl(GenerationLoopItem));
    } else {
      // Horizontally the responses keep their vertical order and are lined up in one column at x,
      // under the row caption.
      r.m_rect.m_x = x;
      r.m_rect.m_width = columnWidth;
      r.m_rect.m_y += shift;
      r.SetHTMLCell("align=\"center\"");
    }
  }
  // Built for both directions but added further down on a condition. When it is not added, it is
  // simply freed at the end of the method.
  auto headerLabel = std::make_unique<CElement>(kElemLabel);
  headerLabel->m_captionFromQuestionnaire = false;
  headerLabel->m_subFormPosition = 0;
  if (label >= 0) {
    const CElement& l = *screen->GetAdrElement(label);
    auto row = std::make_unique<CElement>(l);
    row->m_type = kElemLabel;
    row->SetCodeElement(0);
    // This repeats the call used for measuring, with the same arguments, so the text shown is the
    // text that was measured.
    row->SetLibelle(RowCaption(questionIndex, l.GetLibelle()));
    row->m_captionFromQuestionnaire = false;
    row->m_subFormPosition = 1;
    if (vertical) {
      row->m_rect = CRectDouble(0, rows, rowWidth, 300);
      row->m_border = settings.GetGenerationBorderStyle(GenerationLoopItem);
      row->m_police = settings.GetPolice(GenerationLoopItem);
      row->SetHTMLLine(" class=\"nuvra-grid-row nuvra-question-??RESPONSENO??\"");
      row->SetHTMLCell(settings.GetGenerationHTMLCell(GenerationLoopItem) + " id=\"qLbl??RESPONSENO??\"");
      row->SetHTMLBefore(settings.GetGenerationHTMLBefore(GenerationLoopItem));
      row->SetHTMLAfter(settings.GetGenerationHTMLAfter(GenerationLoopItem));
      row->m_transparent = settings.IsGenerationControlTransparent(GenerationLoopItem) ? 1 : 0;
      row->m_backColour = settings.GetGenerationControlBackColour(GenerationLoopItem);
      row->m_textColour = settings.GetGenerationControlForeColour(GenerationLoopItem);
      // Replaces the 300 given above with the height the layout worked out for the row.
      row->m_rect.m_height = table.m_rowHeight;
    } else {
      // The caption sits 30 below the question label. The header label shares its top and height
      // and fills the space to its left, stopping 75 short: with x at 3000 it is 2925 wide.
      row->m_rect = CRectDouble(x, l.m_rect.GetBottom() + 30, columnWidth, rowHeight);
      row->SetHTMLCell("align=\"center\" id=\"qLbl??RESPONSENO??\"");
      headerLabel->m_rect = CRectDouble(0, l.m_rect.GetBottom() + 30, x - 75, rowHeight);
    }
    step.Add(std::move(row));
    // The question label stays on the screen as a header element, so its state is saved before its
    // position changes.
    step.Save(label);
    screen->GetAdrElement(label)->m_subFormPosition = 0;
  }
  // The horizontal table has its header label only beside a question label.
  if (vertical) {
    headerLabel->m_rect = CRectDouble(0, base, rowWidth, headerHeight);
    headerLabel->SetHTMLLine(" class=\"nuvra-grid-header\"");
  }
  if (vertical || label >= 0) step.Add(std::move(headerLabel));
  // The conversion is complete and the view is about to be rebuilt, so the selected indices are
  // dropped first. The step's lists are moved out and must not be used after this call.
  m_selection.clear();
  RecordWithScreen(std::move(before), std::move(step.saved), std::move(step.positions));
}

// Lays out a question without responses as one row of entry fields, with a caption on the left and
// a header above. It works on the current selection, and the question index serves only to choose
// the row caption.
void CScreenView::LayOutEntryQuestionRow(int questionIndex) {
  CEcran* screen = GetScreen();
  CQuestionnaireDocument* document = m_document.GetQuestionnaireDocument();
  CQuestionnaire* q = document ? document->GetEditedQuestionnaire() : nullptr;
  if (!screen || !q) return;
  auto before = std::make_unique<CEcran>(q);
  before->CopyProperties(*screen);
  int label = -1;
  double top = 150;
  std::vector<int> entries;
  for (int index : m_selection) {
    const CElement& e = *screen->GetAdrElement(index);
    if (e.GetType() == kElemLabel) {
      if (label < 0) label = index;
      top = std::max(top, e.m_rect.GetBottom());
    } else {
      // Anything selected that is not a label counts as an entry field, unlike in the table
      // layout, which picks out the responses.
      entries.push_back(index);
    }
  }
  // The same mode as the vertical table. The properties were copied above, so undo still has the
  // former value.
  screen->m_subFormMode = 1;
  const CGenerationSettings settings = GroupSettings(*q, *screen);
  StepCopies step{*screen, {}, {}};
  // The row caption is a label: measured in the live label's caption box.
  std::optional<STableCaption> rowCaption;
  if (label >= 0)
    rowCaption = STableCaption{RowCaption(questionIndex, screen->GetAdrElement(label)->GetLibelle()),
                               settings.GetPolice(GenerationLoopItem),
                               settings.GetGenerationControlForeColour(GenerationLoopItem)};
  std::vector<CRectDouble> rects;
  // The rectangles are copied in entry order, so laid.m_entries[i] below is the new place of
  // entries[i].
  for (int index : entries) rects.push_back(screen->GetAdrElement(index)->m_rect);
  wxScreenDC dc;
  const SEntryRow laid = LayOutEntryRow(CLabelCaptionMeasure(dc), top, rects, rowCaption ? &*rowCaption : nullptr);
  // The layout may move the top, and the row and header below are both placed from its value, not
  // from the label's edge.
  top = laid.m_top;
  const std::string rowText = rowCaption ? rowCaption->m_text : std::string();
  const double rowWidth = laid.m_rowWidth, rowHeight = laid.m_rowHeight;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Saved before the caption is cleared and the field is moved, so undo brings back both.
    step.Save(entries[i]);
    CElement& e = *screen->GetAdrElement(entries[i]);
    e.SetLibelle("");
    e.m_rect = laid.m_entries[i];
    e.m_subFormPosition = 1;
  }
  if (label >= 0) {
    const CElement& l = *screen->GetAdrElement(label);
    auto row = std::make_unique<CElement>(l);
    row->m_type = kElemLabel;
    row->SetCodeElement(0);
    row->SetLibelle(rowText);
    // The row starts 500 under the top and the header takes the first 300: with a top of 650, the
    // header covers 650 to 950 and the row begins at 1150.
    row->m_rect = CRectDouble(0, top + 500, rowWidth, rowHeight);
    row->m_captionFromQuestionnaire = false;
    row->m_subFormPosition = 1;
    row->m_border = settings.GetGenerationBorderStyle(GenerationLoopItem);
    row->m_police = settings.GetPolice(GenerationLoopItem);
    row->SetHTMLCell(settings.GetGenerationHTMLCell(GenerationLoopItem) + " id=\"cpt??RESPONSENO??_??ITEMNO??\"");
    row->SetHTMLBefore(settings.GetGenerationHTMLBefore(GenerationLoopItem));
    row->SetHTMLAfter(settings.GetGenerationHTMLAfter(GenerationLoopItem));
    row->m_transparent = settings.IsGenerationControlTransparent(GenerationLoopItem) ? 1 : 0;
    row->m_backColour = settings.GetGenerationControlBackColour(GenerationLoopItem);
    row->m_textColour = settings.GetGenerationControlForeColour(GenerationLoopItem);
    step.Add(std::move(row));
    step.Save(label);
    screen->GetAdrElement(label)->m_subFormPosition = 0;
  }
  // The header is added even when no label was selected. It is given no caption here, and its
  // width follows the caption column so that it stands above it.
  auto header = std::make_unique<CElement>(kElemLabel);
  header->m_rect = CRectDouble(0, top, rowWidth, 300);
  header->m_captionFromQuestionnaire = false;
  header->m_subFormPosition = 0;
  step.Add(std::move(header));
  m_selection.clear();
  RecordWithScreen(std::move(before), std::move(step.saved), std::move(step.positions));
}

// Replaces each selected response of a multiple question with a label and a small rank entry
// beside it. The originals are marked deleted instead of being removed, which keeps the other
// indices valid and lets undo show them again.
void CScreenView::AddRankingEntries() {
  CEcran* screen = GetScreen();
  CQuestionnaireDocument* document = m_document.GetQuestionnaireDocument();
  if (!screen || !document || m_selection.empty()) return;
  const CQuestion* question = GetSelectedQuestion(0, true);
  if (!question) return;
  if (!question->m_multiple) {
    AfxMessageBox("La question doit \xC3\xAAtre multiple", MB_OK);
    return;
  }
  StepCopies step{*screen, {}, {}};
  const std::vector<int> chosen = m_selection;
  for (int index : chosen) {
    if (!IsResponse(*screen->GetAdrElement(index))) continue;
    auto copy = std::make_unique<CElement>(*screen->GetAdrElement(index));
    const CModalite* response = nullptr;
    // The tests run in this order on purpose: the response pointer is read after the search has
    // succeeded. A code of -1, an unknown code or an exclusive response cannot be ranked.
    const bool rankable = copy->GetCodeModalite() != -1 &&
                          question->FindModaliteById(copy->GetCodeModalite(), response) && response &&
                          !response->IsExclusive();
    if (!rankable) {
      copy->m_type = kElemNoAnswerButton;  // an exclusive response beside the rank entries
      step.Add(std::move(copy));
    } else {
      copy->m_type = kElemLabel;
      auto entry = std::make_unique<CElement>(kElemRank);
      // The entry's place is derived from the response's rectangle, and it carries the same
      // question and response codes, which tie the rank to that response.
      entry->m_rect = RankEntryRect(copy->m_rect);
      entry->m_columns = 3;
      entry->m_lines = 1;
      entry->m_transparent = 0;
      entry->m_border = 2;
      entry->SetCodeQuestion(copy->GetCodeQuestion());
      entry->SetCodeModalite(copy->GetCodeModalite());
      step.Add(std::move(copy));
      step.Add(std::move(entry));
    }
    // The original is saved while still visible and hidden afterwards. The copies were taken
    // earlier for the same reason, or they would have been added as deleted elements.
    step.Save(index);
    screen->GetAdrElement(index)->SetDeleted(true);
  }
  m_selection.clear();
  document->AddUndoAction(std::make_unique<CScreenAction>(CScreenAction::kElements, std::move(step.saved),
                                                          std::move(step.positions), m_document.GetScreenIndex()));
  RebuildView();
  m_document.RefreshTabView();
}

// Converts the question's elements to the type the style needs, then adds the style's HTML.
// Numbers keep separate responses, while the buttons, list and drag and drop styles share a single
// response block.
void CScreenView::ApplyRankingStyle(unsigned command) {
  CEcran* screen = GetScreen();
  CQuestionnaireDocument* document = m_document.GetQuestionnaireDocument();
  CQuestionnaire* q = document ? document->GetEditedQuestionnaire() : nullptr;
  if (!screen || !q) return;
  const bool numbers = command == kRankingNumbers;
  std::vector<int> elements;
  StepCopies step{*screen, {}, {}};
  // The conversion fills the element list and the undo lists together. If it refuses or yields
  // nothing, the method stops without recording a step.
  if (!ConvertQuestionElements(numbers ? kElemSingle : kElemResponseBlock, 3, elements, step.saved, step.positions) ||
      elements.empty())
    return;
  if (numbers) {
    for (int index : elements) {
      if (!IsResponse(*screen->GetAdrElement(index))) continue;
      // An element that was already there keeps its old state for undo.
      if (!step.Saved(index)) step.Save(index);
      screen->GetAdrElement(index)->SetHTMLAfter(
          "&nbsp;<span id=\"rankingOutputM??RESPONSENO??_??ITEMNO??\"></span>");
    }
  } else {
    const int blockIndex = elements.front();
    // When the conversion recorded nothing, the block's present state is saved here, before the
    // styling, so that undo has something to restore.
    if (step.saved.empty()) step.Save(blockIndex);
    CElement& block = *screen->GetAdrElement(blockIndex);
    const CRectDouble r = block.m_rect;
    if (command == kRankingButtons) {
      block.SetRBStyleInControl(0, 0, "class=\"nuvra-ranking-button\"");
    } else if (command == kRankingList) {
      block.SetRBStyleInControl(0, 0, "class=\"nuvra-ranking-list\"");
      block.SetRBStyleTD(0, 0, "style=\"display:none\"");
      // The text begins by closing the tag it is inserted into and leaves its last tag open for
      // the surrounding markup to close, so the odd ends have to stay. The block's own cells are
      // hidden and the list appears in the div.
      block.SetHTMLLine("><td><div id=\"nuvra-list-??RESPONSENO??\">Loading...</div></td");
    } else {
      block.SetRBStyleInControl(0, 0, "class=\"nuvra-ranking-dragdrop\"");
      block.SetRBStyleTD(0, 0, "style=\"display:none\"");
      const std::int32_t id = block.GetCodeQuestion();
      const CQuestion* question = nullptr;
      // Without its question the zones keep their least height.
      int responses = 0;
      if (q->FindQuestionById(id, question) && question) {
        std::vector<std::int32_t> codes;
        question->DonnerCodeModalites(codes);
        responses = static_cast<int>(codes.size());
      }
      // The number of responses sets how tall the zones are. The block's new rectangle and both
      // zones come from the same result, so they fit together.
      const SDragDropRanking zones = LayOutDragDropRanking(r, responses);
      block.m_rect = zones.m_block;
      // Zone 0 is the area to drag from and zone 1 the area to drop in. Both are labels tied to
      // the question, and their cell ids carry the question's placeholder.
      for (int zone = 0; zone < 2; ++zone) {
        auto label = std::make_unique<CElement>(kElemLabel);
        label->SetCodeQuestion(id);
        label->SetLibelle("&nbsp;");
        label->m_dynamicCaption = false;
        label->m_htmlFont = true;
        label->m_transparent = 0;
        label->m_border = 1;
        if (zone == 0) {
          label->SetHTMLCell("id=\"nuvra-drag-??RESPONSENO??\"");
          // The layout's units are divided by 15 to get pixels, so a height of 3000 becomes 200
          // pixels. The drag zone alone gets this explicit height.
          label->SetHTMLLine("style=\"height:" + std::to_string(zones.m_height / 15) + "px\"");
          label->m_rect = zones.m_drag;
        } else {
          label->SetHTMLCell("id=\"nuvra-drop-??RESPONSENO??\"");
          label->m_rect = zones.m_drop;
        }
        step.Add(std::move(label));
      }
    }
  }
  m_selection.clear();
  document->AddUndoAction(std::make_unique<CScreenAction>(CScreenAction::kElements, std::move(step.saved),
                                                          std::move(step.positions), m_document.GetScreenIndex()));
  RebuildView();
  m_document.RefreshTabView();
}

// Converts the first usable question of the selection into one slider control. The theme must be a
// valid string, as it is joined into the class attribute: "blue" would give class="nuvra-slider
// blue".
void CScreenView::ApplySliderTheme(const char* theme) {
  CEcran* screen = GetScreen();
  CQuestionnaireDocument* document = m_document.GetQuestionnaireDocument();
  CQuestionnaire* q = document ? document->GetEditedQuestionnaire() : nullptr;
  if (!screen || !q) return;
  const CQuestion* question = nullptr;
  for (int index : m_selection) {
    const std::int32_t id = screen->GetAdrElement(index)->GetCodeQuestion();
    if (id > 0 && q->FindQuestionById(id, question) && question) break;
    // Cleared after each failed try, so that the test after the loop sees a question only when the
    // loop stopped on a match.
    question = nullptr;
  }
  if (!question) return;
  std::vector<int> elements;
  StepCopies step{*screen, {}, {}};
  bool accepted = false;
  // A free numeric question becomes a numeric field and one with responses a combo. Other
  // questions get the message and nothing changes.
  if (question->EstNumeriqueLibre()) {
    accepted = ConvertQuestionElements(kElemNumeric, 4, elements, step.saved, step.positions);
  } else if (question->EstAModalite()) {
    accepted = ConvertQuestionElements(kElemResponseCombo, 1, elements, step.saved, step.positions);
  } else {
    AfxMessageBox(kNeedsResponses, MB_OK);
    return;
  }
  if (!accepted || elements.empty()) return;
  // An element that needed no conversion has no saved state yet, so it is saved before its HTML is
  // replaced.
  if (step.saved.empty()) step.Save(elements.front());
  CElement& slider = *screen->GetAdrElement(elements.front());
  slider.SetHTMLBefore("<div>");
  slider.SetHTMLAfter("</div>");
  slider.SetHTMLControl(std::string("class=\"nuvra-slider ") + theme + "\"");
  m_selection.clear();
  // One undo step covers both the conversion and the slider's HTML, because they share the same
  // lists.
  document->AddUndoAction(std::make_unique<CScreenAction>(CScreenAction::kElements, std::move(step.saved),
                                                          std::move(step.positions), m_document.GetScreenIndex()));
  RebuildView();
  m_document.RefreshTabView();
}

}  // namespace duvodi
