/*
 * Builds a camera's EXIF stream by hand and reads a maker note's text back out of one. The writer
 * first fills the directories with zeros where offsets belong, then adds up their sizes to find
 * where each block will lie, patches the offsets in, and finally serialises the blocks in that
 * same order. This works because a directory's computed size must equal the number of bytes it
 * later writes. The reader goes the other way, from the stream to the note and on to one entry,
 * and gives an empty string when any step fails.
 */
#include "camera_exif.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "exif_layout.h"

namespace unveil::testing {
namespace {

// TIFF's field type codes. The type sets the unit of an entry's count: one kRational is eight
// bytes, one kShort two.
enum Type : std::uint16_t {
  kByte = 1,
  kAscii = 2,
  kShort = 3,
  kLong = 4,
  kRational = 5,
  kUndefined = 7
};

// Numbers in the stream's byte order.
struct Order {
  bool big;
  // Keeps the low 16 bits of the value. 0x0112 becomes 01 12 in big-endian order and 12 01 in
  // little-endian.
  void u16(std::vector<std::uint8_t>& out, std::uint32_t value) const {
    if (big) {
      out.push_back(static_cast<std::uint8_t>(value >> 8));
      out.push_back(static_cast<std::uint8_t>(value));
    } else {
      out.push_back(static_cast<std::uint8_t>(value));
      out.push_back(static_cast<std::uint8_t>(value >> 8));
    }
  }
  // The halves change places as well as the bytes in them: 0x80000349 is written 49 03 00 80 in
  // little-endian order.
  void u32(std::vector<std::uint8_t>& out, std::uint32_t value) const {
    if (big) {
      u16(out, value >> 16);
      u16(out, value & 0xFFFF);
    } else {
      u16(out, value & 0xFFFF);
      u16(out, value >> 16);
    }
  }
};

// The value is held already encoded in the stream's byte order. The count is in units of the type,
// so it can differ from the number of bytes.
struct Entry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  std::vector<std::uint8_t> value;
  // Where the value lies when not right after its directory.
  std::optional<std::uint32_t> at = std::nullopt;
};

// A directory of entries whose larger values follow it; offsets count from
// the stream's start. `valueAt(at)` is called with the directory's offset.
struct Directory {
  std::vector<Entry> entries;
  std::uint32_t header = 0;  // bytes before the count (a maker's signature)

  // Must agree with what bytes() writes, since the blocks' offsets are summed from it beforehand.
  // Two entries with values of four bytes or fewer take 2 + 24 + 4 = 30 bytes.
  std::uint32_t size() const {
    std::uint32_t size = header + 2 + 12 * static_cast<std::uint32_t>(entries.size()) + 4;
    for (const Entry& entry : entries) {
      // Values of up to four bytes fit in the entry itself, and those with a place of their own
      // are written by the caller. The rest are rounded up to even: 11 bytes take 12.
      if (entry.value.size() > 4 && !entry.at)
        size += static_cast<std::uint32_t>((entry.value.size() + 1) & ~1u);
    }
    return size;
  }

  // `at` is where the signature begins, not the count after it. The signature must be `header`
  // bytes long, or the offsets written here miss their values.
  std::vector<std::uint8_t> bytes(const Order& order, std::uint32_t at,
                                  const std::vector<std::uint8_t>& signature = {}) const {
    std::vector<std::uint8_t> out(signature);
    // TIFF wants entries in ascending tag order. Sorting a copy lets the callers list them in any
    // order.
    std::vector<Entry> sorted = entries;
    std::sort(sorted.begin(), sorted.end(),
              [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    order.u16(out, static_cast<std::uint32_t>(sorted.size()));
    // The first byte after the link to the next directory. With two entries, no header and `at` 8
    // it is 8 + 2 + 24 + 4 = 38.
    std::uint32_t dataAt = at + header + 2 + 12 * static_cast<std::uint32_t>(sorted.size()) + 4;
    std::vector<std::uint8_t> data;
    for (const Entry& entry : sorted) {
      order.u16(out, entry.tag);
      order.u16(out, entry.type);
      order.u32(out, entry.count);
      if (entry.value.size() <= 4) {
        // A short value takes the place of the offset, from the left: a big-endian SHORT of 6 is
        // 00 06 00 00.
        std::vector<std::uint8_t> inside = entry.value;
        inside.resize(4, 0);
        out.insert(out.end(), inside.begin(), inside.end());
      } else if (entry.at) {
        order.u32(out, *entry.at);
      } else {
        // The offset is taken before the value is appended, while data.size() is still the value's
        // start.
        order.u32(out, dataAt + static_cast<std::uint32_t>(data.size()));
        data.insert(data.end(), entry.value.begin(), entry.value.end());
        // Keeps the next value on an even offset, as TIFF asks, and matches the rounding in
        // size().
        if (data.size() % 2 != 0) data.push_back(0);
      }
    }
    // No next directory. For IFD0 the caller overwrites these four bytes when there is a
    // thumbnail.
    order.u32(out, 0);
    out.insert(out.end(), data.begin(), data.end());
    return out;
  }
};

std::vector<std::uint8_t> text(const std::string& value) {
  std::vector<std::uint8_t> bytes(value.begin(), value.end());
  bytes.push_back(0);
  return bytes;
}

// The count includes the closing zero: "N" counts 2 and stays in the entry, "SONY" counts 5 and
// moves out of it.
Entry ascii(std::uint16_t tag, const std::string& value) {
  return {tag, kAscii, static_cast<std::uint32_t>(value.size() + 1), text(value)};
}

// Windows' XP tags: UCS-2 little-endian with a closing zero, as BYTEs.
Entry xp(std::uint16_t tag, const std::string& value) {
  std::vector<std::uint8_t> bytes;
  // Each char becomes one two-byte unit with a zero high byte, which holds for ASCII text.
  // "harbour;fog", 11 characters, gives 24 bytes with the closing zero.
  for (const char c : value) {
    bytes.push_back(static_cast<std::uint8_t>(c));
    bytes.push_back(0);
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return {tag, kByte, static_cast<std::uint32_t>(bytes.size()), bytes};
}

}  // namespace

std::vector<std::uint8_t> cameraExifWithMakerNote(const CameraExifOptions& options) {
  const Order order{options.bigEndian};
  const auto shorts = [&](std::uint16_t tag, std::vector<std::uint32_t> values) {
    Entry entry{tag, kShort, static_cast<std::uint32_t>(values.size()), {}};
    for (const std::uint32_t value : values) order.u16(entry.value, value);
    return entry;
  };
  const auto longs = [&](std::uint16_t tag, std::vector<std::uint32_t> values) {
    Entry entry{tag, kLong, static_cast<std::uint32_t>(values.size()), {}};
    for (const std::uint32_t value : values) order.u32(entry.value, value);
    return entry;
  };
  // Terms are numerators and denominators in turn, so six terms make a count of 3 and 24 bytes.
  const auto rationals = [&](std::uint16_t tag, std::vector<std::uint32_t> terms) {
    Entry entry{tag, kRational, static_cast<std::uint32_t>(terms.size() / 2), {}};
    for (const std::uint32_t term : terms) order.u32(entry.value, term);
    return entry;
  };
  const auto undefined = [](std::uint16_t tag, std::vector<std::uint8_t> bytes) {
    return Entry{tag, kUndefined, static_cast<std::uint32_t>(bytes.size()), bytes};
  };
  const bool canon = options.maker == CameraMaker::Canon;

  Directory note;
  std::vector<std::uint8_t> signature;
  if (canon) {
    note.entries = {ascii(kCanonImageTypeTag, kCanonImageType),
                    ascii(0x0007, "Firmware Version 1.0.4"), longs(0x0010, {0x80000349})};
  } else {
    signature = {'S', 'O', 'N', 'Y', ' ', 'D', 'S', 'C', ' ', 0, 0, 0};
    // The directory starts after the 12 signature bytes, while its offsets still count from the
    // stream's start.
    note.header = static_cast<std::uint32_t>(signature.size());
    note.entries = {longs(0x0102, {2}),
                    {0xB000, kByte, 4, {3, 0, 0, 0}},
                    ascii(kSonyCreativeStyleTag, kSonyCreativeStyle)};
  }

  // The two directory pointers hold a zero LONG for now. It has the size of the final offset, so
  // size() is already right.
  Directory ifd0{{ascii(0x010F, canon ? "Canon" : "SONY"),
                  ascii(0x0110, canon ? "Canon EOS 5D Mark IV" : "ILCE-7M3"), shorts(0x0112, {6}),
                  rationals(0x011A, {300, 1}), rationals(0x011B, {300, 1}), shorts(0x0128, {2}),
                  ascii(0x0131, "Firmware 1.0.4"), ascii(0x0132, "2026:12:01 10:20:30"),
                  ascii(0x013B, "A. Photographer"), shorts(0x0213, {2}),
                  ascii(0x8298, "(c) A. Photographer"), shorts(0x4746, {4}),
                  xp(0x9C9B, "Harbour at dawn"), xp(0x9C9E, "harbour;fog"),
                  longs(kExifDirectoryTag, {0}), longs(kGpsDirectoryTag, {0})}};
  // The maker note is empty here and so adds nothing to size() beyond its 12-byte entry. That
  // stays true once it has its content, because it then has an `at`.
  Directory exif{{rationals(0x829A, {1, 250}), rationals(0x829D, {28, 10}), shorts(0x8822, {2}),
                  shorts(0x8827, {400}), undefined(0x9000, {'0', '2', '3', '2'}),
                  ascii(0x9003, "2026:12:01 10:20:30"), ascii(0x9004, "2026:12:01 10:20:30"),
                  undefined(0x9101, {1, 2, 3, 0}), undefined(kMakerNoteTag, {}),
                  undefined(0x9286, {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'f', 'o', 'g'}),
                  undefined(0xA000, {'0', '1', '0', '0'}), shorts(0xA001, {1}),
                  longs(0xA002, {options.pixelWidth}), longs(0xA003, {options.pixelHeight}),
                  longs(0xA005, {0})}};
  Directory interop{{ascii(0x0001, "R98"), undefined(0x0002, {'0', '1', '0', '0'})}};
  Directory gps{{{0x0000, kByte, 4, {2, 3, 0, 0}},
                 ascii(0x0001, "N"),
                 rationals(0x0002, {35, 1, 40, 1, 1234, 100}),
                 undefined(0x001B, {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'G', 'P', 'S'})}};
  Directory ifd1{{shorts(0x0103, {6}), rationals(0x011A, {72, 1}), rationals(0x011B, {72, 1}),
                  shorts(0x0128, {2}), longs(0x0201, {0}),
                  longs(0x0202, {static_cast<std::uint32_t>(options.thumbnail.size())})}};
  const bool thumbnail = !options.thumbnail.empty();

  // As cameras do, the note lies apart from the EXIF directory's other
  // values, after the GPS directory, where a new layout will not put it.
  const std::uint32_t ifd0At = 8;
  // Each offset is the end of the block before, starting after the 8-byte TIFF header. The order
  // here must be the order in which the blocks are joined below.
  const std::uint32_t exifAt = ifd0At + ifd0.size();
  const std::uint32_t interopAt = exifAt + exif.size();
  const std::uint32_t gpsAt = interopAt + interop.size();
  const std::uint32_t noteAt = gpsAt + gps.size();
  // The note can be serialised only once its offset is known, since the offsets inside it count
  // from the stream's start.
  std::vector<std::uint8_t> noteBytes = note.bytes(order, noteAt, signature);
  if (canon) {
    // Canon's footer: a TIFF header whose offset is where the note lies.
    const std::vector<std::uint8_t> header = options.bigEndian
                                                 ? std::vector<std::uint8_t>{'M', 'M', 0, 42}
                                                 : std::vector<std::uint8_t>{'I', 'I', 42, 0};
    noteBytes.insert(noteBytes.end(), header.begin(), header.end());
    order.u32(noteBytes, noteAt);
  }
  const std::uint32_t ifd1At = noteAt + static_cast<std::uint32_t>(noteBytes.size());
  const std::uint32_t thumbnailAt = ifd1At + ifd1.size();
  // Replaces a four-byte placeholder with a four-byte offset, so the sizes already summed still
  // hold.
  const auto point = [&](Directory& directory, std::uint16_t tag, std::uint32_t at) {
    for (Entry& entry : directory.entries) {
      if (entry.tag == tag) {
        entry.value.clear();
        order.u32(entry.value, at);
      }
    }
  };
  point(ifd0, kExifDirectoryTag, exifAt);
  point(ifd0, kGpsDirectoryTag, gpsAt);
  point(exif, 0xA005, interopAt);
  point(ifd1, 0x0201, thumbnailAt);
  for (Entry& entry : exif.entries) {
    if (entry.tag == kMakerNoteTag) {
      entry.count = static_cast<std::uint32_t>(noteBytes.size());
      // These zeros never reach the stream. Their number makes bytes() write the offset `at`
      // instead of an inline value, and the real note is joined as a block of its own.
      entry.value.assign(noteBytes.size(), 0);
      entry.at = noteAt;
    }
  }

  std::vector<std::uint8_t> stream = options.bigEndian ? std::vector<std::uint8_t>{'M', 'M', 0, 42}
                                                       : std::vector<std::uint8_t>{'I', 'I', 42, 0};
  order.u32(stream, ifd0At);
  std::vector<std::uint8_t> ifd0Bytes = ifd0.bytes(order, ifd0At);
  if (thumbnail) {
    // IFD0's link to IFD1 sits right after its entries.
    std::vector<std::uint8_t> link;
    order.u32(link, ifd1At);
    // Skips the two-byte count and the entries: with 16 entries the link starts at byte 194 of the
    // block.
    std::copy(link.begin(), link.end(), ifd0Bytes.begin() + 2 + 12 * ifd0.entries.size());
  }
  for (const std::vector<std::uint8_t>& block :
       {ifd0Bytes, exif.bytes(order, exifAt), interop.bytes(order, interopAt),
        gps.bytes(order, gpsAt), noteBytes})
    stream.insert(stream.end(), block.begin(), block.end());
  if (thumbnail) {
    const std::vector<std::uint8_t> ifd1Bytes = ifd1.bytes(order, ifd1At);
    stream.insert(stream.end(), ifd1Bytes.begin(), ifd1Bytes.end());
    stream.insert(stream.end(), options.thumbnail.begin(), options.thumbnail.end());
  }
  return stream;
}

std::string makerNoteText(const std::vector<std::uint8_t>& stream, std::uint16_t tag) {
  const std::optional<StoredTiffStream> tiff = StoredTiffStream::of(stream);
  if (!tiff) return {};
  const std::optional<StoredEntry> note = tiff->makerNote();
  if (!note) return {};
  // Sony's directory starts after its 12-byte signature. The tag asked for decides this, not the
  // stream.
  const std::uint32_t start = note->valueAt + (tag == kSonyCreativeStyleTag ? 12 : 0);
  const std::optional<StoredEntry> entry = tiff->entry(start, tag);
  // The value must lie wholly inside the note. If the note was moved without its offsets being
  // corrected, they lead elsewhere and the result is empty.
  if (!entry || entry->valueAt < note->valueAt ||
      entry->valueAt + entry->valueBytes > note->valueAt + note->valueBytes)
    return {};
  const auto* at = stream.data() + entry->valueAt;
  // Drops the closing zero. An empty value is caught first, as 0 - 1 would wrap round to a huge
  // length.
  return std::string(reinterpret_cast<const char*>(at),
                     entry->valueBytes > 0 ? entry->valueBytes - 1 : 0);
}

}  // namespace unveil::testing
