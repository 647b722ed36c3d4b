// The captions of the responses the analysis adds ("Don't know", "Not
// asked", "Other", "Total", the classes of interval recodes): a built-in text
// per language group that the user may replace in the settings.
#include "analysis/study/Etude.h"

#include "analysis/study/Settings.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"

#include <array>

namespace zizuzoz {

namespace {

// Built-in texts by group: ENG, FRA, DEU, ITA, ESP. An empty text: the
// group has none (the English text then serves).
struct CaptionKind {
  // Settings section in which a user's replacement text is looked up; renaming it would orphan the
  // texts already stored.
  const char* section;
  // Indexed by language group, in the same order as kGroupKeys.
  std::array<const char*, 5> texts;
};

const CaptionKind kDontKnow{"DK", {"Don't know", "Non réponse", "Keine Antwort", "Non risponde", "No respuesa"}};
const CaptionKind kOther{"Other", {"Other (Specify)", "Autre (préciser)", "Andere", "Altro", "Otro"}};
const CaptionKind kTotal{"Total", {"Total", "Total", "Total", "Totale", "Total"}};
const CaptionKind kNotAsked{"NA", {"Not asked", "Non interrogé", "Nicht Gefragt", "Non interrogato", "Not asked"}};
// The marks must come in the order in which the setter passes its arguments: here the bound (%g),
// then the unit (%s).
const CaptionKind kLessThan{
    "LessThan", {"Less than %g %s", "Moins de %g %s", "Weniger als %g %s", "Meno di %g %s", "Menos de %g %s"}};
const CaptionKind kOrLess{"OrLess", {"%g or less %s", "%g ou moins %s", "%g oder weniger %s", "%g o meno %s",
                                     "%g o menos %s"}};
// Two numbers, then the unit, so its marks read "ggs".
const CaptionKind kFromTo{"FromTo", {"From %g to %g %s", "De %g à %g %s", "Von %g bis %g %s", "Dal %g al %g %s",
                                     "De %g a %g %s"}};
const CaptionKind kMoreThan{
    "MoreThan", {"More than %g %s", "Plus de %g %s", "Mehr als %g %s", "Più di %g %s", "Màs de %g %s"}};
const CaptionKind kOrMore{"OrMore", {"%g or more %s", "%g ou plus %s", "%g oder mehr %s", "%g o più %s",
                                     "%g o màs %s"}};
// German and Italian have no date captions of their own: they read the
// English key and text.
const CaptionKind kBefore{"Before", {"Before %s", "Avant %s", "", "", "Antes de %s"}};
const CaptionKind kOrBefore{"OrBefore", {"%s or before", "%s ou avant", "", "", "%s o antes"}};
const CaptionKind kFromToTime{"FromToTime", {"From %s to %s", "De %s à %s", "Von %s bis %s", "Dal %s al %s",
                                             "De %s a %s"}};
const CaptionKind kAfter{"After", {"After %s", "Après %s", "", "", "Despues %s"}};
const CaptionKind kOrAfter{"OrAfter", {"%s or after", "%s ou après", "", "", "%s o despues"}};

// Entry names inside a section, parallel to CaptionKind::texts: both are indexed by the same group
// number.
const char* kGroupKeys[5] = {"ENG", "FRA", "DEU", "ITA", "ESP"};

// The marks of a format text in order ("gs" for "%g %s"); "%%" is no mark.
std::string Marks(const std::string& text) {
  std::string marks;
  // Stops one character early so that text[i + 1] exists; a lone "%" at the very end is therefore
  // no mark, and Format copies it as it stands.
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '%') {
      // Just the one character after "%" is taken, so "%.1f" yields "." and can't match an
      // expected "g".
      if (text[i + 1] != '%') marks += text[i + 1];
      // Steps over the character after "%", so that in "%%g" the second "%" doesn't start a mark
      // of its own.
      ++i;
    }
  return marks;
}

// One value for a caption: `number` tells whether `value` or `text` is used.
struct Argument {
  bool number;
  double value;
  std::string text;
};

// Formats a text whose marks were checked against the arguments.
std::string Format(const std::string& format, const std::vector<Argument>& args) {
  std::string out;
  // Advances at marks only: "From %g to %g %s" with 5, 10 and "km" gives "From 5 to 10 km".
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 >= format.size()) {
      out += format[i];
      continue;
    }
    char mark = format[++i];
    if (mark == '%') {
      out += '%';
    } else if (next < args.size()) {
      // Arguments are used up in order, and the argument's own kind, not the mark's letter,
      // decides how it is written. A mark beyond the last argument produces nothing.
      const Argument& a = args[next++];
      out += a.number ? CStaticTools::FormatDoubleAsEnglish("%g", a.value) : a.text;
    }
  }
  return out;
}

// Writes one short caption per study language: picks the language's group, takes the stored text
// or else the built-in one, and fills in the arguments. The setters below differ only in the kind
// and arguments they pass.
void SetCaptions(const CEtude& study, CModalite& response, const CaptionKind& kind,
                 const std::vector<Argument>& args) {
  std::string expected;
  // The mark sequence a usable format must have, such as "gs" for a bound and a unit.
  for (const Argument& a : args) expected += a.number ? 'g' : 's';
  for (const auto& language : study.m_languages) {
    int group = CQuestionnaire::GetErrorLanguageFromLanguage(language->GetId());
    // The range test must come first, since it guards the array index. Falling back changes the
    // group itself, so the settings key changes too: a German "Before" caption reads the entry
    // "ENG" and not "DEU".
    if (group < 0 || group > 4 || !*kind.texts[static_cast<std::size_t>(group)]) group = 0;
    std::string builtIn = kind.texts[static_cast<std::size_t>(group)];
    std::string text = GetSettingString(kind.section, kGroupKeys[group], builtIn);
    // A stored text serves as the format only with the built-in marks.
    if (!args.empty() && Marks(text) != expected) text = builtIn;
    // Without arguments the text bypasses Format, so a "%" in a replacement for "Don't know" or
    // "Total" is kept literally and "%%" stays doubled.
    response.SetLocalisedShortCaption(language->GetId(), args.empty() ? text : Format(text, args));
  }
}

Argument Num(double v) { return {true, v, {}}; }
Argument Txt(const std::string& s) { return {false, 0, s}; }

}  // namespace

// This and the next three setters pass no arguments, so a stored replacement is used without any
// check of its marks.
void CEtude::SetDontKnowCaptions(CModalite& r) const { SetCaptions(*this, r, kDontKnow, {}); }
void CEtude::SetOtherCaptions(CModalite& r) const { SetCaptions(*this, r, kOther, {}); }
void CEtude::SetTotalCaptions(CModalite& r) const { SetCaptions(*this, r, kTotal, {}); }
void CEtude::SetNotAskedCaptions(CModalite& r) const { SetCaptions(*this, r, kNotAsked, {}); }
// The argument order here and the mark order in the kind's texts belong together; change one and
// the other must follow in all languages.
void CEtude::SetLessThanCaptions(CModalite& r, double bound, const std::string& unit) const {
  SetCaptions(*this, r, kLessThan, {Num(bound), Txt(unit)});
}
void CEtude::SetOrLessCaptions(CModalite& r, double bound, const std::string& unit) const {
  SetCaptions(*this, r, kOrLess, {Num(bound), Txt(unit)});
}
void CEtude::SetMoreThanCaptions(CModalite& r, double bound, const std::string& unit) const {
  SetCaptions(*this, r, kMoreThan, {Num(bound), Txt(unit)});
}
void CEtude::SetOrMoreCaptions(CModalite& r, double bound, const std::string& unit) const {
  SetCaptions(*this, r, kOrMore, {Num(bound), Txt(unit)});
}
void CEtude::SetFromToCaptions(CModalite& r, double lower, double upper, const std::string& unit) const {
  SetCaptions(*this, r, kFromTo, {Num(lower), Num(upper), Txt(unit)});
}
// Dates arrive as finished text, so the same date string appears in the caption of every language.
void CEtude::SetBeforeCaptions(CModalite& r, const std::string& date) const {
  SetCaptions(*this, r, kBefore, {Txt(date)});
}
void CEtude::SetOrBeforeCaptions(CModalite& r, const std::string& date) const {
  SetCaptions(*this, r, kOrBefore, {Txt(date)});
}
void CEtude::SetAfterCaptions(CModalite& r, const std::string& date) const {
  SetCaptions(*this, r, kAfter, {Txt(date)});
}
void CEtude::SetOrAfterCaptions(CModalite& r, const std::string& date) const {
  SetCaptions(*this, r, kOrAfter, {Txt(date)});
}
// Both times are finished text as well, which makes the expected marks "ss".
void CEtude::SetFromToTimeCaptions(CModalite& r, const std::string& first, const std::string& second) const {
  SetCaptions(*this, r, kFromToTime, {Txt(first), Txt(second)});
}

}  // namespace zizuzoz
