// CEncryptionKey: a data key kept RSA-enciphered for a generated public key
// and recovered with the private key. CEncryption: decrypts the texts that
// were encrypted with such a data key.
//
// Key pairs are 2048-bit RSA in PEM text (PKCS#8 private key, SubjectPublicKeyInfo
// public key); the data key is enciphered with RSA-OAEP (SHA-256). Texts are
// AES-256-GCM: 12-byte nonce, cipher text, 16-byte tag. Keys are never logged
// or written by these classes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CEncryptionKey {
 public:
  // `pem` is kept for the callers' form: keys are always PEM text.
  static bool GeneratePublicPrivateKeyPairRSA(std::string& privateKey, std::string& publicKey, bool pem = true);
  // RSA-OAEP encryption of `data` for `publicKey` (what the service does).
  static bool EncryptWithPublicKey(std::string_view publicKey, std::string_view data, std::string& out);

  // `bytes`: the enciphered data key; `privateKey`: the PEM private key.
  CEncryptionKey(const std::uint8_t* bytes, std::size_t count, std::string_view privateKey);
  ~CEncryptionKey();
  CEncryptionKey(const CEncryptionKey&) = delete;
  CEncryptionKey& operator=(const CEncryptionKey&) = delete;

  bool IsValid() const { return !m_key.empty(); }
  const std::string& GetLastError() const { return m_lastError; }
  // The recovered data key (empty when it could not be recovered).
  const std::string& GetKey() const { return m_key; }

 private:
  std::string m_key;
  std::string m_lastError;
};

class CEncryption {
 public:
  CEncryption() = default;
  // The flags are kept for the callers' form. False when the key is missing,
  // could not be recovered or is not a 32-byte AES key.
  bool Initialize(std::shared_ptr<CEncryptionKey> key, bool = true, bool = false);
  static std::string Base64ToByteArray(std::string_view text);
  // The clear text, or "" with GetLastError on a bad or tampered cipher text.
  std::string DecryptString(std::string_view bytes);
  // The other side: nonce + cipher text + tag for `clear`.
  std::string EncryptString(std::string_view clear);
  const std::string& GetLastError() const { return m_lastError; }

 private:
  std::shared_ptr<CEncryptionKey> m_key;
  std::string m_lastError;
};
