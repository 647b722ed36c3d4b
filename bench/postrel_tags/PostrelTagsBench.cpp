// RemoveAllTags on a mail body of --size=N bytes (default 1 MB): paragraphs,
// fonts, links, tables and comments as an HTML mail holds them, with the
// four default tags of the library. Prints the median of the runs.
#include "BenchSize.h"
#include "mailer/sending/Helpers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const long size = nuvbench::TakeSize(argc, argv, 1 << 20);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const char* pieces[] = {"<p>", "Bonjour [Prenom], ", "<font face=\"Arial\" size=2>", "merci ",
                          "</font>", "<a href=\"http://example.fr/x\">lien</a>", "&nbsp;", "<br>",
                          "<table border=1><tr><td>cellule</td></tr></table>", "<!-- note -->",
                          "<b>gras</b> ", "</p>", "<img src=\"logo.png\">", "<span style=\"x\">s</span>"};
  std::string body = "<html><head><style>a{}</style></head><body bgcolor=\"#ffffff\">";
  unsigned state = 1;
  while (static_cast<long>(body.size()) < size) {
    state = state * 214013u + 2531011u;
    body += pieces[((state >> 16) & 0x7fff) % std::size(pieces)];
  }
  body += "</body></html>";
  const std::vector<std::string> library = {"&nbsp;", "<p>", "</p>", "<hr>"};
  std::vector<double> ms;
  size_t left = 0;
  for (int i = 0; i < runs; ++i) {
    std::string text = body;
    auto t0 = std::chrono::steady_clock::now();
    postrel::RemoveAllTags(text, library);
    auto t1 = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    left = text.size();
  }
  std::sort(ms.begin(), ms.end());
  std::printf("RemoveAllTags %zu bytes -> %zu bytes: median %.1f ms (best %.1f, worst %.1f, %d runs)\n",
              body.size(), left, ms[ms.size() / 2], ms.front(), ms.back(), runs);
  return 0;
}
