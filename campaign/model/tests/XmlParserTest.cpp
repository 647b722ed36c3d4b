/*
 * Fixes the text the XML parser writes and the trees it builds from well-formed and malformed
 * input, in memory and through files in two encodings. Trees are compared as plain text through
 * Dump, so a difference in name, attributes, text, order or nesting shows up in one string.
 * Attributes stay in their escaped form inside an element and are converted only when read or set.
 * The last test covers depth: parsing refuses nesting past a bound, and freeing an element must
 * not recurse.
 */
#include <gtest/gtest.h>

#include "campaign/model/XmlParser.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"

namespace nuvra_wave {
namespace {

// Writes one line per element, indented by one space per level. It calls itself for children, so
// it must not be used on the very deep trees of the last test.
std::string Dump(const CXmlElement& e, int depth = 0) {
  std::string out =
      std::string(depth, ' ') + "[" + e.Name + "]{" + e.AttributeText + "}(" + e.Text + ")\n";
  for (const auto& child : e.Children) out += Dump(*child, depth + 1);
  return out;
}

// The caption-library shape: named root, groups with attributes, texts and
// empty elements.
void Build(CXmlParser& xml) {
  xml.GetRoot()->Name = "xml";
  CXmlElement* groups = xml.AddElement(xml.GetRoot(), "groups");
  // The padding must not survive: the round-trip test looks this element up as "group" and
  // compares the dumps.
  CXmlElement* group = xml.AddElement(groups, " group ");
  xml.SetAttribute(group, "type", "1");
  // Holds all five characters that have an entity, so it only comes back intact if escaping and
  // unescaping mirror each other.
  xml.SetAttribute(group, "id", "say \"hi\" <now> & 'then'");
  std::string name = "Marques & <produits> « été »";
  xml.AddElement(group, "name", nullptr, &name);
  xml.AddElement(group, "labels");
  std::string quoted = R"(state="1")";
  // Passes the attribute text as a whole, already quoted, instead of going through SetAttribute.
  xml.AddElement(groups, "label", &quoted);
}

TEST(XmlParser, WritesTagsTextsAndEmptyElementsByTheRules) {
  CXmlParser xml;
  xml.GetRoot()->Name = "xml";
  CXmlElement* group = xml.AddElement(xml.GetRoot(), "group");
  xml.SetAttribute(group, "type", "1");
  std::string text = "A & B";
  xml.AddElement(group, "name", nullptr, &text);
  xml.AddElement(group, "labels");
  // An element with text stays on one line, one without content becomes a single closed tag, and
  // each level below the root adds a tab.
  EXPECT_EQ(xml.GetDocumentText(true),
            "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
            "<xml>\r\n"
            "\t<group type=\"1\">\r\n"
            "\t\t<name>A &amp; B</name>\r\n"
            "\t\t<labels/>\r\n"
            "\t</group>\r\n"
            "</xml>\r\n");
  EXPECT_EQ(xml.GetDocumentText(false).substr(0, 38), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

TEST(XmlParser, SaveAndLoadGiveBackTheSameTreeInBothEncodings) {
  nuvtest::CTempFolder folder;
  for (int encoding : {CXmlParser::kEncodingUnicode, CXmlParser::kEncodingAnsi}) {
    CXmlParser written;
    Build(written);
    std::string path = folder.File("captions" + std::to_string(encoding) + ".xml");
    ASSERT_TRUE(written.Save(path, encoding));
    CXmlParser read;
    ASSERT_TRUE(read.Load(path));
    EXPECT_EQ(Dump(*read.GetRoot()), Dump(*written.GetRoot())) << encoding;
    // "GROUPS" finds "groups" because child names are compared without regard to case.
    CXmlElement* group = read.FindChild(read.FindChild(read.GetRoot(), "GROUPS"), "group");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(read.GetAttribute(group, "id"), "say \"hi\" <now> & 'then'");
    EXPECT_EQ(read.GetText(read.FindChild(group, "name")), "Marques & <produits> « été »");

    std::string again = folder.File("again.xml");
    ASSERT_TRUE(read.Save(again, encoding));
    std::string first, second;
    ASSERT_TRUE(platform::files::ReadFile(path, first));
    ASSERT_TRUE(platform::files::ReadFile(again, second));
    // Saving the loaded tree again must give the same bytes, so repeated loading and saving does
    // not drift.
    EXPECT_EQ(first, second);
    if (encoding == CXmlParser::kEncodingUnicode) {
      // The file starts with the little-endian UTF-16 mark, followed by "<" as two bytes. The
      // length is given because the expected text contains a zero byte.
      EXPECT_EQ(first.substr(0, 4), std::string("\xFF\xFE<\0", 4));
    } else {
      EXPECT_NE(first.find("\xE9t\xE9"), std::string::npos);  // Windows-1252 bytes
    }
  }
}

TEST(XmlParser, ElementWithTextAndChildrenKeepsBoth) {
  CXmlParser xml;
  xml.GetRoot()->Name = "xml";
  std::string text = "intro";
  CXmlElement* e = xml.AddElement(xml.GetRoot(), "e", nullptr, &text);
  xml.AddElement(e, "child");
  CXmlParser read;
  read.Parse(xml.GetDocumentText(true));
  // The line break and tabs written before the child must not end up in the text, which has to
  // stay "intro".
  EXPECT_EQ(Dump(*read.GetRoot()), Dump(*xml.GetRoot()));
}

// In the first case each line break or tab character in a text becomes one space, so "\r\n" gives
// two. Blanks around an attribute text are dropped, while those inside a text stay.
TEST(XmlParser, ParsingFollowsItsSingleScan) {
  struct Case {
    const char* text;
    const char* tree;
  } cases[] = {
      {"<?xml version=\"1.0\"?>\r\n<xml a=\"1\">\r\n\t<b>line one\r\nline\ttwo</b>\r\n</xml>",
       "[xml]{a=\"1\"}()\n [b]{}(line one  line two)\n"},
      // A comment leaves the scan inside a tag: the next tag takes the text between.
      {"<xml><!-- note --> <a>t</a></xml>", "[xml]{}()\n []{a}(t)\n"},
      // An unescaped ">" in a text opens an element without a name.
      {"<xml><a>x > y</a></xml>", "[xml]{}()\n [a]{}()\n  []{}(x  y)\n"},
      // A closing tag at the root stays at the root; names are not compared.
      {"<xml></other></xml><c/>", "[xml]{}()\n [c]{}()\n"},
      {"<xml><e   a=\"1\"  /></xml>", "[xml]{}()\n [e]{a=\"1\"}()\n"},
  };
  for (const auto& c : cases) {
    CXmlParser xml;
    // Parsing succeeds for these malformed texts too, so a true result does not mean that the
    // input was well formed.
    EXPECT_TRUE(xml.Parse(c.text));
    EXPECT_EQ(Dump(*xml.GetRoot()), c.tree) << c.text;
  }
}

// Each direction is a single pass: "&amp;apos;" turns into "&apos;" and is not turned further into
// a quote. A repeated pass would corrupt texts that contain entities literally.
TEST(XmlParser, EntitiesAreReplacedOnceEachWay) {
  struct Case {
    const char* plain;
    const char* escaped;
  } cases[] = {{"&'\"<>", "&amp;&apos;&quot;&lt;&gt;"},
               {"&apos;", "&amp;apos;"},
               {"a&b", "a&amp;b"},
               {"&amp;lt;", "&amp;amp;lt;"},
               {"", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(CXmlParser::Escape(c.plain), c.escaped);
    EXPECT_EQ(CXmlParser::Unescape(c.escaped), c.plain);
  }
  // Unknown names, a lone "&" and an entity without its semicolon are left as they are.
  EXPECT_EQ(CXmlParser::Unescape("&unknown; & &amp"), "&unknown; & &amp");
}

TEST(XmlParser, AttributesAreFoundByTheirWholeName) {
  CXmlParser xml;
  CXmlElement e;
  // Two false matches stand before the real one: "pid" ends in "id", and the title's value
  // contains "id=3" after a space. A plain text search would stop at one of them.
  e.AttributeText = R"(pid="1" title="x id=3" id="7")";
  EXPECT_EQ(xml.GetAttribute(&e, "id"), "7");
  EXPECT_EQ(xml.GetAttribute(&e, "pid"), "1");
  EXPECT_EQ(xml.GetAttribute(&e, "d"), "");
  xml.SetAttribute(&e, "id", "<8>");
  // Only the value is replaced, in escaped form. The other attributes keep their text and their
  // place.
  EXPECT_EQ(e.AttributeText, R"(pid="1" title="x id=3" id="&lt;8&gt;")");

  CXmlElement bare;
  xml.SetAttribute(&bare, "state", "1");
  EXPECT_EQ(bare.AttributeText, R"(state="1")");
  xml.SetAttribute(&bare, "type", "0");
  EXPECT_EQ(bare.AttributeText, R"(state="1" type="0")");
  xml.SetAttribute(&bare, "state", "0");
  EXPECT_EQ(bare.AttributeText, R"(state="0" type="0")");

  CXmlElement open;
  open.AttributeText = R"(a="unterminated)";
  EXPECT_EQ(xml.GetAttribute(&open, "a"), "unterminated");
  xml.SetAttribute(&open, "a", "x");
  // A value without a closing quote can be read to its end, but setting it changes nothing.
  EXPECT_EQ(open.AttributeText, R"(a="unterminated)");
}

TEST(XmlParser, WalkingChildren) {
  CXmlParser xml;
  xml.Parse("<xml><a/><B/><c/></xml>");
  CXmlElement* root = xml.GetRoot();
  EXPECT_EQ(xml.FindChild(root, "b")->Name, "B");
  // The search is remembered in the parent, with the name in lower case. NextChild goes on from
  // the child found, whatever its name, so "c" follows "B", and FirstChild starts over.
  EXPECT_EQ(root->SearchName, "b");
  EXPECT_EQ(xml.NextChild(root)->Name, "c");
  EXPECT_EQ(xml.NextChild(root), nullptr);
  EXPECT_EQ(xml.FirstChild(root)->Name, "a");
  EXPECT_EQ(xml.FindChild(root, "d"), nullptr);
  CXmlElement leaf;
  EXPECT_EQ(xml.FirstChild(&leaf), nullptr);
}

TEST(XmlParser, LoadRefusesEmptyFilesAndDecodesByHintOrMark) {
  nuvtest::CTempFolder folder;
  CXmlParser xml;
  xml.Parse("<xml><kept/></xml>");
  std::string empty = folder.File("empty.xml");
  ASSERT_TRUE(platform::files::WriteFileAtomic(empty, ""));
  EXPECT_FALSE(xml.Load(empty));
  EXPECT_FALSE(xml.Load(folder.File("missing.xml")));
  EXPECT_EQ(xml.GetRoot()->Children.size(), 1u);  // a failed load keeps the tree

  std::string unmarked = folder.File("unmarked.xml");
  ASSERT_TRUE(platform::files::WriteFileAtomic(unmarked, std::string("<\0x\0/\0>\0", 8)));
  EXPECT_TRUE(xml.Load(unmarked));  // read as ANSI: stops at the first zero byte
  // Unlike the refused files above, this one counts as loaded, so the earlier tree is replaced
  // even though nothing usable was read.
  EXPECT_EQ(xml.GetRoot()->Name, "");
  // The bytes carry no mark, so only the hint tells the parser that they are UTF-16.
  EXPECT_TRUE(xml.Load(unmarked, CXmlParser::kEncodingUnicode));
  EXPECT_EQ(xml.GetRoot()->Name, "x");
}

// A hostile file may nest without end: the parser refuses it past its bound
// and nothing, not even a deep tree built by hand, is freed by recursion.
TEST(XmlParser, NestingIsBoundedAndDeepTreesAreFreedFlat) {
  // The depth does not count the outer root element. An empty close text leaves the opened
  // elements unclosed, so the refusal cannot depend on reaching their end tags.
  auto nested = [](int depth, const char* open, const char* close) {
    std::string text = "<xml>";
    for (int i = 0; i < depth; ++i) text += open;
    for (int i = 0; i < depth; ++i) text += close;
    return text + "</xml>";
  };
  struct SCase {
    int depth;
    const char *open, *close;
    bool accepted;
  } cases[] = {{CXmlParser::kMaxDepth, "<a>", "</a>", true},
               {CXmlParser::kMaxDepth + 1, "<a>", "</a>", false},
               {2'000'000, "<a>", "", false},
               {2'000'000, "<a><b/>", "</a>", false},
               // Empty elements side by side never nest.
               {100'000, "<a/>", "", true}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.depth) + c.open);
    CXmlParser xml;
    EXPECT_EQ(xml.Parse(nested(c.depth, c.open, c.close)), c.accepted);
    if (!c.accepted) {
      // A refusal for depth leaves an empty tree, not a partly built one.
      EXPECT_TRUE(xml.GetRoot()->Name.empty());
      EXPECT_TRUE(xml.GetRoot()->Children.empty());
    }
    // The parser stays usable after a refusal.
    EXPECT_TRUE(xml.Parse("<xml><a/></xml>"));
    EXPECT_EQ(xml.GetRoot()->Children.size(), 1u);
  }

  // Building by hand bypasses the parser's bound. With two million levels, freeing one call per
  // level would exhaust the stack.
  auto root = std::make_unique<CXmlElement>();
  CXmlElement* tip = root.get();
  for (int i = 0; i < 2'000'000; ++i) {
    tip->Children.push_back(std::make_unique<CXmlElement>());
    tip = tip->Children.back().get();
  }
  // Clear frees the chain below this element but keeps the element itself, which is why a second
  // chain can be hung on it.
  root->Children.front()->Clear();
  EXPECT_TRUE(root->Children.front()->Children.empty());
  tip = root->Children.front().get();
  for (int i = 0; i < 2'000'000; ++i) {
    tip->Children.push_back(std::make_unique<CXmlElement>());
    tip = tip->Children.back().get();
  }
  // This time the destructor, not Clear, has to free the deep chain.
  root.reset();
}

}  // namespace
}  // namespace nuvra_wave
