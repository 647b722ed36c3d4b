// GIF reader and writer with their own LZW coder. The reader follows a
// string's prefix chain at most 4096 links and refuses codes past the next
// free slot, so a chain that loops or overflows the stack ends the image.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "authoring/screens/images/ImageCP.h"

namespace duvodi {

namespace {

// The table limit that twelve-bit codes allow, since 1 << 12 is 4096. Decoder and encoder share
// it, so both stop widening codes at 12 bits.
constexpr int kMaxCodes = 4096;
// An LZW code of at least 3 bits yields at most 4096 pixels: what a file can hold.
constexpr std::uint64_t kPixelsPerByte = 8 * kMaxCodes / 3 + 1;

// Buffered bytes from the file, with -1 at its end. A short fread marks the end, so no further
// read is tried once the buffer runs out.
class ByteReader {
 public:
  explicit ByteReader(std::FILE* f) : m_file(f) {}
  int Get() {
    if (m_pos >= m_len) {
      if (m_eof) return -1;
      // Adds the used-up buffer before m_len is overwritten; otherwise Consumed would fall back at
      // each refill.
      m_total += m_len;
      m_len = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file);
      m_pos = 0;
      if (m_len < m_buffer.size()) m_eof = true;
      if (m_len == 0) return -1;
    }
    return m_buffer[m_pos++];
  }
  bool Read(std::uint8_t* to, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      int c = Get();
      if (c < 0) return false;
      to[i] = static_cast<std::uint8_t>(c);
    }
    return true;
  }
  // Sub-blocks up to and including the zero terminator; false at the end of the file.
  bool SkipBlocks() {
    for (;;) {
      int n = Get();
      if (n < 0) return false;
      if (n == 0) return true;
      for (int i = 0; i < n; ++i)
        if (Get() < 0) return false;
    }
  }
  // Counts bytes handed out, not bytes read from the file, whose position may be up to a whole
  // buffer further on. Decode relies on this to work out how much data is left.
  std::uint64_t Consumed() const { return m_total + m_pos; }

 private:
  std::FILE* m_file;
  std::array<std::uint8_t, 16384> m_buffer{};
  std::size_t m_pos = 0, m_len = 0;
  std::uint64_t m_total = 0;
  bool m_eof = false;
};

// Codes least significant bit first out of the image's sub-blocks.
class CodeReader {
 public:
  explicit CodeReader(ByteReader& in) : m_in(in) {}
  int Get(int width) {
    // A code may straddle bytes and sub-blocks. With width 5 and a first byte of 176, the code is
    // 176 & 31 = 16, and the three bits left over hold 5, the low part of the next code. At most
    // 11 bits wait here before a byte is added, so 32 bits are ample.
    while (m_bits < width) {
      if (m_left == 0) {
        if (m_ended) return -1;
        int n = m_in.Get();
        if (n <= 0) {
          m_ended = true;  // the terminator, or the end of the file
          return -1;
        }
        m_left = n;
      }
      int b = m_in.Get();
      if (b < 0) {
        m_ended = true;
        return -1;
      }
      --m_left;
      m_accum |= static_cast<std::uint32_t>(b) << m_bits;
      m_bits += 8;
    }
    int code = static_cast<int>(m_accum & ((1u << width) - 1));
    m_accum >>= width;
    m_bits -= width;
    return code;
  }
  // Leaves the reader after the data's terminator.
  void Finish() {
    // Once m_ended is set the terminator has been read or the file is over; skipping more would
    // eat the blocks that follow the image.
    if (m_ended) return;
    for (int i = 0; i < m_left; ++i)
      if (m_in.Get() < 0) return;
    m_in.SkipBlocks();
  }

 private:
  ByteReader& m_in;
  std::uint32_t m_accum = 0;
  int m_bits = 0, m_left = 0;
  bool m_ended = false;
};

// Hands decoded lines to the image rows, interlaced or not.
class LineWriter {
 public:
  LineWriter(CImageCP& image, bool interlaced) : m_image(image), m_interlaced(interlaced), m_it(image) {
    m_it.Upset();
  }
  bool Put(const std::uint8_t* line, std::int64_t n) {
    if (!m_interlaced) {
      // Lines arrive from the top of the picture while row 0 is the bottom one, hence the backward
      // walk. False means that the last row is filled, and it ends the decoding loop.
      if (!m_it.ItOK()) return false;
      m_it.SetRow(line, n);
      m_it.PrevRow();
      return m_it.ItOK();
    }
    static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    const std::int32_t h = m_image.GetHeight();
    if (m_pass >= 4) return false;
    m_it.SetY(h - 1 - m_row);
    m_it.SetRow(line, n);
    m_row += kStep[m_pass];
    // A loop, not a single test, because low pictures leave whole passes empty. With h = 3, row 0
    // is followed by 8, then by 4 from the second pass, both outside, and the third pass starts at
    // row 2.
    while (m_row >= h) {
      if (++m_pass >= 4) return false;
      m_row = kStart[m_pass];
    }
    return true;
  }

 private:
  CImageCP& m_image;
  bool m_interlaced;
  CImageIterator m_it;
  int m_pass = 0;
  std::int32_t m_row = 0;
};

// False when the data are malformed (a code past the table, a chain too long).
bool DecodeLzw(ByteReader& in, CImageCP& image, bool interlaced, std::string& error) {
  int s = in.Get();
  if (s < 0) return true;
  CodeReader codes(in);
  // The code size is checked before it is used as a shift. For a size out of range the data are
  // still skipped, and the picture counts as read.
  if (s < 2 || s > 9) {
    codes.Finish();
    return true;  // rows stay as created
  }
  // Codes below clear are single pixels, and strings start at newCodes. slot is the next free
  // entry, top the number of codes the current width can express.
  const int clear = 1 << s, end = clear + 1, newCodes = clear + 2;
  int width = s + 1, top = 1 << width, slot = newCodes;
  std::vector<std::uint8_t> stack(kMaxCodes + 1), suffix(kMaxCodes, 0);
  std::vector<std::uint16_t> prefix(kMaxCodes, 0);
  const std::int64_t lineLength = image.GetWidth();
  std::vector<std::uint8_t> line(static_cast<std::size_t>(lineLength) + 1);
  std::int64_t filled = 0;
  LineWriter writer(image, interlaced);
  bool open = true;  // rows left to fill
  auto out = [&](std::uint8_t b) {
    line[static_cast<std::size_t>(filled++)] = b;
    if (filled == lineLength) {
      open = writer.Put(line.data(), lineLength);
      filled = 0;
    }
  };
  int oldCode = -1, firstChar = 0;
  bool ok = true;
  while (open) {
    int c = codes.Get(width);
    if (c < 0 || c == end) break;
    if (c == clear) {
      width = s + 1;
      top = 1 << width;
      slot = newCodes;
      do c = codes.Get(width);
      while (c == clear);
      if (c < 0 || c == end) break;
      // The first code after a clear has no string to refer to, so anything past the single pixels
      // is taken as pixel 0 instead of an error. It adds no table entry either, because there is
      // no previous string to extend.
      if (c >= slot) c = 0;
      oldCode = firstChar = c;
      out(static_cast<std::uint8_t>(c));
      continue;
    }
    int code = c, sp = 0;
    // A code equal to slot names the string that this very step will add, which is possible only
    // when a previous string exists.
    if (code > slot || (code == slot && oldCode < 0)) {
      error = "Corrupted GIF data: code past the table";
      ok = false;
      break;
    }
    // That string is the previous one plus its own first pixel. For pixels 5 5 5 at code size 4
    // the codes are 5 and 18: slot is 18, so 5 is stacked, code becomes 5, and two more pixels
    // come out.
    if (code == slot) {
      stack[sp++] = static_cast<std::uint8_t>(firstChar);
      code = oldCode;
    }
    // The chain yields the last pixel first, and the stack turns the order round. The limit leaves
    // one place for the push after the loop, which is why the stack has kMaxCodes + 1 entries.
    while (code >= newCodes) {
      if (sp >= kMaxCodes) {
        error = "Corrupted GIF data: string too long";
        ok = false;
        break;
      }
      stack[sp++] = suffix[code];
      code = prefix[code];
    }
    if (!ok) break;
    stack[sp++] = static_cast<std::uint8_t>(code);
    // The new entry is the previous string plus the first pixel of this one, which code holds
    // after the walk. In a full table slot equals top, so nothing is added until a clear.
    if (slot < top && oldCode >= 0) {
      suffix[slot] = static_cast<std::uint8_t>(code);
      prefix[slot] = static_cast<std::uint16_t>(oldCode);
      ++slot;
    }
    firstChar = code;
    // Takes c, not code, which the walk has reduced to a single pixel.
    oldCode = c;
    // Widens as soon as the table is full for this width. At code size 4, filling entry 31 makes
    // slot 32, so the next code is read with 6 bits.
    if (slot >= top && width < 12) {
      top <<= 1;
      ++width;
    }
    while (sp > 0 && open) out(stack[--sp]);
  }
  // Data that end in the middle of a line still deliver the pixels decoded so far.
  if (open && filled > 0) writer.Put(line.data(), filled);
  codes.Finish();
  return ok;
}

}  // namespace

bool CImageGIF::Decode(std::FILE* f) {
  if (f == nullptr) return false;
  // Measured before the ByteReader exists, since its first read moves the file position far ahead.
  const std::uint64_t fileBytes = static_cast<std::uint64_t>(RemainingBytes(f));
  ByteReader in(f);
  std::uint8_t head[13];
  // Four bytes are compared, so the version digits after them are not checked. A refusal here
  // leaves the current picture as it was, unlike the later failures that call Clear.
  if (!in.Read(head, sizeof head) || std::memcmp(head, "GIF8", 4) != 0) {
    SetLastError("Not a GIF file");
    return false;
  }
  std::vector<RgbQuad> global, table;
  if (head[10] & 0x80) {
    // The three-bit field gives 2 to 256 entries: 0 means 2, 3 means 16, 7 means 256. The file
    // stores red, green, blue, whereas RgbQuad starts with blue.
    std::uint32_t n = 2u << (head[10] & 7);
    std::vector<std::uint8_t> rgb(3 * n);
    if (!in.Read(rgb.data(), rgb.size())) {
      SetLastError("Truncated GIF colour table");
      return false;
    }
    for (std::uint32_t i = 0; i < n; ++i) global.push_back(RgbQuad{rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i], 0});
  }
  std::int32_t imageNumber = 0;
  for (;;) {
    int b = in.Get();
    if (b == 0x21) {
      int label = in.Get();
      if (label == 0xF9) {
        std::uint8_t gce[5];
        if (!in.Read(gce, 5)) break;
        // The five bytes are the block size, flags, delay (low byte first) and transparent index.
        // The block's terminator is left for SkipBlocks below.
        if (gce[1] & 1) m_transIndex = gce[4];
        m_frameDelay = gce[2] | (gce[3] << 8);
      } else if (label < 0) {
        break;
      }
      if (!in.SkipBlocks()) break;
    } else if (b == 0x2C) {
      std::uint8_t d[9];
      if (!in.Read(d, 9)) {
        Clear();
        SetLastError("Truncated GIF image descriptor");
        return false;
      }
      std::int32_t w = d[4] | (d[5] << 8), h = d[6] | (d[7] << 8);
      // Each image starts from the global table, and a local one replaces it entirely. It is read
      // even for an image that will be skipped, because the pixel data come after it.
      table = global;
      if (d[8] & 0x80) {
        std::uint32_t n = 2u << (d[8] & 7);
        std::vector<std::uint8_t> rgb(3 * n);
        if (!in.Read(rgb.data(), rgb.size())) {
          Clear();
          SetLastError("Truncated GIF colour table");
          return false;
        }
        table.clear();
        for (std::uint32_t i = 0; i < n; ++i) table.push_back(RgbQuad{rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i], 0});
      }
      if (imageNumber != m_frame) {
        // An image before the one asked for: its data are skipped, not decoded.
        ++imageNumber;
        // The code size byte comes before the sub-blocks and has to be taken separately, or it
        // would be read as a block length.
        if (in.Get() < 0 || !in.SkipBlocks()) break;
        continue;
      }
      std::uint64_t left = fileBytes > in.Consumed() ? fileBytes - in.Consumed() : 0;
      // Bounds the declared size by what the remaining bytes could encode before Create is called.
      // With 10 bytes left the limit is 10 * 10923 + 4096 = 113326 pixels, so a 65535 x 65535
      // header is refused.
      if (w == 0 || h == 0 || static_cast<std::uint64_t>(w) * h > left * kPixelsPerByte + kMaxCodes) {
        Clear();
        SetLastError("GIF image size out of range");
        return false;
      }
      if (Create(w, h, 8) == nullptr) return false;
      // DecodeLzw writes just the rows it has data for; the others keep index 0 from here.
      Fill(0);
      RgbQuad* pal = GetPalette();
      std::fill_n(pal, 256, RgbQuad{});
      if (table.empty()) {
        SetGrayPalette();
      } else {
        std::copy(table.begin(), table.end(), pal);
        // With a transparent index, unused entries turn white. If a full table of 256 has no
        // white, its last colour is overwritten so that the palette contains one.
        if (m_transIndex >= 0) {
          for (std::size_t i = table.size(); i < 256; ++i) pal[i] = RgbQuad{255, 255, 255, 0};
          bool white = false;
          for (std::size_t i = 0; i < table.size(); ++i) white = white || pal[i] == RgbQuad{255, 255, 255, 0};
          if (!white) pal[255] = RgbQuad{255, 255, 255, 0};
        }
      }
      std::string error;
      if (!DecodeLzw(in, *this, (d[8] & 0x40) != 0, error)) {
        Clear();
        SetLastError(error);
        return false;
      }
      break;
    } else {
      break;  // the trailer, the end of the file, or a byte we do not know
    }
  }
  // Also reached when the blocks end before the requested image, in which case Create has not run.
  return true;
}

namespace {

// Compresses a non-empty picture into length-prefixed packets appended to the caller's vector.
// Strings are found through an open-addressed hash from (string code, next pixel) to the longer
// string's code. Run writes everything, including the final partial byte, but not the zero
// terminator.
class LzwEncoder {
 public:
  LzwEncoder(std::vector<std::uint8_t>& out, int minSize) : m_out(out), m_init(minSize + 1) {
    m_clear = 1 << minSize;
    m_end = m_clear + 1;
    m_free = m_clear + 2;
    m_bitsWide = m_init;
    m_max = (1 << m_bitsWide) - 1;
  }
  void Run(const CImageCP& image) {
    m_hash.fill(-1);
    Output(m_clear);
    bool first = true;
    int ent = 0;
    for (std::int32_t r = 0; r < image.GetHeight(); ++r) {
      std::int32_t y = image.GetHeight() - 1 - r;
      for (std::int32_t x = 0; x < image.GetWidth(); ++x) {
        int c = image.GetPixelIndex(x, y);
        if (first) {
          ent = c;
          first = false;
          continue;
        }
        ent = Step(ent, c);
      }
    }
    Output(ent);
    Output(m_end);
  }

 private:
  // Returns the code of ent extended by c when that string is known. Otherwise it writes ent,
  // records the longer string and starts again from c.
  int Step(int ent, int c) {
    // ent is below 4096, so the key is unique for each pair and never negative, which leaves -1
    // free to mark an empty slot.
    std::int32_t key = (c << 12) + ent;
    int i = (c << 4) ^ ent;
    if (m_hash[i] == key) return m_codes[i];
    if (m_hash[i] >= 0) {
      // 5003 is prime, so a fixed step visits every slot, and at most 4096 entries guarantee that
      // the search finds an empty one.
      int disp = i == 0 ? 1 : kSlots - i;
      do {
        i -= disp;
        if (i < 0) i += kSlots;
        if (m_hash[i] == key) return m_codes[i];
      } while (m_hash[i] >= 0);
    }
    Output(ent);
    if (m_free < kMaxCodes) {
      m_codes[i] = static_cast<std::uint16_t>(m_free++);
      m_hash[i] = key;
    } else {
      // The table is full. The clear code must still go out at the old width, so the flag makes
      // Output reset the width after writing it.
      m_hash.fill(-1);
      m_free = m_clear + 2;
      m_clearFlag = true;
      Output(m_clear);
    }
    return c;
  }
  void Output(int code) {
    m_accum |= static_cast<std::uint32_t>(code) << m_nbits;
    m_nbits += m_bitsWide;
    while (m_nbits >= 8) {
      Byte(static_cast<std::uint8_t>(m_accum));
      m_accum >>= 8;
      m_nbits -= 8;
    }
    // Step calls this before adding its entry, which matches the reader, whose table is one entry
    // behind. With minSize 4, fourteen codes bring m_free to 32; the fifteenth is still written
    // with 5 bits and the next with 6.
    if (m_free > m_max || m_clearFlag) {
      if (m_clearFlag) {
        m_bitsWide = m_init;
        m_max = (1 << m_bitsWide) - 1;
        m_clearFlag = false;
      } else {
        ++m_bitsWide;
        // At 12 bits the limit is 4096 itself, which m_free never exceeds, so the width cannot
        // reach 13.
        m_max = m_bitsWide == 12 ? kMaxCodes : (1 << m_bitsWide) - 1;
      }
    }
    if (code == m_end) {
      while (m_nbits > 0) {
        Byte(static_cast<std::uint8_t>(m_accum));
        m_accum >>= 8;
        m_nbits = std::max(0, m_nbits - 8);
      }
      Packet();
    }
  }
  void Byte(std::uint8_t b) {
    m_packet[m_count++] = b;
    if (m_count == 254) Packet();
  }
  void Packet() {
    // An empty packet would write a zero length, which readers take as the end of the data.
    if (m_count == 0) return;
    m_out.push_back(static_cast<std::uint8_t>(m_count));
    m_out.insert(m_out.end(), m_packet.begin(), m_packet.begin() + m_count);
    m_count = 0;
  }

  static constexpr int kSlots = 5003;
  std::vector<std::uint8_t>& m_out;
  int m_init, m_clear, m_end, m_free, m_bitsWide, m_max;
  bool m_clearFlag = false;
  std::uint32_t m_accum = 0;
  int m_nbits = 0;
  std::array<std::uint8_t, 254> m_packet{};
  int m_count = 0;
  std::array<std::int32_t, kSlots> m_hash{};
  std::array<std::uint16_t, kSlots> m_codes{};
};

void Put16(std::vector<std::uint8_t>& v, std::uint32_t x) {
  v.push_back(static_cast<std::uint8_t>(x));
  v.push_back(static_cast<std::uint8_t>(x >> 8));
}

}  // namespace

bool CImageGIF::Encode(std::FILE* f) {
  if (GetBpp() > 8) {
    SetLastError("GIF Images must be 8 bit or less");
    return false;
  }
  if (f == nullptr) {
    SetLastError("Can't open GIF for writing");
    return false;
  }
  if (IsEmpty()) return false;
  const int bpp = GetBpp();
  std::vector<std::uint8_t> out{'G', 'I', 'F', '8', '7', 'a'};
  Put16(out, static_cast<std::uint32_t>(GetWidth()));
  Put16(out, static_cast<std::uint32_t>(GetHeight()));
  // Bit 7 announces a global table, and both depth fields hold bpp - 1: for 4 bits this is 0xB3,
  // promising 16 entries. The loop below has to write exactly that many.
  out.push_back(static_cast<std::uint8_t>(0x80 + (bpp - 1) * 16 + (bpp - 1)));
  out.push_back(0);
  out.push_back(0);
  for (std::uint32_t i = 0; i < GetNumColors(); ++i) {
    RgbQuad c = GetPaletteColor(static_cast<std::uint8_t>(i));
    out.insert(out.end(), {c.red, c.green, c.blue});
  }
  out.insert(out.end(), {0x21, 0xF9, 4, static_cast<std::uint8_t>(m_transIndex >= 0 ? 1 : 0)});
  Put16(out, static_cast<std::uint32_t>(m_frameDelay));
  // Without transparency the index is 255 and the flag bit is clear, so Decode ignores it.
  out.push_back(static_cast<std::uint8_t>(m_transIndex >= 0 ? m_transIndex : 255));
  out.push_back(0);
  out.push_back(0x2C);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<std::uint32_t>(GetWidth()));
  Put16(out, static_cast<std::uint32_t>(GetHeight()));
  out.push_back(0);
  // Code sizes below 2 are not valid, so one-bit pictures use 2.
  const int minSize = std::max(bpp, 2);
  out.push_back(static_cast<std::uint8_t>(minSize));
  LzwEncoder(out, minSize).Run(*this);
  out.push_back(0);
  out.push_back(0x3B);
  // Flushing here makes a failure in the buffered part of the write show up in the result.
  if (std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fflush(f) != 0 || std::ferror(f)) {
    SetLastError("Write Error in GIF file");
    return false;
  }
  return true;
}

}  // namespace duvodi
