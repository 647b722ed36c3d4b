// The HTML editor's plain-text operations: the ASCII form a text reaches the
// document in, tag and affix stripping, address decoding, CSS lengths, and
// the caption form a question stores (CaptionForm).
#pragma once

#include <string>
#include <string_view>

namespace duvodi::htmledit {

// Characters 1 to 126 as one byte, every other one as "&#x%04X;" (the
// character's UTF-16 units); a NUL ends the text. `text` is UTF-8.
std::string ToAsciiEntities(std::string_view text);
// The content of one enclosing `tag` element, or the trimmed text.
std::string StripOuterTag(std::string_view html, std::string_view tag);
// The text without `affix` at its end (or start), compared without regard to case.
std::string StripAffix(std::string_view text, std::string_view affix, bool atEnd);
// "%41" becomes "A"; a "%" without two hexadecimal digits stays.
std::string UrlDecode(std::string_view text);
// "12pt" 16, "10mm" 38, "2cm" 76, "1pc" 16, "1in" 96, "13px" and "13" 13.
int CssLengthToPixels(std::string_view length);

// The steps that turn the editor body's HTML into the stored caption, in the
// order CaptionForm runs them.
std::string RewriteTag(std::string_view tag, bool& rewritten);
std::string NormalizeTags(std::string_view html);
std::string StripAboutPrefixes(std::string_view html);
std::string ConvertDivsToBreaks(std::string_view html);
std::string TrimEnds(std::string_view html);
std::string CaptionForm(std::string_view bodyHtml);

// Whether an edited body replaces the stored caption: false when its caption
// form equals the caption, the caption with its line breaks flowed into
// single spaces, or with its CR LF read as LF (the browser only re-flowed or
// normalised them).
bool AcceptsEditedBody(const std::string& caption, const std::string& captionForm);

}  // namespace duvodi::htmledit
