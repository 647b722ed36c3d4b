// The one step by which the formatting commands put HTML tags into a mail's
// source: a selection is wrapped in the pair, otherwise the opening or the
// closing tag goes in at the caret, as the kind of tag is closed or open.
#pragma once

#include <string>

namespace postrel {

struct SourceEdit {
  std::string text;
  long selStart = 0;  // characters, as the text box counts them
  long selLength = 0;
};

// `edit` is the source with its selection; `open` says whether a tag of this
// kind was opened at the caret and not closed yet, and is updated.
void InsertTagPair(SourceEdit& edit, const std::string& openTag, const std::string& closeTag,
                   bool& open);
// `insert` in place of the selection; the caret ends behind it.
void ReplaceSelection(SourceEdit& edit, const std::string& insert);
// The selection (maybe empty) between the two tags, still selected.
void WrapSelection(SourceEdit& edit, const std::string& openTag, const std::string& closeTag);
// The first body tag's background colour set to `colour` (its bgcolor
// replaced, or added); false when the source has no body tag.
bool SetBodyColour(std::string& html, const std::string& colour);
// Where an insertion at `pos` goes in an HTML source: `pos` itself inside the
// body's content, else just before "</body>" (or the end of a body left
// open); `pos` when the source has no body tag.
long BodyInsertionPoint(const std::wstring& html, long pos);

}  // namespace postrel
