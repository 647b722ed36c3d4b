/*
 * Sends questionnaires through the XML, exchange (zip) and archive forms and checks that the model
 * comes back equal and that a second save gives the same bytes. Other tests cut or alter those
 * bytes and check the result, the error code and that a failed read leaves its target alone. The
 * last group forks processes that save at the same time or are killed while saving, then reads
 * what is left on disk. Files are kept in a directory made for each test, while the message
 * language is static state that a test must set back to 1036 after changing it.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "Fixture.h"
#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/StaticTools.h"

namespace fs = std::filesystem;

namespace {

// The process id and the test name are both in the directory name, so tests running in parallel
// processes do not remove each other's files.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("nuvcmn_files_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a run that ended without TearDown may have left a directory of
    // this name.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string P(const std::string& name) const { return (dir / name).string(); }
  fs::path dir;
};

// Loads q from bytes held in memory, with the archive's version set before Serialize runs. A
// CArchiveException passes through to the caller, which the truncation test relies on.
void Unarchive(const std::string& bytes, CQuestionnaire& q) {
  CMemoryArchiveStream s(bytes);
  CArchiveVersion ar(&s, CArchiveVersion::load);
  ar.m_version = CQuestionnaire::kNewestFileVersion;
  q.Serialize(ar, ".\\");
}

}  // namespace

TEST_F(Files, XmlRoundTripIsExactAndStable) {
  CQuestionnaire q = MakeFixture();
  std::string doc = Xml(q);
  EXPECT_NE(doc.find("<Questionnaire"), std::string::npos);
  // The text in memory has no declaration; the file form adds it.
  EXPECT_EQ(doc.find("<?xml"), std::string::npos);
  CMarkup m;
  ASSERT_TRUE(m.SetDoc(doc));
  CQuestionnaire back;
  ASSERT_TRUE(back.FromXML(m)) << back.GetLastError();
  EXPECT_EQ(back.GetLastErrorCode(), 0);
  EXPECT_TRUE(back == q);
  EXPECT_EQ(back.GetQuestion(4).GetLongCaption(1036),
            "Pourquoi ?\r\nDites <tout> & \"plus\" 'encore'\t!");
  EXPECT_EQ(back.GetQuestion(4).GetUserData(), "  spaces kept  ");
  // The modality must point at its question inside back. A pointer carried over from q would still
  // look right here and dangle once q is gone.
  EXPECT_EQ(back.GetQuestion(1).GetModalite(0).GetQuestion(), back.GetAdrQuestion(1));
  EXPECT_EQ(Xml(back), doc);

  // The file form: FF FE, the declaration, UTF-16LE; a second save is byte-identical.
  ASSERT_TRUE(q.SaveXMLFile(P("a.xml")));
  ASSERT_TRUE(back.SaveXMLFile(P("b.xml")));
  std::string a = Slurp(P("a.xml"));
  ASSERT_GT(a.size(), 100u);
  // The length is given because the fourth byte is zero: '<' is 3C 00 in UTF-16LE, and a plain
  // literal would stop after three bytes.
  EXPECT_EQ(a.substr(0, 4), std::string("\xFF\xFE<\0", 4));
  EXPECT_EQ(a, Slurp(P("b.xml")));
  CQuestionnaire fromFile;
  ASSERT_TRUE(fromFile.ReadXMLFile(P("a.xml"))) << fromFile.GetLastError();
  EXPECT_TRUE(fromFile == q);
  // UTF-8 and ANSI files are read too.
  Spit(P("u.xml"), "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n" + doc);
  ASSERT_TRUE(fromFile.ReadXMLFile(P("u.xml")));
  EXPECT_TRUE(fromFile == q);
  // E9 followed by a quote is not valid UTF-8, so the file is taken as ANSI, where E9 is é.
  Spit(P("ansi.xml"), "<Questionnaire Name=\"caf\xE9\"/>");
  ASSERT_TRUE(fromFile.ReadXMLFile(P("ansi.xml")));
  EXPECT_EQ(fromFile.GetName(), "café");
  // Read dispatches on the extension.
  ASSERT_TRUE(fromFile.Read(P("a.xml"), true, true, true, true, true, 1, 1036, true));
  EXPECT_TRUE(fromFile == q);
}

TEST_F(Files, XmlWithoutTheOtherParts) {
  CQuestionnaire q = MakeFixture();
  CMarkup m;
  // Both flags are false, so the languages are left out; the questions must still load with their
  // shortcuts and levels.
  q.GetQuestionsAsXML(m, false, false);
  std::string doc = m.GetDoc();
  EXPECT_EQ(doc.find("<Languages"), std::string::npos);
  EXPECT_NE(doc.find("<Questions"), std::string::npos);
  CQuestionnaire back;
  ASSERT_TRUE(back.FromXML(m));
  EXPECT_EQ(back.GetNbreQuestion(), 8);
  EXPECT_EQ(back.GetLanguageCount(), 0);
  EXPECT_EQ(back.GetQuestion(3).GetShortcut(), "Q2");
  EXPECT_EQ(back.GetQuestion(3).GetLevel(), 3);
}

TEST_F(Files, UnknownXmlPartsAreKept) {
  CQuestionnaire q = MakeFixture();
  std::string doc = Xml(q);
  // The search runs from the end to find the root's closing tag, so the new element becomes the
  // last child of the root.
  std::size_t end = doc.rfind("</Questionnaire>");
  ASSERT_NE(end, std::string::npos);
  doc.insert(end,
             "<Quotas><Quota Code=\"4\"><Condition>Q1 = 2 &amp; x</Condition></Quota></Quotas>\n");
  CMarkup m;
  ASSERT_TRUE(m.SetDoc(doc));
  CQuestionnaire back;
  ASSERT_TRUE(back.FromXML(m));
  ASSERT_EQ(back.m_unknownXmlParts.size(), 1u);
  // The entity must come out as &amp; again: written as a bare & the text would no longer parse,
  // and escaped twice it would change with each save.
  std::string again = Xml(back);
  EXPECT_NE(again.find("<Condition>Q1 = 2 &amp; x</Condition>"), std::string::npos);
  CMarkup m2;
  ASSERT_TRUE(m2.SetDoc(again));
  CQuestionnaire third;
  ASSERT_TRUE(third.FromXML(m2));
  // A second trip shows that the kept part also counts in the comparison of models and no longer
  // changes.
  EXPECT_TRUE(third == back);
  EXPECT_EQ(Xml(third), again);
}

TEST_F(Files, ExchangeRoundTripWithResources) {
  CQuestionnaire q = MakeFixture();
  fs::create_directories(dir / "res" / "img");
  // The explicit length of 16 keeps the two zero bytes and the text after them, so the copy is
  // tested on binary data.
  Spit(P("res/logo.png"), std::string("\x89PNG\r\n\x1A\n\0\0binary", 16));
  Spit(P("res/img/photo.jpg"), std::string(5000, 'J'));
  ASSERT_TRUE(q.SaveToExchangeFormat(P("a.qex"), P("res"))) << q.GetLastError();
  EXPECT_EQ(q.GetLastErrorCode(), 0);
  CQuestionnaire back;
  ASSERT_TRUE(back.ReadFromExchangeFormat(P("a.qex"), P("out"))) << back.GetLastError();
  EXPECT_EQ(back.GetLastErrorCode(), 0) << back.GetLastError();
  EXPECT_TRUE(back == q);
  EXPECT_EQ(Slurp(P("out/logo.png")), Slurp(P("res/logo.png")));
  EXPECT_EQ(Slurp(P("out/img/photo.jpg")), std::string(5000, 'J'));
  // A second save of what was read is byte-identical.
  ASSERT_TRUE(back.SaveToExchangeFormat(P("b.qex"), P("out")));
  // The two saves took their resources from different folders, res and out, so the folder's own
  // name must not get into the file.
  EXPECT_EQ(Slurp(P("a.qex")), Slurp(P("b.qex")));
  // An empty folder: resources beside the file (x.tmp/), here none.
  ASSERT_TRUE(q.SaveToExchangeFormat(P("c.qex"), ""));
  CQuestionnaire c;
  ASSERT_TRUE(c.Read(P("c.qex")));
  EXPECT_TRUE(c == q);
  // A named folder is made only when a resource copy has to go there.
  ASSERT_TRUE(q.SaveToExchangeFormat(P("d.qex"), P("d.tmp/")));
  EXPECT_FALSE(fs::exists(P("d.tmp")));
  // The extension is replaced whatever its case, and a path without one just gets .tmp/ added.
  EXPECT_EQ(CQuestionnaire::GetTempFolderOfFile("/x/y.QEX"), "/x/y.tmp/");
  EXPECT_EQ(CQuestionnaire::GetTempFolderOfFile("/x/y"), "/x/y.tmp/");
}

TEST_F(Files, ArchiveRoundTripIsExactAndStable) {
  CQuestionnaire q = MakeFixture();
  std::string bytes = Archive(q);
  CQuestionnaire back;
  Unarchive(bytes, back);
  EXPECT_TRUE(back == q);
  EXPECT_EQ(back.GetQuestion(6).GetModalite(1).GetQuestion(), back.GetAdrQuestion(6));
  EXPECT_EQ(back.FindQuestionByShortcut("Q5"), 7);
  // Storing what was loaded must give the same bytes, so no field may be lost or put into another
  // form on the way in.
  EXPECT_EQ(Archive(back), bytes);
  // Through a file stream as well.
  {
    // The inner scope ends the writing stream before the same file is opened for reading. The
    // archive is declared after the stream it points to, so it is destroyed first.
    CFileArchiveStream f(P("q.arc"), "wb");
    ASSERT_TRUE(f.IsOpen());
    CArchiveVersion ar(&f, CArchiveVersion::store);
    q.Serialize(ar);
    ar.Close();
  }
  CFileArchiveStream f(P("q.arc"), "rb");
  CArchiveVersion ar(&f, CArchiveVersion::load);
  CQuestionnaire fromFile;
  fromFile.Serialize(ar);
  EXPECT_TRUE(fromFile == q);
}

TEST_F(Files, AllThreeFormatsAgree) {
  // One model passes through the three forms in turn, exchange file, archive, then XML, and only
  // the end is compared with q: a field that one of them drops shows up there.
  CQuestionnaire q = MakeFixture();
  ASSERT_TRUE(q.SaveToExchangeFormat(P("a.qex"), ""));
  CQuestionnaire viaQex;
  ASSERT_TRUE(viaQex.ReadFromExchangeFormat(P("a.qex"), ""));
  CQuestionnaire viaArchive;
  Unarchive(Archive(viaQex), viaArchive);
  CMarkup m;
  viaArchive.GetQuestionsAsXML(m);
  CQuestionnaire viaXml;
  ASSERT_TRUE(viaXml.FromXML(m));
  EXPECT_TRUE(viaXml == q);
  EXPECT_EQ(Xml(viaXml), Xml(q));
}

TEST_F(Files, TruncatedExchangeFilesNeverCrash) {
  CQuestionnaire q = MakeFixture();
  fs::create_directories(dir / "res");
  Spit(P("res/r.bin"), std::string(3000, 'r'));
  ASSERT_TRUE(q.SaveToExchangeFormat(P("a.qex"), P("res")));
  std::string bytes = Slurp(P("a.qex"));
  int damaged = 0, failed = 0, whole = 0;
  // Every length below 200 is tried, then every seventh, which keeps the run short while still
  // cutting at many places.
  for (std::size_t len = 0; len < bytes.size(); len += (len < 200 ? 1 : 7)) {
    Spit(P("t.qex"), std::string_view(bytes).substr(0, len));
    CQuestionnaire t;
    bool ok = t.ReadFromExchangeFormat(P("t.qex"), P("tout"));
    // A cut file has two permitted outcomes besides a full read: success with code 9 and the
    // questions that could be saved, or failure with code 8 and a message.
    if (ok) {
      if (t.GetLastErrorCode() == 9)
        ++damaged;
      else
        ++whole;
      EXPECT_TRUE(t.GetLastErrorCode() == 9 || t.GetLastErrorCode() == 0) << len;
      if (t.GetLastErrorCode() == 9) {
        EXPECT_NE(t.GetLastError().find("endommagé"), std::string::npos);
        // A partial read may hold fewer questions than the fixture's 8, never more.
        EXPECT_LE(t.GetNbreQuestion(), 8);
      }
    } else {
      ++failed;
      EXPECT_EQ(t.GetLastErrorCode(), 8) << len;
      EXPECT_FALSE(t.GetLastError().empty());
    }
  }
  // Both outcomes have to occur, or the loop would pass without having tried one of its branches.
  EXPECT_GT(damaged, 0);
  EXPECT_GT(failed, 0);
  // A file cut in the middle of the resources keeps the whole questionnaire, code 9.
  Spit(P("t.qex"), std::string_view(bytes).substr(0, bytes.size() - 40));
  CQuestionnaire t;
  // A zip ends with its directory, whose closing record takes at least 22 bytes. With 40 bytes
  // gone that record is missing, and the read has to manage without it.
  ASSERT_TRUE(t.ReadFromExchangeFormat(P("t.qex"), P("tout")));
  EXPECT_EQ(t.GetLastErrorCode(), 9);
  EXPECT_EQ(t.GetNbreQuestion(), 8);
  // Flipped bytes.
  for (std::size_t at = 0; at < bytes.size(); at += 13) {
    std::string bad = bytes;
    // XOR with a non-zero mask changes the byte whatever its value, so each pass really tests a
    // damaged file.
    bad[at] = static_cast<char>(bad[at] ^ 0x5A);
    Spit(P("f.qex"), bad);
    // The target starts with content and a name of its own, so a failed read that had already
    // written into it would show.
    CQuestionnaire f = MakeFixture();
    f.SetName("target");
    bool ok = f.ReadFromExchangeFormat(P("f.qex"), P("fout"));
    int code = f.GetLastErrorCode();
    if (ok) {
      // Codes 0, 9 and 10 go with a read that returns true, codes 1 to 8 with one that returns
      // false.
      EXPECT_TRUE(code == 0 || code == 9 || code == 10) << at << " code " << code;
    } else {
      EXPECT_TRUE(code >= 1 && code <= 8) << at << " code " << code;
      EXPECT_FALSE(f.GetLastError().empty()) << at;
      EXPECT_EQ(f.GetName(), "target") << at << ": a failed read leaves the target as it was";
      EXPECT_EQ(f.GetNbreQuestion(), 8) << at;
    }
  }
}

TEST_F(Files, DamagedFilesGiveTheirCodes) {
  // The same object serves for the calls that follow, so each check also shows that the code of
  // the call before was replaced.
  CQuestionnaire q;
  EXPECT_FALSE(q.ReadFromExchangeFormat(P("missing.qex"), ""));
  EXPECT_EQ(q.GetLastErrorCode(), 1);
  EXPECT_NE(q.GetLastError().find("ne peut pas être ouvert"), std::string::npos);
  Spit(P("garbage.qex"), "this is not a zip at all");
  EXPECT_FALSE(q.ReadFromExchangeFormat(P("garbage.qex"), ""));
  EXPECT_EQ(q.GetLastErrorCode(), 8);
  EXPECT_FALSE(q.ReadXMLFile(P("missing.xml")));
  EXPECT_EQ(q.GetLastErrorCode(), 1);
  Spit(P("bad.xml"), "<Questionnaire><Questions><Question");
  EXPECT_FALSE(q.ReadXMLFile(P("bad.xml")));
  EXPECT_EQ(q.GetLastErrorCode(), 3);
  Spit(P("other.xml"), "<Routings/>");
  EXPECT_FALSE(q.ReadXMLFile(P("other.xml")));
  EXPECT_EQ(q.GetLastErrorCode(), 2);
  std::string nul(100, 'a');
  // After the mark FF FE come '<' and a zero unit, so the decoded text has a NUL as its second
  // character.
  nul.replace(0, 6, std::string("\xFF\xFE<\0\0\0", 6));
  Spit(P("nul.xml"), nul);
  EXPECT_FALSE(q.ReadXMLFile(P("nul.xml")));
  EXPECT_EQ(q.GetLastErrorCode(), 2);
  EXPECT_FALSE(q.Read(P("survey.qes")));
  EXPECT_EQ(q.GetLastErrorCode(), 7);
  std::string connection = "Provider=Microsoft.Jet.OLEDB.4.0;data source=";
  connection.append(P("s.qes")).append(";");
  // The path is now inside a connection string, and the answer is code 7 as for the bare .qes
  // path.
  EXPECT_FALSE(q.Read(connection, true, true, false, false, false, 3));
  EXPECT_EQ(q.GetLastErrorCode(), 7);
  EXPECT_FALSE(q.SaveXMLFile(P("no/such/dir/x.xml")));
  EXPECT_EQ(q.GetLastErrorCode(), 5);
  EXPECT_FALSE(q.SaveToExchangeFormat(P("no/such/dir/x.qex"), ""));
  EXPECT_EQ(q.GetLastErrorCode(), 5);
  // Unreadable values are skipped with code 10, and the read succeeds.
  CMarkup m;
  ASSERT_TRUE(
      m.SetDoc("<Questionnaire><Questions><Question Code=\"x\" Shortcut=\"A\" "
               "Level=\"0\"/></Questions></Questionnaire>"));
  ASSERT_TRUE(q.FromXML(m));
  EXPECT_EQ(q.GetLastErrorCode(), 10);
  // The attribute beside the unreadable ones is still taken, and Level 0 leaves the level at 1.
  EXPECT_EQ(q.GetQuestion(0).GetShortcut(), "A");
  EXPECT_EQ(q.GetQuestion(0).GetLevel(), 1);
  // A failed read leaves the questionnaire as it was.
  CQuestionnaire keep = MakeFixture();
  // bad.xml is the unclosed document written above, which fails with code 3.
  EXPECT_FALSE(keep.ReadXMLFile(P("bad.xml")));
  EXPECT_EQ(keep.GetNbreQuestion(), 8);
  // English texts on demand.
  CQuestionnaire::SetMessageLanguage(2057);
  EXPECT_FALSE(q.ReadXMLFile(P("missing.xml")));
  EXPECT_NE(q.GetLastError().find("cannot be opened"), std::string::npos);
  // The setting is static and outlives this test; others in the process look for the French texts.
  CQuestionnaire::SetMessageLanguage(1036);
}

TEST_F(Files, TruncatedArchivesThrow) {
  CQuestionnaire q = MakeFixture();
  std::string bytes = Archive(q);
  for (std::size_t len = 0; len < bytes.size(); len += (len < 300 ? 1 : 11)) {
    CQuestionnaire t = MakeFixture();
    // The archive closes with an end mark, so even a cut of one byte leaves it incomplete and no
    // shorter length may pass as a full archive.
    EXPECT_THROW(Unarchive(bytes.substr(0, len), t), CArchiveException) << len;
    EXPECT_EQ(t.GetNbreQuestion(), 8);  // unchanged
  }
  for (std::size_t at = 0; at < bytes.size(); at += 5) {
    std::string bad = bytes;
    bad[at] = static_cast<char>(bad[at] ^ 0xA5);
    CQuestionnaire t;
    // Loading may succeed here, since a changed letter in a text is still a valid archive. When it
    // fails it must be with CArchiveException: a changed length may claim far more than the stream
    // holds, and a std::bad_alloc from that would fail the test.
    try {
      Unarchive(bad, t);
    } catch (const CArchiveException& e) {
      EXPECT_NE(std::string(e.what()), "");
    }
  }
}

TEST_F(Files, TruncatedXmlFilesGiveTheirCodes) {
  CQuestionnaire q = MakeFixture();
  ASSERT_TRUE(q.SaveXMLFile(P("a.xml")));
  std::string bytes = Slurp(P("a.xml"));
  // At least three bytes are always missing, so the loss of just the last UTF-16 unit is not
  // tried. Odd lengths cut a unit in half.
  for (std::size_t len = 0; len + 2 < bytes.size(); len += (len < 200 ? 1 : 17)) {
    Spit(P("t.xml"), std::string_view(bytes).substr(0, len));
    CQuestionnaire t = MakeFixture();
    EXPECT_FALSE(t.ReadXMLFile(P("t.xml"))) << len;
    EXPECT_TRUE(t.GetLastErrorCode() == 2 || t.GetLastErrorCode() == 3)
        << len << " " << t.GetLastErrorCode();
    EXPECT_FALSE(t.GetLastError().empty());
    EXPECT_EQ(t.GetNbreQuestion(), 8);  // left as it was
  }
}

TEST(XmlFileForm, LongTextsSurviveThePieces) {
  std::string doc = "<a>";
  // Each group of three characters takes 2 + 4 + 1 = 7 bytes in UTF-8 and 1 + 2 + 1 = 4 units in
  // UTF-16. Characters of mixed width make it likely that the edge of a piece falls inside one, or
  // between the two halves of a surrogate pair.
  for (int i = 0; i < 40000; ++i)
    doc += (i % 3 == 0) ? "é" : (i % 3 == 1) ? "\xF0\x9F\x98\x80" : "x";
  doc += "</a>";
  std::string bytes = CQuestionnaire::EncodeXMLFile(doc);
  std::u16string units =
      CStaticTools::ToUTF16(std::string(CQuestionnaire::kXmlDeclaration) + doc);
  // Two bytes for the mark and two for each unit. The 40000 characters alone are 13333 * 4 + 1 =
  // 53333 units.
  ASSERT_EQ(bytes.size(), 2 + units.size() * 2);
  std::string back;
  ASSERT_TRUE(CQuestionnaire::DecodeXMLFile(bytes, back));
  // Decoding takes off the mark but leaves the declaration in the text.
  EXPECT_EQ(back, std::string(CQuestionnaire::kXmlDeclaration) + doc);
}

TEST(ArchiveForm, UnknownBlocksAreKept) {
  CQuestionnaire q = MakeFixture();
  std::string bytes = Archive(q);
  // The stream ends with the empty name (0xFF 0xFFFE 0x00): put a block of a newer writer before
  // it.
  ASSERT_GE(bytes.size(), 4u);
  ASSERT_EQ(bytes.substr(bytes.size() - 4), std::string("\xFF\xFE\xFF\x00", 4));
  CMemoryArchiveStream extra;
  {
    // A block is its name, a 32-bit length and that many bytes; the length lets a reader step over
    // a name it does not know. It must match the count given to Write. The scope ends the archive
    // before GetBytes is called.
    CArchiveVersion ar(&extra, CArchiveVersion::store);
    ar.WriteString("Quotas");
    ar << static_cast<std::uint32_t>(3);
    ar.Write("abc", 3);
  }
  std::string modified =
      bytes.substr(0, bytes.size() - 4) + extra.GetBytes() + bytes.substr(bytes.size() - 4);
  CQuestionnaire back;
  Unarchive(modified, back);
  ASSERT_EQ(back.m_unknownArchiveParts.size(), 1u);
  EXPECT_EQ(back.m_unknownArchiveParts[0].first, "Quotas");
  EXPECT_EQ(back.m_unknownArchiveParts[0].second, "abc");
  EXPECT_EQ(back.GetNbreQuestion(), 8);
  // The kept block must be written again in its old place, before the end mark, for the bytes to
  // match.
  EXPECT_EQ(Archive(back), modified);
}

// Earlier writers deflated the XML entry at other levels: any level opens
// with code 0 and gives the same model.
TEST_F(Files, ExchangeFilesOfOtherDeflateLevelsOpen) {
  CQuestionnaire q = MakeFixture();
  ASSERT_TRUE(q.SaveToExchangeFormat(P("new.qex"), ""));
  int error = 0;
  zip_t* in = zip_open(P("new.qex").c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(in, nullptr);
  // The contents are held here because zip_source_buffer does not copy them: libzip reads them
  // during zip_close, so they must live until then.
  std::vector<std::pair<std::string, std::string>> entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(in, 0); ++i) {
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(in, static_cast<zip_uint64_t>(i), 0, &st), 0);
    std::string data(static_cast<std::size_t>(st.size), '\0');
    zip_file_t* f = zip_fopen_index(in, static_cast<zip_uint64_t>(i), 0);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(zip_fread(f, data.data(), data.size()), static_cast<zip_int64_t>(data.size()));
    zip_fclose(f);
    entries.emplace_back(st.name, std::move(data));
  }
  // The archive was only read, so it is dropped without writing anything.
  zip_discard(in);
  // With no resources there are just two entries, "format" and the XML.
  ASSERT_EQ(entries.size(), 2u);
  for (zip_uint32_t level : {1u, 6u, 9u}) {
    std::string path = P("level" + std::to_string(level) + ".qex");
    zip_t* out = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(out, nullptr);
    for (const auto& [name, data] : entries) {
      zip_source_t* s = zip_source_buffer(out, data.data(), data.size(), 0);
      zip_int64_t idx = zip_file_add(out, name.c_str(), s, ZIP_FL_ENC_UTF_8);
      ASSERT_GE(idx, 0);
      // The "format" entry stays uncompressed, so the level changes nothing but the XML entry.
      zip_set_file_compression(out, static_cast<zip_uint64_t>(idx),
                               name == "format" ? ZIP_CM_STORE : ZIP_CM_DEFLATE, level);
    }
    // Compression and writing happen in zip_close, so a failure of either shows here and not in
    // the calls above.
    ASSERT_EQ(zip_close(out), 0);
    CQuestionnaire back;
    ASSERT_TRUE(back.ReadFromExchangeFormat(path, P("out"))) << level;
    EXPECT_EQ(back.GetLastErrorCode(), 0) << level << " " << back.GetLastError();
    EXPECT_TRUE(back == q) << level;
  }
}

// Two processes saving one file at once, and a save killed half way: the file
// is always one whole save, and no temporary outlives the next save.
namespace {

// The files beside `keep` whose names hold its name, other than itself.
std::vector<std::string> Leftovers(const fs::path& dir, const std::string& keep) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    // A temporary has the file's name in the middle, as in .race.xml.4321.abc123.tmp, so the name
    // is searched for anywhere.
    const std::string n = e.path().filename().string();
    if (n != keep && n.find(keep) != std::string::npos) names.push_back(n);
  }
  // Directory order is unspecified; sorting makes the lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

// Every path that does not end in .qex is saved as XML.
bool SaveAs(CQuestionnaire& q, const std::string& path) {
  return path.ends_with(".qex") ? q.SaveToExchangeFormat(path, "") : q.SaveXMLFile(path);
}

// Chooses by the same rule as SaveAs, so a path is read in the form it was written in.
bool ReadAs(CQuestionnaire& q, const std::string& path) {
  return path.ends_with(".qex") ? q.ReadFromExchangeFormat(path, "") : q.ReadXMLFile(path);
}

}  // namespace

TEST_F(Files, TwoProcessesSavingOneFileLeaveOneWholeSave) {
  // Two saves of about the same size, so their writes overlap.
  CQuestionnaire small = MakeLargeQuestionnaire(1500, 6);
  // One question more than the other, so the count read back tells which save won while the sizes
  // stay close.
  CQuestionnaire large = MakeLargeQuestionnaire(1501, 6);
  for (const char* name : {"race.xml", "race.qex"}) {
    const std::string path = P(name);
    for (int race = 0; race < 40; ++race) {
      pid_t children[2];
      for (int k = 0; k < 2; ++k) {
        children[k] = fork();
        // The child leaves by _exit, so it runs neither the rest of the test nor TearDown, which
        // would delete the directory under its parent. Its exit status carries the result, because
        // the parent would not see a failed expectation in the child.
        if (children[k] == 0) _exit(SaveAs(k == 0 ? small : large, path) ? 0 : 1);
      }
      // Both children are started before either is waited for; waiting inside the loop above would
      // run the saves one after the other.
      for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name << " race " << race;
      }
      CQuestionnaire back;
      ASSERT_TRUE(ReadAs(back, path)) << name << " race " << race << ": " << back.GetLastError();
      EXPECT_TRUE(back.GetNbreQuestion() == small.GetNbreQuestion() ||
                  back.GetNbreQuestion() == large.GetNbreQuestion())
          << name << " race " << race;
      // Once both savers have ended, neither may have left a temporary behind.
      EXPECT_EQ(Leftovers(dir, name), std::vector<std::string>{}) << name << " race " << race;
    }
  }
}

TEST_F(Files, ASaveKilledHalfWayLeavesTheOldFileAndTheNextSaveCleansUp) {
  CQuestionnaire small = MakeFixture();
  CQuestionnaire large = MakeLargeQuestionnaire(3000, 8);
  for (const char* name : {"killed.xml", "killed.qex"}) {
    const std::string path = P(name);
    ASSERT_TRUE(SaveAs(small, path));
    const std::string before = Slurp(path);
    Spit(path + ".part", "what an older save left");
    bool sawTemporary = false;
    // The wait before the kill grows from 20 ms by 15 ms each time, up to 125 ms, so the kills
    // fall at different points of a save.
    for (int attempt = 0; attempt < 8; ++attempt) {
      pid_t child = fork();
      if (child == 0) {
        for (;;) SaveAs(large, path + ".other");  // keeps saving until killed
      }
      // Killed while it saves the file beside: what it leaves is that file's.
      usleep(20000 + 15000 * attempt);
      kill(child, SIGKILL);
      // Until it is waited for, a killed child remains as a zombie and its id still counts as
      // existing, so a later save could take its temporary for that of a live process.
      waitpid(child, nullptr, 0);
      for (const std::string& left : Leftovers(dir, name))
        sawTemporary = sawTemporary || left.ends_with(".tmp");
      EXPECT_EQ(Slurp(path), before) << name;
      SaveAs(small,
             path + ".other");  // the next save of that file removes what the killed one left
      std::vector<std::string> left = Leftovers(dir, name);
      // The neighbour file and the .part file are expected here; the .part file goes only when
      // path itself is saved, further down.
      std::erase(left, std::string(name) + ".other");
      std::erase(left, std::string(name) + ".part");
      EXPECT_EQ(left, std::vector<std::string>{}) << name << " attempt " << attempt;
    }
    // Whether a kill lands inside a save depends on the machine's speed, so missing it is printed
    // and does not fail the test.
    if (!sawTemporary) std::printf("%s: no save was caught half way\n", name);
    // A temporary of a process that is gone goes; one of a live process stays.
    pid_t gone = fork();
    // A child that ends at once and is waited for gives an id that belonged to a real process and
    // is now free.
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string dead = "." + std::string(name) + "." + std::to_string(gone) + ".abc123.tmp";
    // Process 1 runs as long as the system does, so this name stands for a saver that is still
    // alive.
    const std::string live = "." + std::string(name) + ".1.abc123.tmp";
    Spit(P(dead), "half");
    Spit(P(live), "half");
    ASSERT_TRUE(SaveAs(small, path));
    EXPECT_FALSE(fs::exists(P(dead))) << name;
    EXPECT_TRUE(fs::exists(P(live))) << name;
    EXPECT_FALSE(fs::exists(path + ".part")) << name;
    fs::remove(P(live));
    fs::remove(path + ".other");
  }
}

// A UTF-8 file with one bad byte stays UTF-8: the accents are kept, the byte
// is read as Windows-1252 and the read names its offset; a Windows-1252 file
// still reads as one.
TEST_F(Files, AUtf8FileWithOneBadByteKeepsItsAccentsAndNamesTheByte) {
  CQuestionnaire q = MakeFixture();
  q.GetAdrQuestion(0)->SetLongCaption(1036, "Êtes-vous déjà allé à Noël ? \xC2\xA9 \xE2\x82\xAC");
  const std::string doc = q.GetQuestionsAsXMLText();
  // N, o and l take one byte each and ë takes two, so the space is 5 bytes after the start of the
  // word.
  const std::size_t at = doc.find("Noël") + 5;  // the space after Noël
  ASSERT_NE(at, std::string::npos);
  for (std::uint32_t language : {1036u, 1033u}) {
    CQuestionnaire::SetMessageLanguage(language);
    std::string bytes = doc;
    bytes[at] = '\x92';  // a Windows-1252 apostrophe typed into the UTF-8 text
    Spit(P("bad.xml"), bytes);
    CQuestionnaire back;
    ASSERT_TRUE(back.ReadXMLFile(P("bad.xml"))) << back.GetLastError();
    // 0x92 is U+2019 in Windows-1252, or E2 80 99 in UTF-8. It stands where the space was, and the
    // accents around it are unchanged.
    EXPECT_EQ(back.GetQuestion(0).GetLongCaption(1036),
              "Êtes-vous déjà allé à Noël\xE2\x80\x99? \xC2\xA9 \xE2\x82\xAC");
    EXPECT_EQ(back.GetLastErrorCode(), 10);
    const std::string where = std::to_string(at);
    EXPECT_NE(
        back.GetLastError().find(language == 1036 ? "octet UTF-8 invalide à la position " + where
                                                  : "invalid UTF-8 byte at offset " + where),
        std::string::npos)
        << back.GetLastError();
    std::string decoded;
    std::size_t bad = 0;
    ASSERT_TRUE(CQuestionnaire::DecodeXMLFile("\xEF\xBB\xBF" + bytes, decoded, &bad));
    // The offset counts from the start of the file, so the three bytes of the UTF-8 mark move it
    // from at to at + 3.
    EXPECT_EQ(bad, at + 3);
  }
  CQuestionnaire::SetMessageLanguage(1036);
  // Windows-1252 throughout: read as such, without a warning.
  std::string latin = "<a>d\xE9j\xE0 all\xE9 \x80</a>";
  std::string decoded;
  // Starting from 0 shows that the call itself sets npos when there is no bad byte to report.
  std::size_t bad = 0;
  ASSERT_TRUE(CQuestionnaire::DecodeXMLFile(latin, decoded, &bad));
  EXPECT_EQ(decoded, "<a>déjà allé €</a>");
  EXPECT_EQ(bad, std::string::npos);
}

TEST_F(Files, AnXmlExportKilledAtRandomMomentsLeavesTheOldOrTheNewFileWhole) {
  CQuestionnaire old = MakeFixture();
  CQuestionnaire large = MakeLargeQuestionnaire(3000, 8);
  const std::string path = P("export.xml");
  ASSERT_TRUE(old.SaveXMLFile(path));
  // The fixed seed gives the same series of waits in each run.
  std::mt19937 random(6106);
  for (int round = 0; round < 12; ++round) {
    pid_t child = fork();
    if (child == 0) {
      for (;;) large.SaveXMLFile(path);  // the same file, again and again, until killed
    }
    // Waits between 1 ms and just under 121 ms, so some kills come before the first save is done
    // and others during a later one.
    usleep(static_cast<useconds_t>(1000 + random() % 120000));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    CQuestionnaire back;
    // The child writes straight over path's name, so a torn file would fail to parse here.
    ASSERT_TRUE(back.ReadXMLFile(path)) << "round " << round << ": " << back.GetLastError();
    // Either count is right: the old file lasts until a first save of the large one completes, and
    // later rounds then start from the large file.
    EXPECT_TRUE(back.GetNbreQuestion() == old.GetNbreQuestion() || back.GetNbreQuestion() == large.GetNbreQuestion())
        << "round " << round;
  }
  // The declaration standard parsers take; older files saying "Unicode" still read.
  const std::string bytes = Slurp(path);
  std::string doc;
  ASSERT_TRUE(CQuestionnaire::DecodeXMLFile(bytes, doc));
  EXPECT_EQ(doc.rfind("<?xml version=\"1.0\" encoding=\"UTF-16\" ?>", 0), 0u);
  std::string older = doc;
  // The declaration opens the text, so the first UTF-16 found is the encoding name.
  older.replace(older.find("UTF-16"), 6, "Unicode");
  std::string raw = "\xFF\xFE";
  // The file is built by hand, low byte first as the mark FF FE announces: '<' becomes 3C 00.
  for (char16_t unit : CStaticTools::ToUTF16(older)) {
    raw += static_cast<char>(unit & 0xFF);
    raw += static_cast<char>(unit >> 8);
  }
  Spit(P("older.xml"), raw);
  CQuestionnaire back;
  EXPECT_TRUE(back.ReadXMLFile(P("older.xml"))) << back.GetLastError();
}
