// JSON values and the streaming parser, query parameters, zip functions,
// CRC-32 and the RSA/AES encryption.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <fstream>

#include "nuvcmn/Crc32.h"
#include "nuvcmn/DataObject.h"
#include "nuvcmn/Encryption.h"
#include "nuvcmn/IsapiParameter.h"
#include "nuvcmn/JSONParser.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/Zip.h"
#include "platform/ui/testing/TestSupport.h"

// Exercises the helper classes one by one: JSON values and the parser that cuts a stream into
// objects, query parameters, zips, checksums and encryption. Some of them check each other, as
// when the checksum stored in a zip is compared with CCrc32. The encryption tests follow a fixed
// path: a data key is sealed with a public key, the CEncryptionKey constructor opens it with the
// private key, and CEncryption takes the result in Initialize before it encrypts or decrypts.
// Failures are reported through return values, and mostly with an error text.
TEST(Json, MembersFormAMapAndReadAsTheirKindOnly) {
  CDataObject o;
  ASSERT_TRUE(CDataObject::FromJson(R"({"b":1,"a":"x","list":[true,2.5,null],"n":{"k":-3}})", o));
  EXPECT_EQ(o.GetString("a"), "x");
  EXPECT_EQ(o.GetInteger("b"), 1);
  EXPECT_EQ(o.GetString("b"), "") << "an integer is no string";
  EXPECT_EQ(o.GetInteger("a"), 0);
  // GetMember gives null for a missing name, so chaining a call like this is only possible for a
  // member known to exist.
  EXPECT_EQ(o.GetMember("n")->GetInteger("k"), -3);
  EXPECT_EQ(o.GetMember("list")->GetCount(), 3);
  EXPECT_EQ(o.GetMember("missing"), nullptr);
  // The text is written in the order of the names, a before b, and not in the order read.
  EXPECT_EQ(o.ToJson(), R"({"a":"x","b":1,"list":[true,2.5,null],"n":{"k":-3}})");
  CDataObject other;
  ASSERT_TRUE(CDataObject::FromJson(R"({"n":{"k":-3},"list":[true,2.5,null],"a":"x","b":1})", other));
  EXPECT_EQ(other, o) << "member order carries no meaning";
  std::string error;
  EXPECT_FALSE(CDataObject::FromJson("{\"a\":", other, &error));
  EXPECT_FALSE(error.empty());
}

TEST(Json, ParserSplitsAStreamOfObjectsArrivingInPieces) {
  std::vector<std::string> seen;
  // The callback runs inside Feed, so the vector it fills has to outlive the parser and is
  // declared first.
  CJSONParser parser([&](const CDataObject& o) { seen.push_back(o.GetString("id")); });
  // The string value of t holds both braces and an escaped quote. Counting braces without
  // following strings and escapes would end the first object too early.
  const std::string stream = R"({"id":"1","t":"a } in \" a string {"}
{"id":"2","nested":{"x":[1,{"y":2}]}} {"id":"3"})";
  // Every cut of the stream into two feeds gives the same objects.
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    seen.clear();
    EXPECT_TRUE(parser.Feed(stream.substr(0, cut)));
    EXPECT_TRUE(parser.Feed(stream.substr(cut)));
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3"})) << "cut at " << cut;
    EXPECT_FALSE(parser.HasPendingText());
  }
  // One character at a time: each object arrives before the feed returns.
  seen.clear();
  // Takes only the first object, up to the line break. Each view points at the loop variable, so
  // it is valid just for that call.
  for (char c : stream.substr(0, stream.find('\n'))) parser.Feed(std::string_view(&c, 1));
  EXPECT_EQ(seen, (std::vector<std::string>{"1"}));
}

TEST(Json, ParserReportsGarbageAndGoesOn) {
  int count = 0;
  CJSONParser parser([&](const CDataObject&) { ++count; });
  // The false result reports the xx in front, yet the object behind it is still delivered and
  // counted.
  EXPECT_FALSE(parser.Feed("xx{\"a\":1}"));
  EXPECT_EQ(count, 1);
  // The braces balance, so the object is complete, but the trailing comma makes it invalid. It is
  // reported and not delivered, and the count reaches 2 only with the next feed.
  EXPECT_FALSE(parser.Feed("{\"a\":1,}"));
  EXPECT_FALSE(parser.GetLastError().empty());
  EXPECT_TRUE(parser.Feed("{\"b\":2}"));
  EXPECT_EQ(count, 2);
}

TEST(Isapi, ParsesQueriesAndForms) {
  // The flag turns decoding on; the parameter object made with false further down returns plus
  // signs and percent codes as they were sent.
  CIsapiParameter p(true);
  EXPECT_TRUE(p.Parse("findidentity?nuvraidentity=false&name=Jean+Dupont&x=%C3%A9t%c3%a9&empty=&flag"));
  EXPECT_EQ(p.GetAction(), "findidentity");
  EXPECT_EQ(p.Get("nuvraidentity"), "false");
  EXPECT_EQ(p.Get("name"), "Jean Dupont");
  EXPECT_EQ(p.Get("x"), "été");
  EXPECT_EQ(p.Get("empty"), "");
  // An empty value and a missing name both read as an empty string, so Has is the way to tell them
  // apart.
  EXPECT_TRUE(p.Has("flag"));
  EXPECT_EQ(p.Get("missing"), "");

  // Without a question mark the action comes from the parameter called Action.
  EXPECT_TRUE(p.Parse("Action=next&q=1"));
  EXPECT_EQ(p.GetAction(), "next");
  EXPECT_EQ(p.Get("q"), "1");

  // A percent sign without two hex digits makes the result false, but it is kept as text and the
  // parameters after it are still read.
  EXPECT_FALSE(p.Parse("a=50%&b=2"));
  EXPECT_EQ(p.Get("a"), "50%");
  EXPECT_EQ(p.Get("b"), "2");

  CIsapiParameter raw(false);
  raw.Parse("a=x+y%21");
  EXPECT_EQ(raw.Get("a"), "x+y%21");
}

TEST(Zip, WritesAndReadsFilesAndMemory) {
  nuvtest::CTempFolder folder;
  std::string path = folder.File("a.zip");
  HZIP z = CreateZipZ(path);
  ASSERT_NE(z, nullptr);
  std::string big(100000, 'z');
  EXPECT_EQ(ZipAdd(z, "dir/big.txt", big), ZR_OK);
  EXPECT_EQ(ZipAdd(z, "small.bin", std::string("\0\1\2", 3)), ZR_OK);
  EXPECT_EQ(CloseZipZ(z), ZR_OK);

  HZIP u = OpenZipU(path);
  ASSERT_NE(u, nullptr);
  ZIPENTRY e;
  // Index -1 asks about the zip as a whole, and the index field then holds the number of entries.
  EXPECT_EQ(GetZipItemW(u, -1, e), ZR_OK);
  EXPECT_EQ(e.index, 2);
  // Fills e again, and its index selects the entry for the reads below.
  ASSERT_EQ(FindZipItemW(u, "dir/big.txt", e), ZR_OK);
  EXPECT_EQ(e.unc_size, big.size());
  EXPECT_EQ(e.crc, CCrc32::Crc32(big));
  std::string data;
  EXPECT_EQ(UnzipItem(u, e.index, data), ZR_OK);
  EXPECT_EQ(data, big);
  EXPECT_EQ(UnzipItem(u, e.index, data, 10), ZR_MORE) << "more data counts as success for callers";
  EXPECT_EQ(data, "zzzzzzzzzz");
  EXPECT_EQ(UnzipItemToFolder(u, e.index, folder.File("out")), ZR_OK);
  EXPECT_EQ(FindZipItemW(u, "none", e), ZR_NOTFOUND);
  EXPECT_EQ(CloseZipU(u), ZR_OK);
  bool ok = false;
  EXPECT_EQ(CCrc32::FileCrc32Win32(folder.File("out/dir/big.txt"), &ok), CCrc32::Crc32(big));
  EXPECT_TRUE(ok);

  // The limit of 64 bytes is too small for the 100 added, so the add fails, but the handle still
  // has to be closed.
  HZIP m = CreateZipZ(std::size_t{64});
  EXPECT_EQ(ZipAdd(m, "x", std::string(100, 'x')), ZR_MEMSIZE);
  EXPECT_EQ(CloseZipZ(m), ZR_OK);
}

TEST(Zip, RefusesDamagedZipsAndEscapingNames) {
  nuvtest::CTempFolder folder;
  HZIP z = CreateZipZ(std::size_t{0});
  // Writing accepts the name; it is refused when the entry is unpacked to a folder, because the
  // path would lead out of it.
  ZipAdd(z, "../evil.txt", "x");
  ZipAdd(z, "ok.txt", std::string(5000, 'k'));
  std::string bytes;
  ASSERT_EQ(ZipGetMemory(z, bytes), ZR_OK);
  CloseZipZ(z);
  HZIP u = OpenZipU(bytes, true);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(UnzipItemToFolder(u, 0, folder.Path()), ZR_ARGS);
  CloseZipU(u);
  // A zip keeps its directory at the end, so the first half alone cannot be opened.
  EXPECT_EQ(OpenZipU(bytes.substr(0, bytes.size() / 2), true), nullptr);
  EXPECT_EQ(OpenZipU(folder.File("absent.zip")), nullptr);
}

TEST(Crc32, KnownValues) {
  EXPECT_EQ(CCrc32::Crc32(""), 0u);
  EXPECT_EQ(CCrc32::Crc32("123456789"), 0xCBF43926u);
  // The checksum of the first part is passed as the starting value for the second, which gives the
  // same result as one pass over the whole text.
  EXPECT_EQ(CCrc32::Crc32("6789", CCrc32::Crc32("12345")), 0xCBF43926u);
  bool ok = true;
  // 0 is also the checksum of empty data, so only the flag tells a failed read. It starts true
  // here to show that the call sets it.
  EXPECT_EQ(CCrc32::FileCrc32Win32("/nonexistent/file", &ok), 0u);
  EXPECT_FALSE(ok);
}

namespace {

// What the service does with the public key: plain OpenSSL, RSA-OAEP SHA-256.
std::string OpenSslEncrypt(const std::string& publicPem, const std::string& data) {
  // The BIO only refers to the PEM text and does not copy it, so the text has to stay alive until
  // the key has been read.
  BIO* b = BIO_new_mem_buf(publicPem.data(), static_cast<int>(publicPem.size()));
  EVP_PKEY* key = PEM_read_bio_PUBKEY(b, nullptr, nullptr, nullptr);
  BIO_free(b);
  EVP_PKEY_CTX* c = EVP_PKEY_CTX_new(key, nullptr);
  EVP_PKEY_encrypt_init(c);
  EVP_PKEY_CTX_set_rsa_padding(c, RSA_PKCS1_OAEP_PADDING);
  EVP_PKEY_CTX_set_rsa_oaep_md(c, EVP_sha256());
  // The digest for the mask function has to match on both sides, as does the OAEP digest, or the
  // private key cannot open the result.
  EVP_PKEY_CTX_set_rsa_mgf1_md(c, EVP_sha256());
  std::size_t n = 0;
  auto in = reinterpret_cast<const unsigned char*>(data.data());
  // With no output buffer the call only reports the largest size needed. The second call writes
  // the data and sets n to the length really used, hence the final resize.
  EVP_PKEY_encrypt(c, nullptr, &n, in, data.size());
  std::string out(n, '\0');
  EVP_PKEY_encrypt(c, reinterpret_cast<unsigned char*>(out.data()), &n, in, data.size());
  out.resize(n);
  EVP_PKEY_CTX_free(c);
  EVP_PKEY_free(key);
  return out;
}

struct KeyPair {
  std::string privateKey, publicKey;
};

// Key generation is slow: each pair is made once for the whole program.
const KeyPair& Pair(int which) {
  // The index must be 0 or 1. An empty private key marks a pair that has not been made yet, so the
  // second pair costs nothing until a test asks for it.
  static KeyPair pairs[2];
  KeyPair& p = pairs[which];
  if (p.privateKey.empty()) {
    EXPECT_TRUE(CEncryptionKey::GeneratePublicPrivateKeyPairRSA(p.privateKey, p.publicKey, true));
  }
  return p;
}

}  // namespace

TEST(Encryption, RsaDecryptsWhatOpenSslEncryptedWithTheSameKey) {
  const std::string& privateKey = Pair(0).privateKey;
  const std::string& publicKey = Pair(0).publicKey;
  ASSERT_FALSE(privateKey.empty());
  EXPECT_NE(privateKey.find("BEGIN PRIVATE KEY"), std::string::npos);
  EXPECT_NE(publicKey.find("BEGIN PUBLIC KEY"), std::string::npos);
  // 32 bytes are the 256 bits that Initialize requires.
  const std::string dataKey(32, '\x5a');
  std::string sealed = OpenSslEncrypt(publicKey, dataKey);
  ASSERT_FALSE(sealed.empty());

  // The constructor opens the sealed key itself, so success or failure is seen only through
  // IsValid.
  auto key = std::make_shared<CEncryptionKey>(reinterpret_cast<const std::uint8_t*>(sealed.data()), sealed.size(),
                                              privateKey);
  ASSERT_TRUE(key->IsValid()) << key->GetLastError();
  EXPECT_EQ(key->GetKey(), dataKey);

  CEncryption enc;
  ASSERT_TRUE(enc.Initialize(key, true, false));
  std::string cipher = enc.EncryptString("Réponse confidentielle");
  std::string b64 = CStaticTools::EncodeFromBinary(cipher);
  EXPECT_EQ(enc.DecryptString(CEncryption::Base64ToByteArray(b64)), "Réponse confidentielle");
  // Flips a single bit in the middle. Decryption must then fail with an empty string and an error,
  // and not return altered text.
  cipher[cipher.size() / 2] ^= 1;
  EXPECT_EQ(enc.DecryptString(cipher), "");
  EXPECT_FALSE(enc.GetLastError().empty());
}

TEST(Encryption, WrongKeysAreRefused) {
  const std::string& priv1 = Pair(0).privateKey;
  const std::string& pub1 = Pair(0).publicKey;
  const std::string& priv2 = Pair(1).privateKey;
  std::string sealed;
  ASSERT_TRUE(CEncryptionKey::EncryptWithPublicKey(pub1, std::string(32, 'k'), sealed));
  // The key was sealed for the first pair and is opened with the second, so it stays invalid and
  // Initialize refuses it, just as it refuses null.
  auto wrong = std::make_shared<CEncryptionKey>(reinterpret_cast<const std::uint8_t*>(sealed.data()), sealed.size(), priv2);
  EXPECT_FALSE(wrong->IsValid());
  CEncryption enc;
  EXPECT_FALSE(enc.Initialize(wrong));
  EXPECT_FALSE(enc.Initialize(nullptr));
  auto garbage = std::make_shared<CEncryptionKey>(nullptr, 0, "not a key");
  EXPECT_FALSE(garbage->IsValid());
  std::string shortSealed;
  ASSERT_TRUE(CEncryptionKey::EncryptWithPublicKey(pub1, "short", shortSealed));
  auto shortKey =
      std::make_shared<CEncryptionKey>(reinterpret_cast<const std::uint8_t*>(shortSealed.data()), shortSealed.size(), priv1);
  // Five bytes unseal correctly, so the key object is valid. The length is checked only in
  // Initialize, so IsValid alone does not mean that a key can be used to encrypt.
  EXPECT_TRUE(shortKey->IsValid());
  EXPECT_FALSE(enc.Initialize(shortKey)) << "only 256-bit data keys";
}
