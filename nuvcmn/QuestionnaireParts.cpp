/*
 * Saves and loads a questionnaire as an XML tree, as XML text, as a UTF-16 file and as a binary
 * archive. One table of parts drives these forms: writing goes through it in order after the
 * header fields, and loading picks the entry by the name it finds. A load fills a new
 * questionnaire, attaches its objects, raises the id counters and checks the tree, and only then
 * moves it over the present one, so a failed load leaves the old content in place. Elements and
 * archive blocks with unknown names are kept raw and written back.
 */
#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/ModelSerialize.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/QuestionnaireModel.h"
#include "nuvcmn/QuestionnaireParts.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/XmlText.h"
#include "platform/files/Files.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>


using namespace nuv::detail;

// The access of the parts to the questionnaire's lists.
struct CQuestionnaireIO {
  static ObArray<CQuestion>& Questions(CQuestionnaire& q) { return q.m_questions; }
  static const ObArray<CQuestion>& Questions(const CQuestionnaire& q) { return q.m_questions; }
  static ObArray<CLanguage>& Languages(CQuestionnaire& q) { return q.m_languages; }
  static ObArray<CVersion>& Versions(CQuestionnaire& q) { return q.m_versions; }
  static ObArray<CRevision>& Revisions(CQuestionnaire& q) { return q.m_revisions; }
  static ObArray<CQuestionClass>& Classes(CQuestionnaire& q) { return q.m_questionClasses; }
  static std::map<std::int64_t, std::string>& ErrorMessages(CQuestionnaire& q) { return q.m_customErrorMessages; }
  static std::string& Name(CQuestionnaire& q) { return q.m_name; }
  static void Attach(CQuestionnaire& q) { q.AttachAll(); }
};

namespace {

using IO = CQuestionnaireIO;

// The field visits serve reading and writing alike and so take non-const objects. The const_cast
// is for writers, which must leave the values unchanged.
template <class T>
T& Mutable(const T& t) { return const_cast<T&>(t); }

// ---- Generic list parts ------------------------------------------------------------

// <ListTag><ItemTag .../>...</ListTag> for a list of field-visited objects
// (MarkupSink or TextSink).
template <class Sink, class T>
void WriteList(Sink& out, const char* listTag, const char* itemTag, const ObArray<T>& items) {
  if (items.empty()) return;
  out.Open(listTag);
  for (const auto& item : items) {
    out.Open(itemTag);
    out.Fields(*item);
    out.Close();
  }
  out.Close();
}

// Expects the list element as the current one. The way out at the end matters: the loop in FromXML
// goes on from here to the next part.
template <class T>
void ReadList(CMarkup& xml, const char* itemTag, ObArray<T>& items, int& warnings) {
  items.clear();
  xml.IntoElem();
  while (xml.FindElem(itemTag)) {
    auto item = std::make_unique<T>();
    ReadFields(xml, *item, warnings);
    items.push_back(std::move(item));
  }
  xml.OutOfElem();
}

// ---- Questions -------------------------------------------------------------------------



template <class T>
void ReadChildren(CMarkup& xml, const char* listTag, const char* itemTag, CQuestion& q,
                  int (CQuestion::*add)(std::unique_ptr<T>), int& warnings) {
  // A question without the list is normal, since WriteList leaves out empty ones. The child
  // position is reset so that the search does not depend on where an earlier one stopped.
  xml.ResetChildPos();
  if (!xml.FindChildElem(listTag)) return;
  xml.IntoElem();  // main = list
  xml.IntoElem();  // inside the list
  while (xml.FindElem(itemTag)) {
    auto item = std::make_unique<T>();
    ReadFields(xml, *item, warnings);
    (q.*add)(std::move(item));
  }
  // Two steps out for the two steps in. With one less, the cursor would stay among the question's
  // children and the next search for a Question would look there.
  xml.OutOfElem();
  xml.OutOfElem();
}

template <class Sink>
void WriteQuestions(const CQuestionnaire& qn, Sink& out) {
  // Unlike the other lists, the tag is written even when there are no questions.
  out.Open("Questions");
  for (const auto& q : IO::Questions(qn)) {
    out.Open("Question");
    out.Fields(Mutable(*q));
    WriteList(out, "Responses", "Response", q->GetModalites());
    WriteList(out, "SemiOpens", "SemiOpen", q->GetSemiOpens());
    out.Close();
  }
  out.Close();
}

void ReadQuestions(CQuestionnaire& qn, CMarkup& xml, int& warnings) {
  IO::Questions(qn).clear();
  xml.IntoElem();
  while (xml.FindElem("Question")) {
    auto q = std::make_unique<CQuestion>();
    ReadFields(xml, *q, warnings);
    // The typed pointers select the unique_ptr forms of the two methods and tell ReadChildren
    // which item type to create.
    int (CQuestion::*addModalite)(std::unique_ptr<CModalite>) = &CQuestion::AddModalite;
    int (CQuestion::*addSemiOpen)(std::unique_ptr<CSemiOpen>) = &CQuestion::AddSemiOpen;
    ReadChildren(xml, "Responses", "Response", *q, addModalite, warnings);
    ReadChildren(xml, "SemiOpens", "SemiOpen", *q, addSemiOpen, warnings);
    // Level 1 is the lowest: a 0 or a -3 from the file is raised to 1 and counted as a warning,
    // and the load goes on.
    if (q->m_level < 1) {
      q->m_level = 1;
      ++warnings;
    }
    // AddQuestion would raise the counters; the file's counters are read after.
    q->SetQuestionnaire(&qn);
    IO::Questions(qn).push_back(std::move(q));
  }
  xml.OutOfElem();
  // Done once, when the whole list is in place.
  IO::Attach(qn);
}

void SerializeQuestions(CQuestionnaire& qn, CArchiveVersion& ar, const std::string&) {
  ar.SerializeArray(IO::Questions(qn));
  if (ar.IsLoading()) {
    // Tested before Attach, so that it doesn't meet a null question.
    for (const auto& q : IO::Questions(qn))
      if (!q) throw CArchiveException(CArchiveException::generic, "a question is missing in the archive");
    IO::Attach(qn);
  }
}

// ---- Languages, versions, revisions, classes ---------------------------------------------

template <class T, ObArray<T>& (*List)(CQuestionnaire&)>
struct ListPart {
  // The list accessor is a template argument and not a parameter, so each instance is a plain
  // function with the signature the parts table needs.
  static void Serialize(CQuestionnaire& qn, CArchiveVersion& ar, const std::string&) {
    ar.SerializeArray(List(qn));
    if (ar.IsLoading())
      for (const auto& p : List(qn))
        if (!p) throw CArchiveException(CArchiveException::generic, "an object is missing in the archive");
  }
};

template <class Sink>
void WriteLanguages(const CQuestionnaire& qn, Sink& out) {
  WriteList(out, "Languages", "Language", IO::Languages(Mutable(qn)));
}
void ReadLanguages(CQuestionnaire& qn, CMarkup& xml, int& w) { ReadList(xml, "Language", IO::Languages(qn), w); }
template <class Sink>
void WriteVersions(const CQuestionnaire& qn, Sink& out) {
  WriteList(out, "Versions", "Version", IO::Versions(Mutable(qn)));
}
void ReadVersions(CQuestionnaire& qn, CMarkup& xml, int& w) { ReadList(xml, "Version", IO::Versions(qn), w); }
template <class Sink>
void WriteRevisions(const CQuestionnaire& qn, Sink& out) {
  WriteList(out, "Revisions", "Revision", IO::Revisions(Mutable(qn)));
}
void ReadRevisions(CQuestionnaire& qn, CMarkup& xml, int& w) { ReadList(xml, "Revision", IO::Revisions(qn), w); }
template <class Sink>
void WriteClasses(const CQuestionnaire& qn, Sink& out) {
  WriteList(out, "QuestionClasses", "QuestionClass", IO::Classes(Mutable(qn)));
}
void ReadClasses(CQuestionnaire& qn, CMarkup& xml, int& w) { ReadList(xml, "QuestionClass", IO::Classes(qn), w); }

// ---- Error messages -----------------------------------------------------------------------

template <class Sink>
void WriteErrorMessages(const CQuestionnaire& qn, Sink& out) {
  const auto& m = qn.GetCustomErrorMessages();
  if (m.empty()) return;
  out.Open("ErrorMessages");
  // The map is sorted, so messages are written in ascending key order, whatever the order in which
  // they were set.
  for (const auto& [key, text] : m) out.TextChild("ErrorMessage", "Key", std::to_string(key), text);
  out.Close();
}

void ReadErrorMessages(CQuestionnaire& qn, CMarkup& xml, int& warnings) {
  auto& m = IO::ErrorMessages(qn);
  m.clear();
  xml.ResetChildPos();
  while (xml.FindChildElem("ErrorMessage")) {
    long key;
    // A key that is not a number costs that one message and a warning; the messages after it are
    // still read.
    if (!CStaticTools::EstLong(xml.GetChildAttrib("Key"), key)) {
      ++warnings;
      continue;
    }
    // When a key occurs twice, the later text replaces the earlier one.
    m[key] = xml.GetChildData();
  }
  xml.ResetChildPos();
}

void SerializeErrorMessages(CQuestionnaire& qn, CArchiveVersion& ar, const std::string&) {
  auto& m = IO::ErrorMessages(qn);
  if (ar.IsStoring()) {
    // The count goes first, then key and text in turn. The loading branch reads them in exactly
    // this order, so both must change together.
    ar.WriteCount(static_cast<std::uint32_t>(m.size()));
    for (const auto& [key, text] : m) {
      ar << static_cast<std::int64_t>(key);
      ar.WriteString(text);
    }
  } else {
    m.clear();
    std::uint32_t n = ar.ReadCount();
    for (std::uint32_t i = 0; i < n; ++i) {
      std::int64_t key;
      ar >> key;
      m[key] = ar.ReadString();
    }
  }
}

}  // namespace

// Each writer for the tree and for the text.
#define NUV_PART_WRITERS(Write)                                                             \
  [](const CQuestionnaire& q, CMarkup& xml) {                                               \
    MarkupSink out(xml);                                                                    \
    Write(q, out);                                                                          \
  }

// The order here is the order of writing; readers go by name. A name is both the XML tag and the
// archive block's name, so a renamed part is treated as unknown in existing files. Groups and
// screens refer to each other by index and share one group value, so an export holds both or
// neither.
const std::vector<CQuestionnairePart>& GetQuestionnaireParts() {
  static const std::vector<CQuestionnairePart> parts = {
      {"Languages", CQuestionnairePart::all, NUV_PART_WRITERS(WriteLanguages), &ReadLanguages,
       &ListPart<CLanguage, &IO::Languages>::Serialize, &WriteLanguages<TextSink>},
      {"Versions", CQuestionnairePart::all, NUV_PART_WRITERS(WriteVersions), &ReadVersions,
       &ListPart<CVersion, &IO::Versions>::Serialize, &WriteVersions<TextSink>},
      {"Revisions", CQuestionnairePart::all, NUV_PART_WRITERS(WriteRevisions), &ReadRevisions,
       &ListPart<CRevision, &IO::Revisions>::Serialize, &WriteRevisions<TextSink>},
      {"QuestionClasses", CQuestionnairePart::all, NUV_PART_WRITERS(WriteClasses), &ReadClasses,
       &ListPart<CQuestionClass, &IO::Classes>::Serialize, &WriteClasses<TextSink>},
      {"ErrorMessages", CQuestionnairePart::all, NUV_PART_WRITERS(WriteErrorMessages), &ReadErrorMessages,
       &SerializeErrorMessages, &WriteErrorMessages<TextSink>},
      {"Questions", CQuestionnairePart::questions, NUV_PART_WRITERS(WriteQuestions), &ReadQuestions,
       &SerializeQuestions, &WriteQuestions<TextSink>},
      {"Routings", CQuestionnairePart::all, &WriteRoutingsPart, &ReadRoutingsPart, &SerializeRoutingsPart,
       &WriteRoutingsText},
      {"Resources", CQuestionnairePart::all, &WriteResourcesPart, &ReadResourcesPart, &SerializeResourcesPart,
       &WriteResourcesText},
      {"ScreenGroups", CQuestionnairePart::screens, &WriteScreenGroupsPart, &ReadScreenGroupsPart,
       &SerializeScreenGroupsPart, &WriteScreenGroupsText},
      {"Screens", CQuestionnairePart::screens, &WriteScreensPart, &ReadScreensPart, &SerializeScreensPart,
       &WriteScreensText},
      {"InternetOptions", CQuestionnairePart::all, &WriteInternetOptionsPart, &ReadInternetOptionsPart,
       &SerializeInternetOptionsPart, &WriteInternetOptionsText},
  };
  return parts;
}
#undef NUV_PART_WRITERS

// ---- The questionnaire's XML ------------------------------------------------------------------

namespace {

// The single values of the questionnaire, listed once for the XML tree, the XML text and the
// archive. It holds a reference, so a reading visitor writes straight into the questionnaire and
// the object must not outlive it.
struct HeaderFields {
  CQuestionnaire& q;
  std::int32_t format = 1;
  void Visit(CFieldVisitor& v) {
    v.Field("Format", format);
    v.Field("Name", IO::Name(q));
    v.Field("FileVersionMajor", q.m_fileVersionMajor);
    v.Field("FileVersionMinor", q.m_fileVersionMinor);
    v.Field("LastQuestionId", q.m_lastQuestionId);
    v.Field("LastResponseId", q.m_lastResponseId);
    v.Field("CurrentLanguage", q.m_currentLanguage);
    v.Field("DefaultLanguage", q.m_defaultLanguage);
    v.Field("ReferenceLanguage", q.m_referenceLanguage);
  }
};

// A file with a higher number is still read, with a warning. The archive is stricter and refuses a
// higher layout.
constexpr std::int32_t kXmlFormat = 1;

}  // namespace

void CQuestionnaire::GetQuestionsAsXML(CMarkup& xml, bool withAll, bool withScreens) const {
  xml = CMarkup();
  xml.AddElem("Questionnaire");
  HeaderFields h{Mutable(*this), kXmlFormat};
  XmlFieldWriter w(xml, nullptr);
  // The header fields belong to the root element, so they are written before the cursor goes
  // inside it for the parts.
  h.Visit(w);
  xml.IntoElem();
  for (const auto& part : GetQuestionnaireParts()) {
    // Questions belong to neither group tested here and are written whatever the two flags say.
    if (part.group == CQuestionnairePart::all && !withAll) continue;
    if (part.group == CQuestionnairePart::screens && !withScreens) continue;
    part.writeXML(*this, xml);
  }
  // What FromXML did not know goes back into a full export, so loading and saving does not lose
  // it. A partial export leaves it out.
  if (withAll)
    for (const auto& raw : m_unknownXmlParts) xml.AddSubDoc(raw);
  xml.OutOfElem();
}

// Gives the content of GetQuestionsAsXML without building a tree, which spares memory on large
// questionnaires. The prefix stands unchanged before the root element. Both functions must filter
// the parts in the same way.
std::string CQuestionnaire::GetQuestionsAsXMLText(bool withAll, bool withScreens, std::string_view prefix) const {
  std::string text(prefix);
  XmlTextWriter writer(text);
  TextSink out(writer);
  out.Open("Questionnaire");
  HeaderFields h{Mutable(*this), kXmlFormat};
  XmlTextFieldWriter w(writer, nullptr);
  h.Visit(w);
  // Ends the root's header fields before the first part opens a child element.
  w.Finish();
  for (const auto& part : GetQuestionnaireParts()) {
    if (part.group == CQuestionnairePart::all && !withAll) continue;
    if (part.group == CQuestionnairePart::screens && !withScreens) continue;
    part.writeText(*this, out);
  }
  if (withAll)
    for (const auto& raw : m_unknownXmlParts) writer.Fragment(raw);
  out.Close();
  writer.Finish();
  return text;
}

// Returns false when there is no root element or it has another name. Skipped values and tree
// problems still give true, with the details in the last error, so callers who care must look
// there too.
bool CQuestionnaire::FromXML(CMarkup& xml) {
  xml.ResetPos();
  if (!xml.FindElem()) {
    SetLastError(QuestionnaireError::BadXML, xml.GetErrorText(MessagesInFrench()));
    return false;
  }
  if (xml.GetTagName() != "Questionnaire") {
    SetLastError(QuestionnaireError::NotQuestionnaire,
                 InMessageLanguage("élément racine <", "root element <") + xml.GetTagName() + ">");
    return false;
  }
  CQuestionnaire q;
  // The temporary path is not part of the document. It is carried over by hand because the move at
  // the end replaces the whole object.
  q.m_temporaryPath = m_temporaryPath;
  int warnings = 0;
  // The list outlives a single load, so names left by an earlier one would be reported with this
  // one.
  DamagedTexts().clear();
  HeaderFields h{q};
  XmlFieldReader r(xml, warnings);
  h.Visit(r);
  if (h.format > kXmlFormat) ++warnings;
  const auto& parts = GetQuestionnaireParts();
  xml.IntoElem();
  while (xml.FindElem()) {
    std::string tag = xml.GetTagName();
    bool known = false;
    for (const auto& part : parts)
      if (tag == part.name) {
        part.readXML(q, xml, warnings);
        known = true;
        break;
      }
    // The whole element is kept as text, in the order found, for GetQuestionsAsXML to write back.
    if (!known) q.m_unknownXmlParts.push_back(xml.GetSubDoc());
  }
  xml.OutOfElem();
  q.AttachAll();
  // The result is empty when no id is shared. The tree check runs in that case alone, so the
  // message describes one problem at a time.
  std::string shared = q.RaiseIdCounters();
  std::string tree;
  if (shared.empty() && !q.CheckTree(tree)) shared = tree;  // shared ids are named already
  // Adds one to the count, however many ids are concerned.
  if (!shared.empty()) ++warnings;
  *this = std::move(q);
  // The move is done, so this is the version just loaded. Its message takes precedence over the
  // count of warnings.
  if (GetFileVersion() > kNewestFileVersion) {
    SetLastError(QuestionnaireError::Warnings,
                 InMessageLanguage("écrit par une version plus récente du format", "written by a newer file version"));
  } else if (warnings > 0) {
    std::string text = std::to_string(warnings) + InMessageLanguage(" valeur(s) ignorée(s)", " value(s) skipped");
    std::vector<std::string>& damaged = DamagedTexts();
    // Three warnings with the damaged texts A and B give: 3 value(s) skipped; damaged text: A, B.
    for (std::size_t i = 0; i < damaged.size(); ++i)
      text += (i == 0 ? InMessageLanguage(" ; texte endommagé : ", "; damaged text: ") : ", ") + damaged[i];
    damaged.clear();
    if (!shared.empty()) text += "; " + shared;
    SetLastError(QuestionnaireError::Warnings, text);
  } else {
    ClearLastError();
  }
  return true;
}

// ---- The XML file ------------------------------------------------------------------------------

namespace {

constexpr std::string_view kUnicodeDeclaration = CQuestionnaire::kXmlDeclaration;

// Feeds `text` as UTF-16LE bytes to `sink` in pieces (no big buffer). Runs of
// ASCII are copied directly; the rest goes through ToUTF16 (U+FFFD for bad
// sequences, which never swallow an ASCII byte).
template <class Sink>
void ForEachUtf16Piece(std::string_view text, Sink&& sink) {
  // Limits both the output of one pass and the length of a non-ASCII run, so memory does not grow
  // with the text.
  constexpr std::size_t kPiece = 1 << 16;
  std::string bytes;
  std::size_t i = 0;
  while (i < text.size()) {
    // Room for the worst case. The inner loop starts a step below 131072 bytes of output, and one
    // run of at most 65536 input bytes adds at most 131072 more, as a UTF-8 byte gives no more
    // than one two-byte unit.
    bytes.resize(4 * kPiece + 8);
    char* o = bytes.data();
    char* const full = o + 2 * kPiece;
    while (i < text.size() && o < full) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      // An ASCII byte is its own code unit with a zero high byte: the letter A becomes 41 00.
      if (c < 0x80) {
        *o++ = static_cast<char>(c);
        *o++ = '\0';
        ++i;
        continue;
      }
      std::size_t end = i + 1;
      while (end < text.size() && end - i < kPiece && static_cast<unsigned char>(text[end]) >= 0x80) ++end;
      // A long run is cut between sequences (a run of stray continuation bytes anywhere).
      std::size_t cut = end;
      while (cut < text.size() && cut > i + 1 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
      // With three-byte characters, 65536 bytes hold 21845 of them and one byte more. The cut
      // steps back from 65536 to 65535, where the next character starts. If the walk back reaches
      // the start of the run, there is no lead byte to cut at and the run ends where it was.
      if (cut > i + 1 || cut == end) end = cut;
      for (char16_t u : CStaticTools::ToUTF16(text.substr(i, end - i))) {
        *o++ = static_cast<char>(u & 0xFF);
        *o++ = static_cast<char>(u >> 8);
      }
      i = end;
    }
    bytes.resize(static_cast<std::size_t>(o - bytes.data()));
    // The buffer is used again for the next piece, so the sink must copy what it wants to keep.
    sink(bytes);
  }
}

// UTF-16LE units to UTF-8, as ToUTF8 does (a lone surrogate gives U+FFFD).
void AppendUtf8FromUtf16Le(const unsigned char* in, std::size_t units, std::string& doc) {
  auto unit = [&](std::size_t k) { return static_cast<char32_t>(in[2 * k] | (in[2 * k + 1] << 8)); };
  auto isHigh = [](char32_t u) { return u >= 0xD800 && u <= 0xDBFF; };
  auto isLow = [](char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
  // A first pass counts the bytes so that the text grows once. Both passes must sort the units in
  // the same way, or the second would write more or less than was reserved.
  std::size_t length = 0;
  for (std::size_t k = 0; k < units; ++k) {
    char32_t u = unit(k);
    if (u < 0x80) length += 1;
    else if (u < 0x800) length += 2;
    else if (isHigh(u) && k + 1 < units && isLow(unit(k + 1))) {
      length += 4;
      // The low half belongs to the pair just counted.
      ++k;
    } else {
      // A lone surrogate lands here too: U+FFFD, which replaces it below, also takes three bytes.
      length += 3;
    }
  }
  std::size_t at = doc.size();
  doc.resize(at + length);
  char* o = doc.data() + at;
  for (std::size_t k = 0; k < units; ++k) {
    char32_t c = unit(k);
    if (c < 0x80) {
      *o++ = static_cast<char>(c);
      continue;
    }
    if (isHigh(c) && k + 1 < units && isLow(unit(k + 1))) {
      // D83D DE00 gives 10000 + F400 + 200 = 1F600, in hexadecimal. The increment inside the call
      // also steps over the low half.
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(++k) - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    // Two bytes carry 11 bits, three carry 16 and four the rest. U+00E9 becomes C3 A9: the upper
    // bits 3 go into the lead byte, the lower six, 29, into the second.
    if (c < 0x800) {
      *o++ = static_cast<char>(0xC0 | (c >> 6));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *o++ = static_cast<char>(0xE0 | (c >> 12));
      *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *o++ = static_cast<char>(0xF0 | (c >> 18));
      *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
}

}  // namespace

std::string CQuestionnaire::EncodeXMLFile(std::string_view doc) {
  // The byte order mark by which DecodeXMLFile recognizes UTF-16 in little-endian order.
  std::string out = "\xFF\xFE";
  // Two bytes for the mark and at most two for each input byte, so appending the pieces needs no
  // further allocation.
  out.reserve(2 + (kUnicodeDeclaration.size() + doc.size()) * 2);
  auto append = [&](const std::string& piece) { out += piece; };
  ForEachUtf16Piece(kUnicodeDeclaration, append);
  ForEachUtf16Piece(doc, append);
  return out;
}

// Tries UTF-16 by its mark, then valid UTF-8, then UTF-8 with damage, then ANSI. The bad byte's
// offset is set in the damaged case alone and is npos otherwise. False means that the bytes are
// not taken for text.
bool CQuestionnaire::DecodeXMLFile(std::string_view bytes, std::string& doc, std::size_t* badByte) {
  doc.clear();
  if (badByte) *badByte = std::string_view::npos;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    // An odd last byte is dropped by the division.
    std::size_t units = (bytes.size() - 2) / 2;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes.data()) + 2;
    // The text ends at the first zero unit. Of 1000 units, a zero at index 980 is accepted and one
    // at 979 is refused. For files of 20 units or fewer the distance is not tested.
    std::size_t n = 0;
    while (n < units && (in[2 * n] | in[2 * n + 1]) != 0) ++n;
    // A text much shorter than the file (an early terminator) is not a document.
    if (units > 20 && n < units - 20) return false;
    AppendUtf8FromUtf16Le(in, n, doc);
    return true;
  }
  // Neither UTF-8 nor ANSI text holds a zero byte, so such content is refused and not guessed at.
  if (bytes.find('\0') != std::string_view::npos) return false;
  const std::size_t bom = bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  std::string_view text = bytes.substr(bom);
  // Counted from behind the mark; the mark's length is added for the report, so a bad byte at 10
  // in a file with a mark is reported as 13.
  std::size_t bad = 0;
  if (CStaticTools::IsValidUTF8(text)) {
    doc.assign(text);
  } else if (CStaticTools::ReadDamagedUTF8(text, doc, bad)) {
    // A UTF-8 file with a bad byte: read as UTF-8 still, the byte reported.
    if (badByte) *badByte = bom + bad;
  } else {
    // ANSI comes last because nothing in the bytes identifies it; the stricter forms have to be
    // ruled out first.
    doc = CStaticTools::FromAnsi(bytes);
  }
  return true;
}

// Gives the result of DecodeXMLFile but takes over the buffer when it is already the document, so
// a large file is not held twice. The caller must not rely on the content of bytes afterwards.
bool CQuestionnaire::DecodeXMLFileTaking(std::string&& bytes, std::string& doc, std::size_t* badByte) {
  bool utf16 = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE;
  bool bom = bytes.size() >= 3 && std::string_view(bytes).substr(0, 3) == "\xEF\xBB\xBF";
  // UTF-8 without a BOM, the .qex's form, is the document itself.
  if (!utf16 && !bom && bytes.find('\0') == std::string::npos && CStaticTools::IsValidUTF8(bytes)) {
    doc = std::move(bytes);
    if (badByte) *badByte = std::string_view::npos;
    return true;
  }
  return DecodeXMLFile(bytes, doc, badByte);
}

namespace {

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  // The file was opened at its end, so the position is its size; a negative one means that it
  // could not be told.
  std::streamoff size = in.tellg();
  if (size < 0) return false;
  bytes.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(bytes.data(), size);
  // The file may have become shorter since it was measured, so the buffer is cut to what was
  // really read. Such a short read sets the fail and end flags but not bad, which is why bad is
  // the one tested.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return !in.bad();
}

}  // namespace

// The whole file is built in memory before the disk is touched. The bytes are those of
// EncodeXMLFile, so the two must stay alike.
bool CQuestionnaire::SaveXMLFile(const std::string& path, bool withAll, bool withScreens) {
  std::string doc = GetQuestionsAsXMLText(withAll, withScreens);
  std::string bytes = "\xFF\xFE";
  bytes.reserve(2 + 2 * (kUnicodeDeclaration.size() + doc.size()));
  auto put = [&](const std::string& piece) { bytes += piece; };
  ForEachUtf16Piece(kUnicodeDeclaration, put);
  ForEachUtf16Piece(doc, put);
  doc = std::string();
  // A unique temporary, flushed, renamed over the file: two saves at once
  // leave one of the two whole files.
  std::string why;
  if (!platform::files::WriteFileAtomic(path, bytes, &why)) {
    SetLastError(QuestionnaireError::CannotWrite, path);
    return false;
  }
  // What a killed save left: its temporary, or an older save's fixed name.
  platform::files::RemoveDeadTemporaries(path);
  // For a path ending in a.qex this is a.qex.part. Usually there is no such file, and the failed
  // removal is ignored. The cleanup follows a successful write; a failed save returns before it.
  std::remove((path + ".part").c_str());
  ClearLastError();
  return true;
}

// Reads, decodes, parses and loads, and stops at the first step that fails with an error of its
// own. The questionnaire keeps its content unless FromXML succeeds.
bool CQuestionnaire::ReadXMLFile(const std::string& path) {
  std::string bytes, doc;
  if (!ReadWholeFile(path, bytes)) {
    SetLastError(QuestionnaireError::CannotOpen, path);
    return false;
  }
  std::size_t bad = std::string::npos;
  if (!DecodeXMLFile(bytes, doc, &bad)) {
    SetLastError(QuestionnaireError::NotQuestionnaire, path);
    return false;
  }
  CMarkup xml;
  if (!xml.SetDoc(doc)) {
    SetLastError(QuestionnaireError::BadXML, xml.GetErrorText(MessagesInFrench()));
    return false;
  }
  if (!FromXML(xml)) return false;
  // Added after FromXML, which sets or clears the last error itself and would wipe out an earlier
  // warning.
  if (bad != std::string::npos) AddReadWarning(BadByteWarning(bad));
  return true;
}

// ---- The archive -------------------------------------------------------------------------------

namespace {

constexpr std::uint32_t kArchiveMagic = 0x5453514E;  // "NQST"
// Layouts from 1 up to this number are read; others are refused with an exception.
constexpr std::int32_t kArchiveLayout = 1;

// The size comes from the archive, so the result grows piece by piece and is not allocated in
// advance for a number that may be damaged. A block of 40000 bytes is read as 16384, 16384 and
// 7232.
std::string ReadBlock(CArchiveVersion& ar, std::uint32_t size) {
  std::string out;
  char piece[1 << 14];
  while (size > 0) {
    std::uint32_t k = std::min<std::uint32_t>(size, sizeof piece);
    ar.Read(piece, k);
    out.append(piece, k);
    size -= k;
  }
  return out;
}

}  // namespace

void CQuestionnaire::Serialize(CArchiveVersion& ar, const std::string& folder) {
  // A version of 0 in the archive means that none was set. The inner archives get the resulting
  // number, so the parts see the same version as the outer one.
  int version = ar.m_version ? ar.m_version : kNewestFileVersion;
  const auto& parts = GetQuestionnaireParts();
  if (ar.IsStoring()) {
    ar << kArchiveMagic << kArchiveLayout;
    HeaderFields h{*this, kArchiveLayout};
    ArchiveFieldVisitor v(ar);
    h.Visit(v);
    auto writeBlock = [&](const std::string& name, const std::string& bytes) {
      ar.WriteString(name);
      // The size before the bytes lets a loader take over a block whose name it does not know.
      ar << static_cast<std::uint32_t>(bytes.size());
      ar.Write(bytes.data(), bytes.size());
    };
    // The archive holds all the parts; the filters of the XML forms do not apply here.
    for (const auto& part : parts) {
      CMemoryArchiveStream stream;
      {
        // Closed and destroyed before the bytes are taken, so that nothing is left in its buffer.
        CArchiveVersion inner(&stream, CArchiveVersion::store);
        inner.m_version = version;
        part.serialize(*this, inner, folder);
        inner.Close();
      }
      writeBlock(part.name, stream.GetBytes());
    }
    for (const auto& [name, bytes] : m_unknownArchiveParts) writeBlock(name, bytes);
    // An empty name marks the end for the loading loop, so a part must not have one.
    ar.WriteString("");
    return;
  }
  std::uint32_t magic;
  std::int32_t layout;
  ar >> magic >> layout;
  // Thrown before anything is loaded, so a foreign file leaves the questionnaire as it was.
  if (magic != kArchiveMagic)
    throw CArchiveException(CArchiveException::generic, GetErrorText(QuestionnaireError::BadArchive));
  if (layout < 1 || layout > kArchiveLayout)
    throw CArchiveException(CArchiveException::badSchema, GetErrorText(QuestionnaireError::TooNew));
  CQuestionnaire q;
  q.m_temporaryPath = m_temporaryPath;
  HeaderFields h{q, layout};
  ArchiveFieldVisitor v(ar);
  h.Visit(v);
  for (;;) {
    std::string name = ar.ReadString();
    if (name.empty()) break;
    std::uint32_t size;
    ar >> size;
    std::string bytes = ReadBlock(ar, size);
    const CQuestionnairePart* part = nullptr;
    for (const auto& p : parts)
      if (name == p.name) part = &p;
    if (!part) {
      // Kept under its name as raw bytes, and written after the known parts at the next store.
      q.m_unknownArchiveParts.emplace_back(name, std::move(bytes));
      continue;
    }
    // Each part reads from a stream of its own. One that reads less than its block does not shift
    // the start of the next.
    CMemoryArchiveStream stream(std::move(bytes));
    CArchiveVersion inner(&stream, CArchiveVersion::load);
    inner.m_version = version;
    part->serialize(q, inner, folder);
  }
  // The same closing steps as in FromXML, in the same order and before the move. An exception from
  // a part therefore leaves the present questionnaire unchanged.
  q.AttachAll();
  std::string shared = q.RaiseIdCounters();
  std::string tree;
  if (shared.empty() && !q.CheckTree(tree)) shared = tree;
  *this = std::move(q);
  // Shared ids or a faulty tree do not stop the load: the content is taken over and the last error
  // tells about them.
  if (shared.empty()) ClearLastError();
  else SetLastError(QuestionnaireError::Warnings, shared);
}
