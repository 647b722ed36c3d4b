/*
 * Writes a questionnaire as an RTF document. ExportToRTF opens the writer, reads the data map if
 * positions are wanted, writes the header and lets CExporter walk the elements. The elements form
 * a flat list in which each is followed by its sub-elements, so the walk recurses over index
 * ranges and steps over what a call has handled. SWalk carries the heading level and the enclosing
 * repetitions downwards by copy, while the running number is shared between siblings. Captions,
 * response numbers and data positions are all worked out from these two and the options.
 */
#include "authoring/export/QuestionnaireExport.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <unordered_map>
#include <vector>

#include "authoring/export/DataMap.h"
#include "authoring/export/RTFExport.h"
#include "authoring/export/RoutingDescription.h"
#include "authoring/settings/RTFExportOptions.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/HTMLText.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"

namespace duvodi {

namespace {

// Style names handed to the writer. Comments, routings, responses and childless chapters are left
// out when the writer lacks their style.
constexpr const char* kQuestionStyle = "Question";
constexpr const char* kResponseStyle = "Réponse";
constexpr const char* kNormalStyle = "Normal";
constexpr const char* kCommentStyle = "Commentaire";
constexpr const char* kEntryBoxStyle = "EntryBox";
constexpr const char* kChapterStyle = "Chapitre";
constexpr const char* kRoutingStyle = "Filtre";
// The Wingdings check boxes (bytes 71 and 6D), each after its Unicode
// character (U+2751, U+274D), which readers without Wingdings draw instead.
constexpr const char* kSquare = "\\u10065\\'71";
constexpr const char* kCircle = "\\u10061\\'6D";

// Six significant digits without trailing zeros and independent of the locale: 2.50 gives "2.5",
// 1234567 gives "1.23457e+06".
std::string G(double value) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

// A caption in a table cell: its HTML runs' text (references decoded),
// escaped, line breaks as cell paragraphs.
std::string CellText(const std::string& caption) {
  std::vector<CHTMLRun> runs;
  ParseHTMLText(caption, CHTMLFont(), runs);
  std::string text;
  for (const auto& run : runs) text += run.m_lineBreak ? std::string("\r\n") : run.m_text;
  return CRTFExport::Escape(text);
}

// An empty list on either side means no restriction. Otherwise one shared id is enough: with 1 and
// 2 selected, an element for 2 and 5 passes and one for 5 alone does not.
bool PassesVersions(const CDWordArray& selected, const CDWordArray& own) {
  if (selected.empty() || own.empty()) return true;
  for (auto id : own)
    if (std::find(selected.begin(), selected.end(), id) != selected.end()) return true;
  return false;
}

// What the walk carries from an element to the elements inside it.
struct SWalk {
  int depth = 0;
  std::vector<int> loops;           // index of the enclosing repeated loop at each depth
  std::vector<std::string> labels;  // label of that loop's current repetition
  int level = 1;
  // Parallel to loops and labels: for each enclosing repetition, its index from 0 and the number
  // of repetitions.
  std::vector<int> positions, counts;

  // Numbers the current repetition across all enclosing loops, the innermost running fastest.
  // Positions 1 and 2 in loops of 3 and 4 repetitions give 1 * 4 + 2 = 6. A count of 0 is taken as
  // 1, and the result is capped so that it fits an int.
  int PositionIndex() const {
    long long p = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
      long long factor = 1;
      for (std::size_t j = i + 1; j < counts.size(); ++j) factor *= std::max(counts[j], 1);
      p += static_cast<long long>(positions[i]) * factor;
    }
    return static_cast<int>(std::min<long long>(p, 1 << 30));
  }
  // Returns an extended copy, so the caller's walk is untouched and can serve for the next
  // repetition. The four lists must grow together, since they are read by the same depth.
  SWalk Inside(int loop, std::string label, int position, int count) const {
    SWalk w = *this;
    ++w.depth;
    w.loops.push_back(loop);
    w.labels.push_back(std::move(label));
    w.positions.push_back(position);
    w.counts.push_back(count);
    return w;
  }
};

// A table column: a box for one response, an empty cell to write in, or the place in the data
// file.
struct SColumn {
  enum Kind { kBox, kBlank, kPosition } kind;
  std::string label;
  const CQuestion* question = nullptr;
};

class CExporter {
 public:
  // The arguments are kept by reference or pointer and have to outlive the exporter. Routings are
  // grouped by starting question once here, in list order, so that Routings need not search them
  // all for each element.
  CExporter(CRTFExport& writer, const CQuestionnaire& q, const CRTFExportOptions& options,
            const CDWordArray& versions, const CDataMap* map)
      : m_w(writer), m_q(q), m_options(options), m_versions(versions), m_map(map) {
    for (int i = 0; i < q.GetNbreFiltre(); ++i)
      m_routingsByStart[q.GetFiltre(i).GetCodeQuestionDepart()].push_back(i);
    m_wingdings = writer.GetFontIndex("Wingdings");
  }

  // The range includes last. The number is taken by value: siblings advance this copy one after
  // another, and the caller's own number does not move.
  void ExportElements(int first, int last, const SWalk& walk, std::string number) {
    for (int i = first; i <= last && i < m_q.GetNbreQuestion();) {
      const int n = m_q.GetSubQuestionCount(i);
      if (Exported(m_q.GetQuestion(i))) ExportElement(i, n, walk, number);
      // Steps over the sub-elements, which ExportElement has already written or which are left out
      // together with their parent.
      i += n + 1;
    }
  }

 private:
  bool Exported(const CQuestion& e) const {
    return PassesVersions(m_versions, e.GetVersions()) &&
           (m_options.m_invisibleExported || e.m_visible);
  }

  void ExportElement(int i, int n, const SWalk& walk, std::string& number) {
    const CQuestion& e = m_q.GetQuestion(i);
    if (e.EstChapitre())
      ExportChapter(i, n, e, walk, number);
    else if (e.EstQuestion())
      ExportQuestion(i, n, e, walk, number);
    else if (e.EstBoucle())
      ExportLoop(i, n, e, walk, number);
  }

  // ---- Pieces ----
  void Style(const char* name) { m_w.ApplyStyle(name); }
  void NormalPar() {
    Style(kNormalStyle);
    m_w.WriteLine("\\par");
  }
  // Generated text: escaped as captions are, but no HTML.
  void Plain(const std::string& text) { m_w.WriteLine(CRTFExport::Escape(text)); }
  // Without the comment style the text is dropped rather than written in whatever style is
  // current.
  void Comment(const std::string& text) {
    if (!m_w.ApplyStyle(kCommentStyle)) return;
    Plain(text);
    m_w.WriteParagraphEnd();
  }
  // The option decides just whether the number is shown; callers advance it either way.
  std::string Numbered(const std::string& number, const std::string& caption) const {
    return m_options.m_autoNumbering ? number + " " + caption : caption;
  }
  // The braces form an RTF group, so the switch to the symbol font ends with the box and does not
  // reach the text after it.
  std::string BoxPrefix(bool circle) const {
    return "{\\f" + std::to_string(m_wingdings) + " \\tab" + (circle ? kCircle : kSquare) +
           "\\tab}";
  }

  std::string Caption(const CQuestion& e, const SWalk& walk) const {
    // Placeholders are resolved after the template is filled in, so they work both in captions and
    // in the template itself.
    return ResolvePlaceholders(ApplyCaptionTemplate(m_options.m_questionCaption, e), walk);
  }

  // "??Q5??" is the current label of the enclosing repeated loop Q5, else Q5.
  std::string ResolvePlaceholders(const std::string& text, const SWalk& walk) const {
    std::string out;
    std::size_t at = 0;
    while (true) {
      const std::size_t open = text.find("??", at);
      const std::size_t close = open == std::string::npos ? open : text.find("??", open + 2);
      // An opening mark without a closing one is ordinary text, and the rest is copied as it
      // stands.
      if (close == std::string::npos) {
        out += text.substr(at);
        return out;
      }
      out += text.substr(at, open - at);
      const std::string shortcut = text.substr(open + 2, close - open - 2);
      std::string replacement = shortcut;
      const int index = m_q.FindQuestionByShortcut(shortcut);
      for (std::size_t d = 0; index >= 0 && d < walk.loops.size(); ++d)
        if (walk.loops[d] == index) replacement = walk.labels[d];
      out += replacement;
      // The scan goes on behind the closing mark in the source text, so a label that holds
      // question marks is not resolved again.
      at = close + 2;
    }
  }

  // The element's responses; without any of its own, those of the question
  // it is linked to (a loop over the brands chosen earlier).
  const ObArray<CModalite>& AllResponses(const CQuestion& e) {
    // An element with responses of its own shows those: its link only
    // narrows them while interviewing.
    if (e.GetNbreModalite() > 0 || e.GetNbreModaliteIncludingLinkedQuestions() == 0)
      return e.GetModalites();
    // Filled on first use. An unordered_map keeps its elements in place when it grows, so the
    // returned reference stays valid while other elements are added.
    auto [it, added] = m_linkedResponses.try_emplace(&e);
    if (added) e.DonnerModalites(it->second, true);
    return it->second;
  }
  std::vector<const CModalite*> Responses(const CQuestion& e) {
    std::vector<const CModalite*> out;
    for (const auto& r : AllResponses(e))
      if (PassesVersions(m_versions, r->GetVersions())) out.push_back(r.get());
    return out;
  }
  // The position counts from 1 in the full list, not the one filtered by version, so a response
  // keeps its number whatever versions are exported: if the second of three is left out, the third
  // is still 3. Zero means not found.
  int PositionOf(const CQuestion& e, const CModalite* r) {
    const ObArray<CModalite>& all = AllResponses(e);
    for (std::size_t k = 0; k < all.size(); ++k)
      if (all[k].get() == r) return static_cast<int>(k) + 1;
    return 0;
  }
  std::string ResponseText(const CQuestion& e, const CModalite* r,
                           const std::vector<std::string>* entryCodes) {
    // Entry codes go before automatic numbers. The codes are matched by position in the full list,
    // so they must have been fetched for all responses and not for the filtered ones.
    const int position = PositionOf(e, r);
    if (entryCodes && position > 0 && position <= static_cast<int>(entryCodes->size()))
      return (*entryCodes)[static_cast<std::size_t>(position - 1)] + " " + r->GetShortCaption();
    if (m_options.m_responseAutoNumbering)
      return std::to_string(position) + " " + r->GetShortCaption();
    return r->GetShortCaption();
  }

  void RotationNote(const CQuestion& e) {
    static const char* const kNotes[] = {
        "Randomiser les réponses", "Permuter circulairement les réponses",
        "Inverser l'ordre des réponses", "Afficher les réponses par ordre alphabétique"};
    // The type serves as an index less one, so values outside 1 to 4 have to be turned away here.
    if (!m_options.m_rotation || e.m_rotationType < 1 || e.m_rotationType > 4) return;
    if (!m_w.ApplyStyle(kCommentStyle)) return;
    Plain(kNotes[e.m_rotationType - 1]);
  }

  std::string Columns(const CDataMapCol& col, int p) const {
    // With start 10 and width 2, repetition 3 begins at 10 + 3 * 2 = 16 and gives "16-17"; with
    // width 1 it gives "13". The product is taken in 64 bits because the repetition index can be
    // large.
    const long long s = col.m_start + static_cast<long long>(p) * col.m_width;
    if (col.m_width == 1) return std::to_string(s);
    return std::to_string(s) + "-" + std::to_string(s + col.m_width - 1);
  }

  void Position(const CQuestion& e, const SWalk& walk) {
    const CDataMapCol* col = nullptr;
    if (!m_map || !m_map->FindColumn(e, col) || !m_w.HasStyle(kCommentStyle)) return;
    Comment("Position: " + Columns(*col, walk.PositionIndex()));
  }

  // Export mode 1 writes the generated condition and action, 2 just the routing's own description,
  // and 3 the description where there is one and the generated text elsewhere. Mode 0 writes
  // nothing.
  void Routings(const CQuestion& e) {
    if (m_options.m_routingExport == 0 || !m_w.HasStyle(kRoutingStyle)) return;
    bool styled = false;
    // The style is applied at the first routing really written, so an element whose routings are
    // all deleted or filtered out does not switch to it.
    const auto begin = [&] {
      if (!styled) Style(kRoutingStyle);
      styled = true;
    };
    if (auto it = m_routingsByStart.find(e.GetCodeQuestion()); it != m_routingsByStart.end()) {
      for (int index : it->second) {
        const CFiltre& r = m_q.GetFiltre(index);
        if (r.IsDeleted() || !PassesVersions(m_versions, r.GetVersions())) continue;
        const bool own = !r.GetDescription().empty();
        if (m_options.m_routingExport == 1 || (m_options.m_routingExport == 3 && !own)) {
          begin();
          Plain(FormatRoutingCondition(m_q, e, r));
          Plain(FormatRoutingAction(m_q, e, r));
          m_w.WriteParagraphEnd();
        } else if (own && (m_options.m_routingExport == 2 || m_options.m_routingExport == 3)) {
          begin();
          m_w.WriteText(r.GetDescription());
          m_w.WriteParagraphEnd();
        }
      }
    }
    m_w.WriteParagraphEnd();
  }

  // ---- Elements ----
  void ExportChapter(int i, int n, const CQuestion& e, const SWalk& walk, std::string& number) {
    // A chapter without sub-elements is treated as plain text: it takes no number, so the
    // numbering around it runs on. If its style is missing, its routings go too.
    if (n == 0) {
      if (!m_w.ApplyStyle(kChapterStyle)) return;
      m_w.WriteText(Caption(e, walk));
      m_w.WriteParagraphEnd();
      Routings(e);
      NormalPar();
      return;
    }
    number = NextNumber(number);
    m_w.ApplyStyle("Titre " + std::to_string(walk.level));
    m_w.WriteText(Numbered(number, Caption(e, walk)));
    m_w.WriteParagraphEnd();
    NormalPar();
    Routings(e);
    SWalk inner = walk;
    ++inner.level;
    // The ".0" opens a new numbering level: under "2" the range starts from "2.0", and the first
    // numbered element inside becomes "2.1".
    ExportElements(i + 1, i + n, inner, number + ".0");
  }

  void ExportQuestion(int i, int n, const CQuestion& e, const SWalk& walk, std::string& number) {
    number = NextNumber(number);
    Style(kQuestionStyle);
    m_w.WriteText(Numbered(number, Caption(e, walk)));
    m_w.WriteParagraphEnd();
    // The type picks the answer area: response boxes for closed questions, an entry box of one
    // line for types 3 and 5, and one of three lines for type 4. Other types show the caption
    // alone.
    switch (e.GetTypeQuestion()) {
      case 1:
      case 6:
      case 7:
        ClosedBody(e, walk);
        break;
      case 5: {
        // Each bound may be missing on its own, marked by kNotSet, so 0 is a real bound and is
        // printed.
        const bool hasMin = e.m_minimum != nuv::kNotSet, hasMax = e.m_maximum != nuv::kNotSet;
        if (hasMin && hasMax)
          Comment("(doit être " + G(e.m_minimum) + " entre " + G(e.m_maximum) + ")");
        else if (hasMin)
          Comment("(doit être supérieur à " + G(e.m_minimum) + ")");
        else if (hasMax)
          Comment("(doit être inférieur à " + G(e.m_maximum) + ")");
        EntryBox("\\tab\\par", e, walk);
        break;
      }
      case 3:
        EntryBox("\\tab\\par", e, walk);
        break;
      case 4:
        EntryBox("\\tab\\par\\tab\\par\\tab\\par", e, walk);
        break;
      default:
        break;
    }
    NormalPar();
    SWalk inner = walk;
    ++inner.level;
    ExportElements(i + 1, i + n, inner, number + ".0");
  }

  void EntryBox(const char* lines, const CQuestion& e, const SWalk& walk) {
    NormalPar();
    Style(kEntryBoxStyle);
    m_w.WriteLine(lines);
    Position(e, walk);
    Routings(e);
  }

  void ClosedBody(const CQuestion& e, const SWalk& walk) {
    if (e.m_multiple) Comment("(" + std::to_string(e.GetNbMaxReponse()) + " réponses maximum)");
    // Just the list of responses depends on this style; the rotation note, position and routings
    // below are tried in any case.
    if (m_w.HasStyle(kResponseStyle)) {
      Style(kResponseStyle);
      std::vector<std::string> codes;
      if (m_options.m_responseEntryCodes) e.GetStandardEntryCodes(codes, {}, {}, true);
      // Circles mark a single choice, and just when the option asks for them; several answers get
      // squares.
      const std::string prefix = BoxPrefix(!e.m_multiple && m_options.m_radioButton);
      for (const CModalite* r : Responses(e)) {
        m_w.WriteLine(prefix);
        m_w.WriteText(ResponseText(e, r, m_options.m_responseEntryCodes ? &codes : nullptr));
        m_w.WriteParagraphEnd();
      }
      if (e.EstSemiOuverte()) {
        m_w.WriteLine(prefix);
        const std::string other = m_q.GetOtherSpecifyCaption(m_q.GetCurrentLanguage());
        // The open answer is numbered after the full list: with five responses it is 6, even if
        // some of them are left out for the chosen versions.
        m_w.WriteText(m_options.m_responseAutoNumbering
                          ? std::to_string(AllResponses(e).size() + 1) + " " + other
                          : other);
        // Tabs inside a character border draw an empty frame to write the answer in.
        m_w.WriteLine("\\tab{\\chbrdr\\brdrsh\\brdrs\\brdrw10 \\tab \\tab \\tab}");
        m_w.WriteParagraphEnd();
      }
    }
    RotationNote(e);
    Position(e, walk);
    Routings(e);
  }

  void LoopResponses(const CQuestion& e, const std::vector<const CModalite*>& responses) {
    Style(kResponseStyle);
    for (const CModalite* r : responses) {
      m_w.WriteLine(BoxPrefix(false));
      m_w.WriteText(ResponseText(e, r, nullptr));
      m_w.WriteParagraphEnd();
    }
  }

  void ExportLoop(int i, int n, const CQuestion& e, const SWalk& walk, std::string& number) {
    const std::vector<const CModalite*> responses = Responses(e);
    // For types 3 and 4 this decides whether the loop's own question is printed. A hidden type 3
    // loop still exports its contents, while a hidden type 4 loop is left out with everything
    // inside it.
    const bool shown = m_options.m_invisibleExported || e.m_pause;
    switch (e.GetTypeQuestion()) {
      case 1:
        ExportLoopBody(i, n, e, responses, walk, number);
        break;
      case 2:
        // Caption, responses and contents are written once for each answer allowed. On paper it is
        // not known which response was picked, so placeholders inside get a fixed phrase instead
        // of a response's caption.
        for (int k = 0; k < e.GetNbMaxReponse(); ++k) {
          Style(kQuestionStyle);
          m_w.WriteText(Caption(e, walk));
          m_w.WriteParagraphEnd();
          LoopResponses(e, responses);
          m_w.WriteParagraphEnd();
          NormalPar();
          ExportElements(i + 1, i + n,
                         walk.Inside(i, "Dernière réponse sélectionnée", k,
                                     static_cast<int>(AllResponses(e).size())),
                         number);
        }
        break;
      case 3:
        if (shown) {
          number = NextNumber(number);
          Style(kQuestionStyle);
          m_w.WriteText(Numbered(number, Caption(e, walk)));
          m_w.WriteParagraphEnd();
          Comment("(" + std::to_string(e.GetNbMaxReponse()) + " réponses maximum)");
          LoopResponses(e, responses);
          NormalPar();
          Position(e, walk);
          Routings(e);
        }
        ExportLoopBody(i, n, e, responses, walk, number);
        break;
      case 4: {
        if (!shown) break;
        number = NextNumber(number);
        Style(kQuestionStyle);
        m_w.WriteText(Caption(e, walk));
        m_w.WriteParagraphEnd();
        Comment("(doit être inférieur à " + G(e.GetNbMaxReponse()) + ")");
        NormalPar();
        Style(kEntryBoxStyle);
        m_w.WriteLine("\\tab\\par");
        NormalPar();
        Position(e, walk);
        Routings(e);
        // Labels count from 1 and positions from 0: with a maximum of 3, the label "3" goes with
        // position 2.
        for (int c = 1; c <= e.GetNbMaxReponse(); ++c)
          ExportElements(i + 1, i + n,
                         walk.Inside(i, std::to_string(c), c - 1, e.GetNbMaxReponse()), number);
        break;
      }
      default:
        break;
    }
  }

  void ExportLoopBody(int i, int n, const CQuestion& loop,
                      const std::vector<const CModalite*>& responses, const SWalk& walk,
                      std::string& number) {
    // Tries to lay the loop out as one table, with responses as rows and the answers of the
    // questions inside as columns. The columns are collected first, because their number decides
    // whether a table is possible.
    std::vector<SColumn> columns;
    bool repeated = false;
    int visible = 0;
    const CQuestion* lastVisible = nullptr;
    for (int j = i + 1; j <= i + n;) {
      const CQuestion& sub = m_q.GetQuestion(j);
      const int span = m_q.GetSubQuestionCount(j);
      // An invisible element is skipped with all its sub-elements. A visible one advances the
      // index by one, so the elements inside it are looked at as well.
      if (!(m_options.m_invisibleExported || sub.m_visible)) {
        j += span + 1;
        continue;
      }
      ++visible;
      ++j;
      // A loop inside this one cannot be shown as columns and forces the repeated layout.
      if (sub.EstBoucle()) {
        repeated = true;
        continue;
      }
      if (!sub.EstQuestion()) continue;
      lastVisible = &sub;
      const int type = sub.GetTypeQuestion();
      bool positioned = false;
      if (type == 1 || type == 6 || type == 7) {
        for (const CModalite* r : Responses(sub))
          columns.push_back({SColumn::kBox,
                             m_options.m_responseAutoNumbering
                                 ? std::to_string(PositionOf(sub, r)) + " " + r->GetShortCaption()
                                 : r->GetShortCaption(),
                             &sub});
        if (sub.EstSemiOuverte()) {
          const std::string other = m_q.GetOtherSpecifyCaption(m_q.GetCurrentLanguage());
          columns.push_back({SColumn::kBlank,
                             m_options.m_responseAutoNumbering
                                 ? std::to_string(AllResponses(sub).size() + 1) + " " + other
                                 : other,
                             &sub});
        }
        positioned = true;
      } else if (type == 3 || type == 4 || type == 5) {
        columns.push_back({SColumn::kBlank, Caption(sub, walk), &sub});
        positioned = true;
      }
      const CDataMapCol* col = nullptr;
      // A position column is added just for questions the data map has placed, so no column stays
      // empty from top to bottom for want of a position.
      if (positioned && m_options.m_datamap && m_map && m_map->FindColumn(sub, col))
        columns.push_back({SColumn::kPosition, "Position", &sub});
    }
    // Too wide or nested: the contents are written out once per response, with its caption as the
    // label for placeholders. With a limit of 8, two questions of five responses each make 10
    // columns and end up here.
    if (repeated || static_cast<int>(columns.size()) > m_options.m_maxColumns) {
      for (std::size_t r = 0; r < responses.size(); ++r)
        ExportElements(i + 1, i + n,
                       walk.Inside(i, responses[r]->GetShortCaption(), static_cast<int>(r),
                                   static_cast<int>(responses.size())),
                       number);
      return;
    }
    std::string title = Caption(loop, walk);
    // With a single visible element its caption becomes the title. Blank headings are then cleared
    // because they would repeat it; box headings stay, since they name the responses.
    if (visible == 1 && lastVisible) {
      title = Caption(*lastVisible, walk);
      if (title.empty() && n > 0) title = Caption(m_q.GetQuestion(i + 1), walk);
      for (auto& c : columns)
        if (c.kind == SColumn::kBlank) c.label.clear();
    }
    number = NextNumber(number);
    Style(kQuestionStyle);
    m_w.WriteText(Numbered(number, title));
    m_w.WriteParagraphEnd();
    NormalPar();
    Style(kResponseStyle);
    // One more row for the headings and one more column for the row captions: three responses and
    // four columns make 4 by 5, or 20 cells.
    const int rows = static_cast<int>(responses.size()) + 1,
              cols = static_cast<int>(columns.size()) + 1;
    std::vector<std::string> cells;
    cells.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    // The empty corner cell. The cells run row by row, so each pass below must add exactly one
    // cell per column, even an empty one, or all later cells would shift.
    cells.emplace_back();
    for (const auto& c : columns) cells.push_back(CellText(c.label));
    const int base = walk.PositionIndex();
    for (std::size_t r = 0; r < responses.size(); ++r) {
      cells.push_back(CellText(responses[r]->GetShortCaption()));
      for (const auto& c : columns) {
        const CDataMapCol* col = nullptr;
        // The table's box has no tabs around it, unlike BoxPrefix, because the cell already sets
        // its place.
        if (c.kind == SColumn::kBox)
          cells.push_back("{\\f" + std::to_string(m_wingdings) + kSquare + "}");
        else if (c.kind == SColumn::kBlank)
          cells.emplace_back();
        else if (m_map && m_map->FindColumn(*c.question, col))
          cells.push_back(Columns(*col, base + static_cast<int>(r)));
        else
          cells.emplace_back();
      }
    }
    // Relative widths: row captions and columns to write in get three times the room of boxes and
    // positions. There must be one weight per column, the caption column included.
    std::vector<int> weights{3};
    for (const auto& c : columns) weights.push_back(c.kind == SColumn::kBlank ? 3 : 1);
    m_w.WriteTable(rows, cols, cells, weights, 1);
    RotationNote(loop);
    NormalPar();
  }

  CRTFExport& m_w;
  const CQuestionnaire& m_q;
  const CRTFExportOptions& m_options;
  const CDWordArray& m_versions;
  // Null when positions are not wanted or could not be read, so it is tested before each use.
  const CDataMap* m_map;
  std::unordered_map<std::int32_t, std::vector<int>> m_routingsByStart;
  // Responses taken over from linked questions, kept here because Responses hands out pointers to
  // them.
  std::unordered_map<const CQuestion*, ObArray<CModalite>> m_linkedResponses;
  int m_wingdings = 0;
};

// Letter case does not matter, so "Survey.QES" passes; a path of fewer than four characters does
// not.
bool EndsWithQes(const std::string& path) {
  if (path.size() < 4) return false;
  return CStaticTools::ToLower(path.substr(path.size() - 3)) == "qes";
}

}  // namespace

// Raises the last part by one: "0" gives "1", "2.0" gives "2.1" and "2.9" gives "2.10". If the
// last part is not a number, from_chars leaves the value at 0 and the result ends in 1.
std::string NextNumber(const std::string& number) {
  const std::size_t dot = number.rfind('.');
  const std::string head = dot == std::string::npos ? std::string() : number.substr(0, dot + 1);
  const std::string tail = dot == std::string::npos ? number : number.substr(dot + 1);
  long value = 0;
  std::from_chars(tail.data(), tail.data() + tail.size(), value);
  return head + std::to_string(value + 1);
}

std::string ApplyCaptionTemplate(const std::string& pattern, const CQuestion& question) {
  if (pattern.empty()) return question.GetLongCaption();
  // A question without a short caption shows its long one here, so the word ShortCaption does not
  // leave a gap.
  const std::string& shortCaption =
      question.GetShortCaption().empty() ? question.GetLongCaption() : question.GetShortCaption();
  // One pass, so that a caption holding one of the three words stays as it is.
  std::string out;
  // None of the three words begins another, so the order of the tests does not matter. For a
  // question with the shortcut Q5, "Shortcut: LongCaption" gives "Q5: " and its long caption. Near
  // the end compare takes just what is left, so it cannot read past the pattern.
  for (std::size_t at = 0; at < pattern.size();) {
    if (pattern.compare(at, 11, "LongCaption") == 0) {
      out += question.GetLongCaption();
      at += 11;
    } else if (pattern.compare(at, 12, "ShortCaption") == 0) {
      out += shortCaption;
      at += 12;
    } else if (pattern.compare(at, 8, "Shortcut") == 0) {
      out += question.GetShortcut();
      at += 8;
    } else {
      out += pattern[at++];
    }
  }
  return out;
}

bool ExportToRTF(const std::string& path, const CQuestionnaire& questionnaire,
                 const CRTFExportOptions& options, const CDWordArray& versions,
                 const std::string& questionnairePath, std::string* error) {
  CRTFExport writer(path);
  // The current language is used unless it is 0, in which case the default one is.
  const std::uint32_t language = questionnaire.GetCurrentLanguage()
                                     ? questionnaire.GetCurrentLanguage()
                                     : questionnaire.GetDefaultLanguage();
  if (!writer.OpenDocument(static_cast<int>(language))) {
    if (error) error->clear();  // the writer has shown why
    return false;
  }
  std::unique_ptr<CDataMap> map;
  // The positions come from the questionnaire's database file, so there is nothing to read unless
  // the path names one.
  if (options.m_datamap && EndsWithQes(questionnairePath)) {
    map = std::make_unique<CDataMap>(questionnaire, questionnairePath);
    // Positions are an extra: if they cannot be read, the map is dropped and the export goes on
    // without them.
    if (!map->ReadColumnsDefinition()) map.reset();
  }
  writer.WriteHeader(questionnaire, options);
  CExporter exporter(writer, questionnaire, options, versions, map.get());
  // Starting from "0" makes the first numbered element "1". With no elements the last index is -1,
  // and the loop does not run.
  exporter.ExportElements(0, questionnaire.GetNbreQuestion() - 1, SWalk(), "0");
  return writer.CloseDocument(error);
}

}  // namespace duvodi
