// The ADO facade's other half: connection texts that name no Jet file go to
// ODBC, and the connection's statements, recordsets and transactions with
// them.
#include "platform/jet/Internal.h"

#include <cctype>

namespace platform::jet {

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for a negative char, which
// a byte above 127 can be. Bytes go one at a time, so a multi-byte UTF-8 letter is not folded as a
// letter; the keywords compared here are ASCII.
std::string Lower(std::string_view s) {
  std::string out;
  for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

struct Pair {
  std::string key, value;  // key trimmed, value as written (quotes or braces kept)
};

// Each turn takes one item and moves i past its ';': a last run with no '=' left, a bare word, or
// a key with its value. "DSN=a;;Trusted;PWD='x;y'" gives {DSN, a}, {Trusted, empty} and {PWD,
// 'x;y'}; the empty item between the two semicolons is skipped.
std::vector<Pair> Split(std::string_view text) {
  std::vector<Pair> out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t eq = text.find('=', i);
    std::size_t semi = text.find(';', i);
    if (eq == std::string_view::npos) {
      std::string rest = Trim(text.substr(i, semi == std::string_view::npos ? std::string_view::npos : semi - i));
      if (!rest.empty()) out.push_back({rest, ""});
      if (semi == std::string_view::npos) break;
      i = semi + 1;
      continue;
    }
    // A ';' before the next '=' means that '=' belongs to a later pair, so what stands here is a
    // bare word.
    if (semi != std::string_view::npos && semi < eq) {
      std::string part = Trim(text.substr(i, semi - i));
      if (!part.empty()) out.push_back({part, ""});
      i = semi + 1;
      continue;
    }
    Pair p;
    p.key = Trim(text.substr(i, eq - i));
    std::size_t v = eq + 1;
    while (v < text.size() && text[v] == ' ') ++v;
    std::size_t end;
    // A braced or quoted value runs to its closing mark, so a ';' inside it does not end it.
    // Without a closing mark it takes the rest of the text.
    if (v < text.size() && text[v] == '{') {
      std::size_t close = text.find('}', v + 1);
      end = close == std::string_view::npos ? text.size() : close + 1;
    } else if (v < text.size() && (text[v] == '"' || text[v] == '\'')) {
      std::size_t close = text.find(text[v], v + 1);
      end = close == std::string_view::npos ? text.size() : close + 1;
    } else {
      end = text.find(';', v);
      if (end == std::string_view::npos) end = text.size();
    }
    p.value = Trim(text.substr(v, end - v));
    out.push_back(p);
    // The search starts at the value's end rather than its beginning, or a ';' inside quotes would
    // start a new pair.
    std::size_t next = text.find(';', end);
    i = next == std::string_view::npos ? text.size() : next + 1;
  }
  return out;
}

std::string Unquoted(const std::string& v) {
  // The length test keeps a lone quote, which is both front and back, from counting as a quoted
  // value.
  if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'') ||
                        (v.front() == '{' && v.back() == '}')))
    return v.substr(1, v.size() - 2);
  return v;
}

// An ODBC attribute value: braced when it holds what would end it.
std::string OdbcValue(const std::string& v) {
  // An empty value stays bare, while a leading space calls for braces so that it is not lost.
  // "p;w" becomes "{p;w}", and "a}b" becomes "{a}}b}" because a closing brace inside is doubled.
  if (v.find_first_of(";{}=") == std::string::npos && (v.empty() || v.front() != ' ')) return v;
  std::string out = "{";
  for (char c : v) {
    out += c;
    if (c == '}') out += '}';
  }
  return out + "}";
}

bool IsTrue(const std::string& v) {
  std::string l = Lower(Unquoted(v));
  return l == "sspi" || l == "true" || l == "yes";
}

[[noreturn]] void Refuse(std::string text) {
  throw JetError(err::CannotOpenDatabase, std::move(text), "ADODB.Connection");
}

// Provider=SQLOLEDB (and its successors) as saved on Windows, for FreeTDS.
std::string SqlServerText(const std::vector<Pair>& pairs) {
  std::string server, port, database, user, password, app;
  // Tells an empty password from none: "Password=;" still writes ";PWD=", while a text without the
  // key writes no PWD at all.
  bool passwordGiven = false;
  for (const Pair& p : pairs) {
    std::string k = Lower(p.key);
    std::string v = Unquoted(p.value);
    // The synonyms of a key share one variable, so the last one written wins. Keys not matched in
    // this chain are dropped.
    if (k == "data source" || k == "server" || k == "address" || k == "addr" || k == "network address") server = v;
    else if (k == "initial catalog" || k == "database") database = v;
    else if (k == "user id" || k == "uid" || k == "user") user = v;
    else if (k == "password" || k == "pwd") { password = v; passwordGiven = true; }
    else if (k == "application name" || k == "app") app = v;
    else if ((k == "integrated security" || k == "trusted_connection") && IsTrue(v))
      Refuse(OwnText(Own::kOdbcIntegrated));
  }
  // Tested after the loop, since the keys may come in any order.
  if (server.empty()) Refuse(OwnText(Own::kOdbcNoServer));
  if (user.empty())
    Refuse(OwnText(Own::kOdbcNoLogin));
  // SQL Server texts put the port after a comma: "tcp:db1,1500" gives port "1500" and server
  // "tcp:db1", and the prefix goes below, leaving "db1".
  if (std::size_t comma = server.find(','); comma != std::string::npos) {
    port = Trim(server.substr(comma + 1));
    server = Trim(server.substr(0, comma));
  }
  if (server.rfind("tcp:", 0) == 0) server = server.substr(4);
  std::string out = "Driver=FreeTDS;Server=" + OdbcValue(server);
  if (!port.empty()) out += ";Port=" + OdbcValue(port);
  if (!database.empty()) out += ";Database=" + OdbcValue(database);
  out += ";UID=" + OdbcValue(user);
  if (passwordGiven) out += ";PWD=" + OdbcValue(password);
  if (!app.empty()) out += ";APP=" + OdbcValue(app);
  // Texts cross in UTF-8 whatever the server's code page.
  return out + ";ClientCharset=UTF-8";
}

}  // namespace

// Gives the text to hand to ODBC, or an empty string when the text is a plain path or names a Jet
// or ACE source. Texts that cannot be served throw JetError.
std::string OdbcFacade::TextFor(std::string_view ado) {
  std::string text = Trim(ado);
  // The older tools' workspace: "ODBC;DATABASE=;UID=;PWD=;" and the source's
  // text. Empty keys go, so the data source's own settings hold.
  if (Lower(text.substr(0, 5)) == "odbc;") {
    std::string out;
    for (const Pair& p : Split(text.substr(5))) {
      // "ODBC;DATABASE=;UID=;PWD=;DSN=Sales" comes out as "DSN=Sales".
      if (p.value.empty()) continue;
      out += (out.empty() ? "" : ";") + p.key + "=" + p.value;
    }
    // Refused here because an empty result would read as "not an ODBC text".
    if (out.empty()) Refuse(OwnText(Own::kOdbcNoSource));
    return out;
  }
  if (text.find('=') == std::string::npos) return {};
  std::vector<Pair> pairs = Split(text);
  std::string provider, driver, providerAsWritten;
  bool dsn = false;
  for (const Pair& p : pairs) {
    std::string k = Lower(p.key);
    if (k == "provider") {
      providerAsWritten = Unquoted(p.value);
      provider = Lower(providerAsWritten);
    }
    else if (k == "driver") driver = Lower(Unquoted(p.value));
    else if (k == "dsn" || k == "filedsn") dsn = true;
  }
  if (provider.empty()) {
    // Must come before the general driver test: this driver opens a Jet file, so its text is not
    // passed to ODBC.
    if (driver.find("microsoft access driver") != std::string::npos) return {};
    if (!driver.empty() || dsn) return text;  // ODBC strings pass unchanged
    return {};
  }
  // Prefixes are compared so that any version suffix matches, as in "microsoft.jet.oledb.4.0".
  if (provider.rfind("microsoft.jet.oledb", 0) == 0 || provider.rfind("microsoft.ace.oledb", 0) == 0) return {};
  if (provider.rfind("msdasql", 0) == 0) {
    // OLE DB over ODBC: the rest is the ODBC text.
    std::string out;
    // "Provider=MSDASQL.1;DSN=Sales;UID=u" becomes "DSN=Sales;UID=u". Values keep their braces and
    // quotes, as Split left them.
    for (const Pair& p : pairs) {
      if (Lower(p.key) == "provider") continue;
      out += (out.empty() ? "" : ";") + p.key + (p.value.empty() ? "" : "=" + p.value);
    }
    return out;
  }
  if (provider.rfind("sqloledb", 0) == 0 || provider.rfind("sqlncli", 0) == 0 ||
      provider.rfind("msoledbsql", 0) == 0)
    return SqlServerText(pairs);
  throw JetError(3706, OwnText(Own::kProviderNotHere, {providerAsWritten}), "ADODB.Connection");
}

// Always throws, so callers need no return after it.
void OdbcFacade::Raise(const platform::odbc::Error& e) {
  // 3146: Jet's "ODBC--call failed." when the driver gives no number.
  std::string text = e.description;
  if (!e.state.empty()) text += " (" + e.state + ")";
  throw JetError(e.number != 0 ? static_cast<int>(e.number) : 3146, text,
                 e.source.empty() ? std::string("ODBC") : e.source);
}

std::shared_ptr<DbImpl> OdbcFacade::Open(const std::string& odbcText, bool readOnly) {
  auto d = std::make_shared<DbImpl>();
  d->odbc = std::make_shared<platform::odbc::Connection>();
  platform::odbc::Error e;
  // Raise leaves by exception, so a failed connection never reaches the caller as a DbImpl marked
  // open.
  if (!d->odbc->Open(odbcText, readOnly, e)) Raise(e);
  d->path = d->odbc->ShownText();
  d->readOnly = readOnly;
  d->closed = false;
  return d;
}

long OdbcFacade::Execute(DbImpl& d, std::string_view sql, const std::vector<Value>& params) {
  platform::odbc::Error e;
  long n = -1;
  if (!d.odbc->Run(sql, params, e, &n)) Raise(e);
  // A negative count, including the -1 set beforehand, is reported as 0 rows.
  return n < 0 ? 0 : n;
}

void OdbcFacade::BeginTrans(DbImpl& d) {
  // One level: ODBC has no nested transactions.
  if (d.transLevel >= 1) throw JetError(err::NotSupported, OwnText(Own::kOdbcNested), "ADODB.Connection");
  platform::odbc::Error e;
  if (!d.odbc->BeginTrans(e)) Raise(e);
  // Set only once the driver has begun, so a failed begin leaves the level at 0.
  d.transLevel = 1;
}

void OdbcFacade::CommitTrans(DbImpl& d) {
  if (d.transLevel == 0) Throw(err::CommitWithoutBegin);
  // Cleared before the driver is called: if the commit fails and Raise throws, the level is
  // already 0 and a following Rollback throws CommitWithoutBegin.
  d.transLevel = 0;
  platform::odbc::Error e;
  if (!d.odbc->CommitTrans(e)) Raise(e);
}

void OdbcFacade::Rollback(DbImpl& d) {
  if (d.transLevel == 0) Throw(err::CommitWithoutBegin);
  // Same order as in CommitTrans: the level is 0 even when the driver reports an error.
  d.transLevel = 0;
  platform::odbc::Error e;
  if (!d.odbc->Rollback(e)) Raise(e);
}

std::vector<std::string> OdbcFacade::TableNames(DbImpl& d) {
  std::vector<std::string> names;
  platform::odbc::Error e;
  if (!d.odbc->TableNames(names, e)) Raise(e);
  return names;
}

}  // namespace platform::jet
