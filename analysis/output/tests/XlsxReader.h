// A workbook read back by a reader outside ours: Python's zip and XML modules
// list every cell of every sheet as "sheet<TAB>row<TAB>column<TAB>kind<TAB>text",
// kind "s" for a string, "n" for a number (its text rebuilt from the cell's
// number format: decimals and percent), "f" for a formula. Empty when python3
// is missing.
#pragma once

#include <cstdio>
#include <string>

#include "platform/files/Files.h"

namespace zizuzoz::test {

inline std::string ReadWorkbookCells(const std::string& workbook, const std::string& scriptPath) {
  static const char* const kScript =
      "import re,sys,zipfile\n"
      "import xml.etree.ElementTree as ET\n"
      "M='{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'\n"
      "z=zipfile.ZipFile(sys.argv[1])\n"
      "shared=[]\n"
      "if 'xl/sharedStrings.xml' in z.namelist():\n"
      "  for si in ET.fromstring(z.read('xl/sharedStrings.xml')).findall(M+'si'):\n"
      "    shared.append(''.join(t.text or '' for t in si.iter(M+'t')))\n"
      "styles=ET.fromstring(z.read('xl/styles.xml'))\n"
      "codes={int(f.get('numFmtId')):f.get('formatCode') for f in styles.iter(M+'numFmt')}\n"
      "xfs=[int(x.get('numFmtId') or 0) for x in styles.find(M+'cellXfs').findall(M+'xf')]\n"
      "def show(v,s):\n"
      "  code=codes.get(xfs[s],'General')\n"
      "  d=len(code.split('.')[1].rstrip('%')) if '.' in code else 0\n"
      "  if code=='General': return repr(v)\n"
      "  return ('%.*f%%'%(d,v*100)) if code.endswith('%') else '%.*f'%(d,v)\n"
      "def rc(ref):\n"
      "  m=re.match(r'([A-Z]+)(\\d+)',ref); col=0\n"
      "  for ch in m.group(1): col=col*26+ord(ch)-64\n"
      "  return int(m.group(2))-1,col-1\n"
      "names=sorted((n for n in z.namelist() if re.match(r'xl/worksheets/sheet\\d+\\.xml$',n)),"
      "key=lambda n:int(re.findall(r'\\d+',n)[0]))\n"
      "for i,n in enumerate(names):\n"
      "  for c in ET.fromstring(z.read(n)).iter(M+'c'):\n"
      "    r,k=rc(c.get('r')); v=c.find(M+'v'); t=c.get('t','n')\n"
      "    if c.find(M+'f') is not None: print(i,r,k,'f','',sep='\\t'); continue\n"
      "    if v is None: continue\n"
      "    if t=='s': print(i,r,k,'s',shared[int(v.text)].replace('\\r','\\\\r').replace('\\n','\\\\n'),sep='\\t')\n"
      "    elif t=='n': print(i,r,k,'n',show(float(v.text),int(c.get('s') or 0)),sep='\\t')\n"
      "    else: print(i,r,k,t,v.text,sep='\\t')\n";
  if (!platform::files::WriteFileAtomic(scriptPath, kScript)) return {};
  std::string out;
  if (FILE* p = popen(("python3 " + scriptPath + " " + workbook + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    if (pclose(p) != 0 && out.find("Traceback") == std::string::npos) return {};
  }
  return out;
}

}  // namespace zizuzoz::test
