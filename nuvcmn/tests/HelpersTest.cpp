/*
 * Checks the library's small building blocks one by one: property lists, the XML reader and
 * writer, integer lists, runtime classes, the binary archive and the caption map. Many of the
 * tests write with one object and read with a fresh one, so state left in the writer cannot hide a
 * loss. The archive tests also compare exact bytes, which pins the layout itself and not just the
 * agreement of writer and reader. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <stdexcept>

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/PropertyList.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/XMLTool.h"

TEST(PropertyList, TextFormRoundTripsAnyKeyAndValue) {
  CPropertyList p;
  p.SetProperty("To", "a@b.c");
  // The value contains the separators of the text form, a backslash and both line-end characters,
  // so it survives only if they are escaped.
  p.SetProperty("Subject", "x=y; z\\w\nline\r");
  p.SetProperty("Threshold", 3);
  p.SetProperty("Ratio", 0.1);
  p.SetProperty("On", true);
  p.SetProperty("", "empty key");
  p.SetProperty("Empty", "");
  std::string text = p.GetString();
  EXPECT_EQ(text.find('\n'), std::string::npos);
  CPropertyList back(text);
  EXPECT_TRUE(back == p);
  // Writing the parsed list again gives the same text, so the order of the properties is kept too.
  EXPECT_EQ(back.GetString(), text);
  EXPECT_EQ(back.GetPropertyString("Subject"), "x=y; z\\w\nline\r");
  EXPECT_EQ(back.GetPropertyLong("Threshold"), 3);
  EXPECT_EQ(back.GetPropertyShort("Threshold"), 3);
  EXPECT_DOUBLE_EQ(back.GetPropertyDouble("Ratio"), 0.1);
  EXPECT_TRUE(back.GetPropertyBool("On"));
  EXPECT_EQ(back.GetPropertyString("Missing", "def"), "def");
  EXPECT_EQ(back.GetPropertyLong("Subject", -5), -5);  // unreadable -> default
  long l = 0;
  // This form returns nonzero when the property is found and puts the value in the second
  // argument, whose type selects the conversion.
  EXPECT_NE(back.GetProperty("Threshold", l), 0);
  EXPECT_EQ(l, 3);
  std::string s;
  EXPECT_EQ(back.GetProperty("Nope", s), 0);
  // The empty key and the empty value each count as a property.
  EXPECT_EQ(back.GetCount(), 7);
  EXPECT_TRUE(back.RemoveProperty("Empty"));
  EXPECT_FALSE(back.RemoveProperty("Empty"));
  EXPECT_FALSE(back == p);
  // Order does not matter for equality; replacing keeps the place.
  CPropertyList a("x=1;y=2;"), b("y=2;x=1");
  EXPECT_TRUE(a == b);
  a.SetProperty("x", "3");
  EXPECT_EQ(a.GetString(), "x=3;y=2;");
  // Readers accept missing final separators and empty pieces.
  CPropertyList c(";;k=v;;j=w");
  EXPECT_EQ(c.GetCount(), 2);
  EXPECT_EQ(c.GetPropertyString("j"), "w");
}

TEST(PropertyList, CsvForm) {
  CPropertyList p;
  p.SetStringFromCSV("Javascript:\"\",Flash:\"\"");
  EXPECT_EQ(p.GetCount(), 2);
  EXPECT_TRUE(p.HasProperty("Flash"));
  p.SetProperty("Quote", "say \"hi\", ok");
  CPropertyList back;
  back.SetStringFromCSV(p.GetStringAsCSV());
  EXPECT_TRUE(back == p);
  // Quotes inside a value are doubled and the value is quoted as a whole, which keeps its comma
  // from starting a new pair. An empty value is written as two quotes.
  EXPECT_EQ(p.GetStringAsCSV(), "Javascript:\"\",Flash:\"\",Quote:\"say \"\"hi\"\", ok\"");
  std::vector<std::string> names, values;
  back.GetNamesAndValues(names, values);
  EXPECT_EQ(names, (std::vector<std::string>{"Javascript", "Flash", "Quote"}));
  EXPECT_EQ(values[2], "say \"hi\", ok");
}

TEST(Markup, NavigationAndWriting) {
  CMarkup m;
  ASSERT_TRUE(m.AddElem("Questions"));
  EXPECT_FALSE(m.AddElem("Second"));  // one root
  // The new child becomes the current one, so the SetChildAttrib that follows applies to it.
  ASSERT_TRUE(m.AddChildElem("Question", "text & <more>"));
  m.SetChildAttrib("Shortcut", "Q1");
  m.AddChildElem("Question");
  m.SetChildAttrib("Shortcut", "Q2");
  // Enters the second Question, the current child, so Inner ends up under Q2.
  m.IntoElem();
  m.AddChildElem("Inner", "x");
  m.OutOfElem();
  std::string doc = m.GetDoc();
  CMarkup r(doc);
  ASSERT_TRUE(r.FindElem("Questions"));
  ASSERT_TRUE(r.FindChildElem("Question"));
  EXPECT_EQ(r.GetChildAttrib("Shortcut"), "Q1");
  EXPECT_EQ(r.GetChildData(), "text & <more>");
  EXPECT_EQ(r.GetChildAttrib("Absent"), "");
  // Without a name the search moves on to the next child of any tag. Two children exist, so the
  // call after this one fails.
  ASSERT_TRUE(r.FindChildElem());
  EXPECT_EQ(r.GetChildTagName(), "Question");
  EXPECT_FALSE(r.FindChildElem());
  // Goes back before the first child; the two searches that follow then stop at Q2.
  r.ResetChildPos();
  ASSERT_TRUE(r.FindChildElem("Question"));
  ASSERT_TRUE(r.FindChildElem("Question"));
  ASSERT_TRUE(r.IntoElem());
  EXPECT_EQ(r.GetTagName(), "Question");
  EXPECT_EQ(r.GetAttrib("Shortcut"), "Q2");
  ASSERT_TRUE(r.FindChildElem("Inner"));
  EXPECT_EQ(r.GetChildData(), "x");
  ASSERT_TRUE(r.OutOfElem());
  EXPECT_EQ(r.GetTagName(), "Questions");
  // At the root there is nothing to leave, and the call reports that.
  EXPECT_FALSE(r.OutOfElem());
  // Mixed content and declarations.
  CMarkup mixed("<?xml version=\"1.0\" encoding=\"Unicode\" ?>\r\n<a><b>one <i>two</i> three</b></a>");
  // The declaration names an encoding that does not match these 8-bit bytes, and the text is
  // parsed all the same.
  ASSERT_TRUE(mixed.IsWellFormed());
  ASSERT_TRUE(mixed.FindChildElem("b"));
  EXPECT_EQ(mixed.GetChildMixedContentData(), "one <i>two</i> three");
  CMarkup again(mixed.GetDoc());
  ASSERT_TRUE(again.FindChildElem("b"));
  EXPECT_EQ(again.GetChildMixedContentData(), "one <i>two</i> three");
  // Not well-formed.
  CMarkup bad;
  EXPECT_FALSE(bad.SetDoc("<a><b></a>"));
  EXPECT_FALSE(bad.GetError().empty());
  EXPECT_FALSE(bad.IsWellFormed());
  EXPECT_FALSE(bad.FindElem());
  EXPECT_FALSE(bad.SetDoc(""));
  // Attribute values keep line breaks and tabs.
  CMarkup at;
  at.AddElem("a");
  // XML readers replace raw line breaks and tabs in attributes with blanks, so these have to be
  // written as references to come back unchanged.
  at.SetAttrib("v", "l1\r\nl2\tend ");
  CMarkup at2(at.GetDoc());
  at2.FindElem();
  EXPECT_EQ(at2.GetAttrib("v"), "l1\r\nl2\tend ");
  EXPECT_TRUE(at2.RemoveElem());
}

TEST(XMLTool, TypedAttributes) {
  CMarkup m;
  m.AddElem("x");
  CXMLTool::XMLWriteAttrib(m, "b", true);
  CXMLTool::XMLWriteAttrib(m, "i", -12);
  CXMLTool::XMLWriteAttrib(m, "d", -999999.99);
  CXMLTool::XMLWriteAttribOptional(m, "o", -1);
  CXMLTool::XMLWriteAttribOptional(m, "p", 5);
  CXMLTool::XMLWrite(m, "Text", "hello");
  CMarkup r(m.GetDoc());
  r.FindElem();
  bool b = false;
  int i = 0;
  double d = 0;
  EXPECT_TRUE(CXMLTool::XMLReadAttrib(r, "b", b));
  EXPECT_TRUE(b);
  EXPECT_TRUE(CXMLTool::XMLReadAttrib(r, "i", i));
  EXPECT_EQ(i, -12);
  EXPECT_TRUE(CXMLTool::XMLReadAttrib(r, "d", d));
  EXPECT_DOUBLE_EQ(d, -999999.99);
  EXPECT_EQ(CXMLTool::XMLReadAttribOptional(r, "o"), -1);
  EXPECT_EQ(CXMLTool::XMLReadAttribOptional(r, "p"), 5);
  EXPECT_EQ(CXMLTool::XMLReadAttrib(r, "none"), "");
  std::string text;
  EXPECT_TRUE(CXMLTool::XMLRead(r, "Text", text));
  EXPECT_EQ(text, "hello");
  for (const char* t : {"1", "true", "TRUE", "yes"}) EXPECT_TRUE(CXMLTool::TextToBool(t)) << t;
  // "2" counts as false, so this is a match against known words and not a test for nonzero.
  for (const char* t : {"0", "false", "", "no", "2"}) EXPECT_FALSE(CXMLTool::TextToBool(t)) << t;
}

TEST(Liste, ListsAndSortedLists) {
  CListe l{3, 1, 2};
  EXPECT_TRUE(l.EstElement(1));
  EXPECT_FALSE(l.EstElement(4));
  // Find returns a position: 2 is the third element of {3, 1, 2}. A missing value gives -1.
  EXPECT_EQ(l.Find(2), 2);
  EXPECT_EQ(l.Find(9), -1);
  EXPECT_EQ(l, (CListe{3, 1, 2}));
  l.Add(4);
  EXPECT_EQ(l.GetSize(), 4);
  // Sorted and without duplicates: {5, 1, 3, 1} becomes 1, 3, 5. Add returns false for a value
  // already present.
  CListeTriee t{5, 1, 3, 1};
  EXPECT_EQ(t.GetSize(), 3);
  EXPECT_EQ(t.GetAt(0), 1);
  EXPECT_EQ(t.GetAt(2), 5);
  EXPECT_FALSE(t.Add(3));
  EXPECT_TRUE(t.EstElement(5));
  EXPECT_TRUE(t.Remove(5));
  EXPECT_FALSE(t.EstElement(5));
}

TEST(Objet, RuntimeClassesAndDeleteArray) {
  CModalite m;
  EXPECT_STREQ(m.GetRuntimeClass().m_lpszClassName, "CModalite");
  EXPECT_TRUE(m.IsKindOf(CObjet::classCObjet));
  CSemiOpen s;
  // The relation runs from derived to base only, as the next line shows.
  EXPECT_TRUE(s.IsKindOf(NUV_RUNTIME_CLASS(CModalite)));
  EXPECT_FALSE(m.IsKindOf(NUV_RUNTIME_CLASS(CSemiOpen)));
  EXPECT_EQ(CRuntimeClass::FromName("CQuestion"), &NUV_RUNTIME_CLASS(CQuestion));
  EXPECT_EQ(CRuntimeClass::FromName("Nope"), nullptr);
  // CreateObject returns a raw pointer, so the caller takes ownership at once.
  std::unique_ptr<CObjet> made(CRuntimeClass::FromName("CSemiOpen")->CreateObject());
  EXPECT_NE(dynamic_cast<CSemiOpen*>(made.get()), nullptr);
  // These raw pointers have no other owner; the array below holds unique_ptr and goes through a
  // different function.
  std::vector<CModalite*> raw{new CModalite(1, "a"), new CModalite(2, "b")};
  CObjet::DeleteArray(raw);
  EXPECT_TRUE(raw.empty());
  ObArray<CModalite> owned;
  owned.push_back(std::make_unique<CModalite>(1, "a"));
  CObjet::DetruireTableau(owned);
  EXPECT_TRUE(owned.empty());
}

TEST(ArchiveVersion, ByteLayout) {
  CMemoryArchiveStream s;
  {
    CArchiveVersion ar(&s, CArchiveVersion::store);
    EXPECT_TRUE(ar.IsStoring());
    ar << static_cast<std::int16_t>(0x0102) << static_cast<std::int32_t>(-2) << 1.5 << true;
    ar << std::string("é");
    ar.WriteCount(3);
    ar.WriteCount(70000);
  }
  const std::string& b = s.GetBytes();
  // Numbers are stored low byte first: 0x0102 gives 02 01 and -2 gives FE FF FF FF. The explicit
  // lengths are needed because the literals contain zero bytes.
  std::string expected("\x02\x01\xFE\xFF\xFF\xFF", 6);
  expected += std::string("\x00\x00\x00\x00\x00\x00\xF8\x3F", 8);
  expected += '\x01';
  // A text starts with the marker FF FE FF, then a length of 1 and one UTF-16 unit, E9 00.
  expected += std::string("\xFF\xFE\xFF\x01\xE9\x00", 6);
  expected += std::string("\x03\x00", 2);
  // A count too large for two bytes is written as FF FF followed by four bytes: 70000 is 0x11170,
  // hence 70 11 01 00.
  expected += std::string("\xFF\xFF\x70\x11\x01\x00", 6);
  EXPECT_EQ(b, expected);
  CMemoryArchiveStream in(b);
  CArchiveVersion ar(&in, CArchiveVersion::load);
  std::int16_t a;
  std::int32_t c;
  double d;
  bool t;
  std::string text;
  // Nothing in the bytes names a type, so values must be read with the same types and in the same
  // order as they were written.
  ar >> a >> c >> d >> t >> text;
  EXPECT_EQ(a, 0x0102);
  EXPECT_EQ(c, -2);
  EXPECT_EQ(d, 1.5);
  EXPECT_TRUE(t);
  EXPECT_EQ(text, "é");
  EXPECT_EQ(ar.ReadCount(), 3u);
  EXPECT_EQ(ar.ReadCount(), 70000u);
  // Reading past the end throws instead of returning a made-up count.
  EXPECT_THROW(ar.ReadCount(), CArchiveException);
}

TEST(ArchiveVersion, LongTextsAndAnsiTexts) {
  // With the last letter the text has 301 characters, more than a single length byte can count.
  // That letter takes two bytes in UTF-8, so the byte and character counts differ as well.
  std::string longText(300, 'a');
  longText += "ü";
  CMemoryArchiveStream s;
  {
    CArchiveVersion ar(&s, CArchiveVersion::store);
    ar << longText << std::string();
  }
  CMemoryArchiveStream in(s.GetBytes());
  CArchiveVersion ar(&in, CArchiveVersion::load);
  EXPECT_EQ(ar.ReadString(), longText);
  EXPECT_EQ(ar.ReadString(), "");
  // An 8-bit text of the framework (no Unicode marker) is read as ANSI.
  CMemoryArchiveStream ansi(std::string("\x04" "caf\xE9", 5));
  CArchiveVersion ar2(&ansi, CArchiveVersion::load);
  EXPECT_EQ(ar2.ReadString(), "café");
}

TEST(ArchiveVersion, ClassTagsAndArrays) {
  ObArray<CModalite> items;
  items.push_back(std::make_unique<CModalite>(1, "un"));
  // A derived object in an array of the base type: its own class has to be stored for it to come
  // back as a CSemiOpen.
  items.push_back(std::make_unique<CSemiOpen>(2, "deux"));
  items.push_back(std::make_unique<CModalite>(3, "trois"));
  CMemoryArchiveStream s;
  {
    CArchiveVersion ar(&s, CArchiveVersion::store);
    ar.m_version = 510;
    ar.SerializeArray(items);
    ar.WriteObject(nullptr);
  }
  const std::string& b = s.GetBytes();
  // Count, then a new-class tag with schema 1 and the name.
  EXPECT_EQ(b.substr(0, 2), std::string("\x03\x00", 2));
  // FF FF announces a class not seen before, then come schema 1, name length 9 and the name.
  EXPECT_EQ(b.substr(2, 6), std::string("\xFF\xFF\x01\x00\x09\x00", 6));
  EXPECT_EQ(b.substr(8, 9), "CModalite");
  // The third object refers to class index 1.
  EXPECT_NE(b.find(std::string("\x01\x80", 2)), std::string::npos);
  CMemoryArchiveStream in(b);
  CArchiveVersion ar(&in, CArchiveVersion::load);
  ar.m_version = 510;
  ObArray<CModalite> back;
  ar.SerializeArray(back);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_NE(dynamic_cast<CSemiOpen*>(back[1].get()), nullptr);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(*back[i] == *items[i]);
  EXPECT_EQ(ar.ReadObject(), nullptr);
  // An unknown class or a class of the wrong kind throws.
  std::string unknown("\x01\x00\xFF\xFF\x01\x00\x04\x00Nope", 12);
  CMemoryArchiveStream u(unknown);
  CArchiveVersion aru(&u, CArchiveVersion::load);
  ObArray<CModalite> none;
  EXPECT_THROW(aru.SerializeArray(none), CArchiveException);
  CMemoryArchiveStream q;
  {
    CArchiveVersion arq(&q, CArchiveVersion::store);
    CQuestion question;
    arq << &question;
  }
  CMemoryArchiveStream q2(q.GetBytes());
  CArchiveVersion arq2(&q2, CArchiveVersion::load);
  // The class is known here but is not a CModalite, so the requested type is checked as well.
  EXPECT_THROW(arq2.ReadObjectOf<CModalite>(), CArchiveException);
}

// Seeded edits of a caption map against std::map; copies and moves on the way.
TEST(CaptionMap, BehavesAsAnOrderedMap) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    CCaptionMap m;
    std::map<std::uint32_t, std::string> oracle;
    for (int step = 0; step < 60; ++step) {
      // Only six keys, so the steps often hit a language that is already present.
      std::uint32_t lang = random() % 6;
      // The two lengths cover short texts and texts too long for the usual in-object string
      // buffer.
      std::string text = std::string(random() % 3 == 0 ? 40 : 3, static_cast<char>('a' + random() % 26));
      switch (random() % 7) {
        case 0: m[lang] = text; oracle[lang] = text; break;
        case 1: EXPECT_EQ(m.emplace(lang, text).second, oracle.emplace(lang, text).second); break;
        case 2: EXPECT_EQ(m.erase(lang), oracle.erase(lang)); break;
        case 3: {
          CCaptionMap copy = m;
          EXPECT_TRUE(copy == m);
          m = std::move(copy);
          // Stricter than the standard library's general promise for moved-from objects: the
          // source must really be empty.
          EXPECT_TRUE(copy.empty());
          break;
        }
        case 4: {
          auto it = m.find(lang);
          auto ot = oracle.find(lang);
          ASSERT_EQ(it == m.end(), ot == oracle.end());
          if (ot != oracle.end()) { EXPECT_EQ(it->second, ot->second); }
          EXPECT_EQ(m.count(lang), oracle.count(lang));
          break;
        }
        // Clears in about one of 70 steps, which lets the maps fill up in between.
        case 5: if (random() % 10 == 0) { m.clear(); oracle.clear(); } break;
        default: {
          CCaptionMap moved(std::move(m));
          // m has just been moved from and must still accept an assignment.
          m = moved;
        }
      }
      ASSERT_EQ(m.size(), oracle.size()) << "round " << round;
      // Compared after each step and in order, since std::map iterates by rising key.
      ASSERT_TRUE(std::equal(m.begin(), m.end(), oracle.begin(), oracle.end(),
                             [](const auto& a, const auto& b) { return a.first == b.first && a.second == b.second; }))
          << "round " << round << " step " << step;
    }
  }
  CCaptionMap fixed{{1036, "Oui"}, {9, "Yes"}};
  // Order follows the key and not the list: 9 comes before 1036.
  EXPECT_EQ(fixed.begin()->first, 9u);
  EXPECT_EQ(fixed.at(1036), "Oui");
  EXPECT_THROW(static_cast<void>(fixed.at(7)), std::out_of_range);
}
