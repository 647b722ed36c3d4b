#include "platform/ui/TaskDialogLayout.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace platform::ui {

const std::vector<CTaskDialogCommonButton>& TaskDialogCommonButtons() {
  static const std::vector<CTaskDialogCommonButton> table = {
      {"OK", "OK", TDCBF_OK_BUTTON, TD_IDOK},
      {"&Yes", "&Oui", TDCBF_YES_BUTTON, TD_IDYES},
      {"&No", "&Non", TDCBF_NO_BUTTON, TD_IDNO},
      {"&Retry", "&Réessayer", TDCBF_RETRY_BUTTON, TD_IDRETRY},
      {"Cancel", "Annuler", TDCBF_CANCEL_BUTTON, TD_IDCANCEL},
      {"&Close", "&Fermer", TDCBF_CLOSE_BUTTON, TD_IDCLOSE},
  };
  return table;
}

std::string StripTaskDialogLinks(std::string text) {
  for (std::size_t at; (at = text.find("</A>")) != std::string::npos;) text.erase(at, 4);
  for (std::size_t at; (at = text.find("<A HREF=")) != std::string::npos;) {
    const std::size_t end = text.find('>', at);
    if (end == std::string::npos) break;
    text.erase(at, end - at + 1);
  }
  return text;
}

const CTaskItem* CTaskDialogLayout::Find(ETaskElement element, int nth) const {
  for (const auto& item : items)
    if (item.element == element && nth-- == 0) return &item;
  return nullptr;
}

namespace {

// A caption as shown: "&&" is one ampersand, a single one only marks the key.
std::string WithoutPrefix(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
    }
    out += text[i];
  }
  return out;
}

struct CExtent {
  int width = 0, height = 0;
};

// Greedy word wrap at limit pixels; lines broken at "\n" too. A word wider
// than the limit stands alone on its line.
CExtent Wrapped(const CTextMeasurer& measurer, std::string_view text, const CTextFont& font, int limit) {
  CExtent extent;
  if (text.empty()) return extent;
  const int lineHeight = measurer.LineHeight(font);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view paragraph = text.substr(start, end - start);
    std::string line;
    int lines = 0;
    std::size_t pos = 0;
    auto flush = [&] {
      extent.width = std::max(extent.width, measurer.Measure(line, font).width);
      ++lines;
      line.clear();
    };
    while (pos < paragraph.size()) {
      std::size_t space = paragraph.find(' ', pos);
      if (space == std::string_view::npos) space = paragraph.size();
      const std::string_view word = paragraph.substr(pos, space - pos);
      std::string tryLine = line.empty() ? std::string(word) : line + " " + std::string(word);
      if (!line.empty() && measurer.Measure(tryLine, font).width > limit) {
        flush();
        line = std::string(word);
      } else {
        line = std::move(tryLine);
      }
      pos = space + 1;
    }
    flush();
    extent.height += lines * lineHeight;
    start = end + 1;
  }
  return extent;
}

int OneLine(const CTextMeasurer& measurer, std::string_view text, const CTextFont& font) {
  return measurer.Measure(WithoutPrefix(text), font).width;
}

std::pair<std::string, std::string> TitleAndNote(const std::string& text) {
  const std::size_t at = text.find('\n');
  if (at == std::string::npos) return {text, {}};
  return {text.substr(0, at), text.substr(at + 1)};
}

}  // namespace

CTaskDialogLayout LayoutTaskDialog(const CTaskDialogConfig& config, const CTaskDialogMetrics& metrics,
                                   const CTextMeasurer& measurer, bool expanded,
                                   std::string_view programName) {
  CTaskDialogLayout layout;
  const std::uint32_t flags = config.flags;
  const bool links = flags & TDF_ENABLE_HYPERLINKS;
  const bool commandLinks = flags & TDF_USE_COMMAND_LINKS;
  const bool linkIcons = !(flags & TDF_USE_COMMAND_LINKS_NO_ICON);
  const bool footerArea = flags & TDF_EXPAND_FOOTER_AREA;
  const bool hasIcon = config.mainIcon != 0;
  const bool hasFooterIcon = config.footerIcon != 0;
  const CTextFont& font = metrics.normalFont;
  CTextFont large = font;
  large.points *= 1.5;

  layout.windowTitle = config.windowTitle.empty() ? std::string(programName) : config.windowTitle;
  layout.expandedCaption = config.expandedControlText.empty() ? "Hide &details <<" : config.expandedControlText;
  layout.collapsedCaption = config.collapsedControlText.empty() ? "See &details >>" : config.collapsedControlText;
  auto measured = [&](const std::string& text) { return links ? StripTaskDialogLinks(text) : text; };
  const std::string content = measured(config.content);
  const std::string information = measured(config.expandedInformation);
  const std::string footer = measured(config.footer);
  const ETaskItemKind textKind = links ? ETaskItemKind::LinkText : ETaskItemKind::Text;

  // Available width and the text limit.
  const int available = config.width != 0 ? config.width * metrics.baseUnitX / 8 : metrics.monitorWidth / 2 + 80;
  int limit = available - (hasIcon ? 52 : 20);

  // The button row: custom buttons (unless shown as command links), then the common ones in table order.
  std::vector<CTaskDialogButton> row;
  if (!commandLinks) row = config.buttons;
  for (const auto& common : TaskDialogCommonButtons())
    if (config.commonButtons & common.flag) row.push_back({common.id, std::string(common.caption)});
  if (row.empty() && config.buttons.empty()) row.push_back({TD_IDOK, "OK"});
  int widest = 0, tallest = 0;
  for (const auto& button : row) {
    widest = std::max(widest, OneLine(measurer, button.text, font));
    tallest = std::max(tallest, measurer.LineHeight(font));
  }
  const int buttonWidth = 32 + widest, buttonHeight = 10 + tallest;
  const int count = static_cast<int>(row.size());
  const int rowWidth = count > 0 ? (buttonWidth + 8) * count - 8 : 0;
  if (rowWidth > limit) limit = rowWidth + 20;
  int nextId = 0;
  for (const auto& button : config.buttons) nextId = std::max(nextId, button.id);
  for (const auto& button : config.radioButtons) nextId = std::max(nextId, button.id);
  for (const auto& button : row) nextId = std::max(nextId, button.id);
  ++nextId;

  // The text column.
  int column = 0;
  auto widen = [&](int width) { column = std::max(column, width); };
  widen(Wrapped(measurer, config.mainInstruction, large, limit).width);
  widen(Wrapped(measurer, content, font, limit).width);
  widen(Wrapped(measurer, information, font, limit).width);
  widen(Wrapped(measurer, config.verificationText, font, limit).width);
  widen(Wrapped(measurer, footer, font, limit).width);
  if (commandLinks)
    for (const auto& button : config.buttons) {
      const auto [title, note] = TitleAndNote(button.text);
      const int extra = 46 + (linkIcons ? 0 : 20);
      widen(OneLine(measurer, title, large) + extra);
      widen(Wrapped(measurer, note, font, limit).width + extra);
    }
  const int columnWidth = 1 + column;
  const int left = hasIcon ? 52 : 10;
  const int right = left + columnWidth;
  layout.clientWidth = std::max(rowWidth + 20, right + 10);

  int bottom = 5;
  auto add = [&](ETaskItemKind kind, ETaskElement element, int id, std::string text, CTaskRect rect,
                 bool advance = true) -> CTaskItem& {
    layout.items.push_back({kind, element, id, std::move(text), rect, {}, true, false});
    if (advance) bottom = rect.Bottom() + 5;
    return layout.items.back();
  };
  auto textBlock = [&](const std::string& shown, const std::string& measuredText, const CTextFont& f,
                       ETaskItemKind kind, ETaskElement element) {
    if (shown.empty()) return;
    const int height = Wrapped(measurer, measuredText, f, columnWidth).height;
    add(kind, element, nextId++, shown, {left, bottom + 5, columnWidth, height});
  };

  if (hasIcon) add(ETaskItemKind::Text, ETaskElement::MainIcon, nextId++, {}, {10, 14, 32, 32}, false);
  textBlock(config.mainInstruction, config.mainInstruction, large, ETaskItemKind::Text, ETaskElement::MainInstruction);
  textBlock(config.content, content, font, textKind, ETaskElement::Content);
  const bool hasInformation = !config.expandedInformation.empty();
  if (hasInformation && !footerArea) {
    const int height = Wrapped(measurer, information, font, columnWidth).height;
    auto& item = add(textKind, ETaskElement::ExpandedInformation, nextId++, config.expandedInformation,
                     {left, bottom + 5, columnWidth, height}, expanded);
    item.visible = expanded;
  }
  if (flags & (TDF_SHOW_PROGRESS_BAR | TDF_SHOW_MARQUEE_PROGRESS_BAR))
    add(ETaskItemKind::ProgressBar, ETaskElement::ProgressBar, nextId++, {},
        {left, bottom + 5, layout.clientWidth - 10 - left, 14});
  if (!config.radioButtons.empty()) {
    int top = bottom + 5;
    bool first = true;
    for (const auto& radio : config.radioButtons) {
      const int height = measurer.LineHeight(font);
      auto& item = add(ETaskItemKind::RadioButton, ETaskElement::RadioButton, radio.id, radio.text,
                       {left + 10, top, columnWidth - 10, height});
      item.group = first;
      first = false;
      top += height;
    }
  }
  if (commandLinks && !config.buttons.empty()) {
    int top = bottom + 5;
    for (const auto& button : config.buttons) {
      const auto [title, note] = TitleAndNote(button.text);
      const int titleHeight = measurer.LineHeight(large);
      const int noteWidth = columnWidth - (linkIcons ? 46 : 20);
      const int height = note.empty() ? titleHeight + 20
                                      : titleHeight + 25 + Wrapped(measurer, note, font, noteWidth).height;
      add(ETaskItemKind::PushButton, ETaskElement::CommandLink, button.id, button.text,
          {left, top, columnWidth, height});
      top += height;
    }
  }
  if (hasIcon) bottom = std::max(bottom, 14 + 32 + 5);

  const bool hasVerification = !config.verificationText.empty();
  if (count > 0 || hasInformation || hasVerification) {
    const int separator = bottom + 5;
    layout.separators.push_back(separator);
    bottom = separator + 5;
    if (count > 0) {
      const int top = separator + 10;
      int x = layout.clientWidth - 10 - rowWidth;
      for (const auto& button : row) {
        auto& item = add(ETaskItemKind::PushButton, ETaskElement::Button, button.id, button.text,
                         {x, top, buttonWidth, buttonHeight});
        item.group = true;
        x += buttonWidth + 8;
      }
    }
    if (hasInformation) {
      const int width = 32 + std::max(OneLine(measurer, layout.expandedCaption, font),
                                      OneLine(measurer, layout.collapsedCaption, font));
      add(ETaskItemKind::PushButton, ETaskElement::ExpandoButton, nextId++,
          expanded ? layout.expandedCaption : layout.collapsedCaption,
          {10, bottom + 5, width, 10 + measurer.LineHeight(font)});
    }
    if (hasVerification) {
      const int height = Wrapped(measurer, config.verificationText, font, right - 10).height;
      add(ETaskItemKind::CheckBox, ETaskElement::Verification, nextId++, config.verificationText,
          {10, bottom + 5, right - 10, height});
    }
  }
  if (!config.footer.empty() || hasFooterIcon) {
    const int separator = bottom + 5;
    layout.separators.push_back(separator);
    const int top = separator + 10;
    const int textLeft = hasFooterIcon ? 31 : 10;
    const int height = config.footer.empty() ? 0 : Wrapped(measurer, footer, font, right - textLeft).height;
    if (hasFooterIcon)
      add(ETaskItemKind::Text, ETaskElement::FooterIcon, nextId++, {},
          {10, height > 16 ? top + (height - 16) / 2 : top, 16, 16});
    if (!config.footer.empty())
      add(textKind, ETaskElement::Footer, nextId++, config.footer, {textLeft, top, right - textLeft, height});
  }
  if (hasInformation && footerArea) {
    const int top = bottom + 15;
    const int height = Wrapped(measurer, information, font, right - 10).height;
    if (expanded) layout.separators.push_back(top - 10);
    auto& item = add(textKind, ETaskElement::ExpandedInformation, nextId++, config.expandedInformation,
                     {10, top, right - 10, height}, expanded);
    item.visible = expanded;
  }
  layout.clientHeight = bottom;

  auto toUnits = [&](const CTaskRect& r) {
    return CTaskRect{r.x * 4 / metrics.baseUnitX, r.y * 8 / metrics.baseUnitY, r.width * 4 / metrics.baseUnitX,
                     r.height * 8 / metrics.baseUnitY};
  };
  for (auto& item : layout.items) item.dialogUnits = toUnits(item.pixels);
  layout.dialogWidth = layout.clientWidth * 4 / metrics.baseUnitX;
  layout.dialogHeight = layout.clientHeight * 8 / metrics.baseUnitY;

  layout.style = TD_WS_POPUP | TD_WS_VISIBLE | TD_WS_CAPTION | TD_DS_MODALFRAME;
  if (flags & TDF_POSITION_RELATIVE_TO_WINDOW) layout.style |= TD_DS_CENTER;
  if (flags & TDF_CAN_BE_MINIMIZED) layout.style |= TD_WS_MINIMIZEBOX;
  const bool hasCancel = config.commonButtons & TDCBF_CANCEL_BUTTON;
  if ((flags & TDF_ALLOW_DIALOG_CANCELLATION) || hasCancel) layout.style |= TD_WS_SYSMENU;
  if (flags & TDF_RTL_LAYOUT) layout.exStyle = TD_WS_EX_RIGHT | TD_WS_EX_RTLREADING;

  // The default button: the one asked for, else the first push button added.
  for (const auto& item : layout.items) {
    const bool push = item.element == ETaskElement::CommandLink || item.element == ETaskElement::Button;
    if (!push) continue;
    if (config.defaultButton == 0 || item.id == config.defaultButton) {
      layout.defaultButton = item.id;
      break;
    }
  }
  return layout;
}

}  // namespace platform::ui
