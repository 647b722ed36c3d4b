#include "mailer/sending/MailDocument.h"

#include "mailer/sending/Helpers.h"

#include <cmath>
#include <cstdlib>

namespace postrel {

namespace {

constexpr std::string_view kHeadStart = "<HEAD><INPUT TYPE=HIDDEN VALUE=\"";
constexpr std::string_view kHeadEnd = "\"ENDVALUE></HEAD>";
constexpr std::string_view kVersionStart = "<!--Postrel V";
constexpr std::string_view kWrittenVersion = "5.0.0";

// The header is one line of '|' fields, the lists inside split at ',' and
// ';', and the whole ends at '"'; a "&#" typed in a value is kept apart from
// the references by writing its '&' as one.
constexpr std::string_view kFieldSpecials = "|\"\r\n";
constexpr std::string_view kListSpecials = "|,;\"\r\n";

std::string Escape(std::string_view s, std::string_view specials) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    bool ampHash = c == '&' && i + 1 < s.size() && s[i + 1] == '#';
    if (ampHash || specials.find(c) != std::string_view::npos) {
      out += "&#" + std::to_string(static_cast<unsigned char>(c)) + ";";
    } else {
      out += c;
    }
  }
  return out;
}

std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 1 < s.size() && s[i + 1] == '#') {
      size_t semi = s.find(';', i + 2);
      if (semi != std::string_view::npos && semi - i <= 5) {
        std::string_view num = s.substr(i + 2, semi - i - 2);
        int code = 0;
        bool digits = !num.empty();
        for (char c : num) {
          if (c < '0' || c > '9') digits = false;
          else code = code * 10 + (c - '0');
        }
        if (digits && (code == 124 || code == 44 || code == 59 || code == 34 || code == 38 ||
                       code == 13 || code == 10)) {
          out += static_cast<char>(code);
          i = semi;
          continue;
        }
      }
    }
    out += s[i];
  }
  return out;
}

// Length of a character reference "&#digits;" at i, 0 when there is none.
size_t ReferenceAt(std::string_view s, size_t i) {
  if (s.compare(i, 2, "&#") != 0) return 0;
  size_t j = i + 2;
  while (j < s.size() && j - i < 8 && s[j] >= '0' && s[j] <= '9') ++j;
  return j > i + 2 && j < s.size() && s[j] == ';' ? j + 1 - i : 0;
}

// Splits at `sep`, but never inside a character reference: a written value
// holds "&#59;" for its own ';', whose ';' is not a separator.
std::vector<std::string_view> SplitAt(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i < s.size();) {
    if (size_t ref = ReferenceAt(s, i)) {
      i += ref;
      continue;
    }
    if (s[i] == sep) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
    ++i;
  }
  parts.push_back(s.substr(start));
  return parts;
}

std::string Trim(std::string_view s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(' ');
  return std::string(s.substr(a, b - a + 1));
}

std::string WithoutAll(std::string_view s, std::string_view piece) {
  std::string out(s);
  for (size_t p; (p = out.find(piece)) != std::string::npos;) out.erase(p, piece.size());
  return out;
}

// Leading number, as the old reader's Val did; 0 when there is none.
int LeadingNumber(std::string_view s) {
  std::string t = Trim(s);
  char* end = nullptr;
  double d = std::strtod(t.c_str(), &end);
  if (end == t.c_str() || !std::isfinite(d) || std::fabs(d) > 1e6) return 0;
  return static_cast<int>(std::lround(d));
}

bool IsReadVersion(const std::string& v) {
  for (const char* k : {"4.0", "4.1", "4.4.1", "4.5.0", "4.5.1", "4.9.0", "5.0.0"})
    if (v == k) return true;
  return false;
}

void RemoveFirst(std::string& text, std::string_view piece) {
  size_t p = text.find(piece);
  if (p != std::string::npos) text.erase(p, piece.size());
}

}  // namespace

std::string BuildAttachmentList(const std::vector<SAttachmentEntry>& list) {
  std::string out;
  for (const SAttachmentEntry& a : list)
    out += Escape(a.path, kListSpecials) + "," + (a.dynamic ? "1" : "0") + "," + (a.merged ? "1" : "0") + ";";
  return out;
}

std::string BuildDatabaseLink(const SMailHeader& h) {
  return Escape(h.dbPath, kListSpecials) + "," + Escape(h.dbTable, kListSpecials) + "," +
         Escape(h.dbField, kListSpecials) + "," + Escape(h.cryptedCondition, kListSpecials);
}

std::string BuildMailDocument(const SMailHeader& h, std::string_view body) {
  std::string out(kHeadStart);
  out += "FROMNAME:" + Escape(h.fromName, kFieldSpecials);
  out += "|FROMMAIL:" + Escape(h.fromMail, kFieldSpecials);
  out += "|SUBJECT:" + Escape(h.subject, kFieldSpecials);
  out += "|PRIORITY:" + std::to_string(h.priority);
  out += "|FORMATTEXT:" + std::to_string(h.formatText);
  out += "|RECEIPT:" + std::to_string(h.receipt);
  out += "|ATTACHMENT=" + BuildAttachmentList(h.attachments);
  out += "|DATABASE=" + BuildDatabaseLink(h);
  out.append(kHeadEnd).append("\r\n");
  out.append(kVersionStart).append(kWrittenVersion).append("-->\r\n");
  out.append(body).append("\r\n");
  return out;
}

SReadMail SearchHeader(std::string_view text, bool useDynamic) {
  SReadMail r;
  r.body = std::string(text);
  // The version line follows the header, and a header value may hold the
  // marker's text itself: it is looked for after the header first.
  size_t h = text.find(std::string(kHeadStart.substr(6)) + "FROMNAME:");
  size_t e = text.find("ENDVALUE>");
  size_t v = h != std::string_view::npos && e != std::string_view::npos ? text.find("<!--Postrel", e)
                                                                          : std::string_view::npos;
  if (v == std::string_view::npos) v = text.find("<!--Postrel");
  if (v == std::string_view::npos) {
    r.version = "4.0";
  } else {
    std::string piece(text.substr(v, kVersionStart.size() + 5));
    r.version = WithoutAll(WithoutAll(piece, kVersionStart), "--");
  }
  r.knownVersion = IsReadVersion(r.version);
  auto removeVersionLine = [&] {
    if (v != std::string_view::npos) RemoveFirst(r.body, std::string(kVersionStart) + r.version + "-->\r\n");
  };
  if (!r.knownVersion) {
    removeVersionLine();
    return r;
  }
  size_t valueStart = h + kHeadStart.size() - 6;
  if (h == std::string_view::npos || e == std::string_view::npos || e < valueStart + 1 ||
      text[e - 1] != '"') {
    removeVersionLine();
    return r;
  }
  std::string_view value = text.substr(valueStart, e - 1 - valueStart);
  r.hasHeader = true;
  std::vector<std::string_view> f = SplitAt(value, '|');
  bool late = r.version != "4.0";
  r.fieldCount = static_cast<int>(std::min<size_t>(f.size(), late ? 8 : 6));
  auto field = [&](size_t i) { return i < f.size() ? f[i] : std::string_view(); };
  SMailHeader& m = r.header;
  m.fromName = Unescape(Trim(WithoutAll(field(0), "FROMNAME:")));
  m.fromMail = Unescape(Trim(WithoutAll(field(1), "FROMMAIL:")));
  m.subject = Unescape(Trim(WithoutAll(field(2), "SUBJECT:")));
  m.priority = LeadingNumber(WithoutAll(field(3), "PRIORITY:"));
  m.formatText = LeadingNumber(WithoutAll(field(4), "FORMATTEXT:"));
  m.receipt = LeadingNumber(WithoutAll(field(5), "RECEIPT:"));
  if (late && f.size() > 6) {
    std::string list = Trim(WithoutAll(f[6], "ATTACHMENT="));
    std::vector<std::string_view> entries = SplitAt(list, ';');
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
      std::vector<std::string_view> parts = SplitAt(entries[i], ',');
      SAttachmentEntry a;
      a.path = Unescape(Trim(parts[0]));
      a.dynamic = useDynamic && parts.size() > 1 && LeadingNumber(parts[1]) != 0;
      a.merged = parts.size() > 2 && LeadingNumber(parts[2]) != 0;
      if (a.path.empty()) continue;
      if (!a.merged && !FileHasData(a.path)) {
        r.missingAttachments.push_back(a.path);
        continue;
      }
      m.attachments.push_back(std::move(a));
    }
  }
  if (late && f.size() > 7) {
    const std::string linkText = Trim(WithoutAll(f[7], "DATABASE="));
    std::vector<std::string_view> link = SplitAt(linkText, ',');
    if (link.size() >= 3) {
      m.dbPath = Unescape(Trim(link[0]));
      m.dbTable = Unescape(Trim(link[1]));
      m.dbField = Unescape(Trim(link[2]));
      r.hasDatabase = !m.dbPath.empty();
    }
    if (link.size() == 4) m.cryptedCondition = Unescape(Trim(link[3]));
  }
  RemoveFirst(r.body, std::string(kHeadStart) + std::string(value) + std::string(kHeadEnd) + "\r\n");
  removeVersionLine();
  return r;
}

}  // namespace postrel
