#include "tiff_exif.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "exif_block.h"
#include "exif_layout.h"
#include "maker_note.h"
#include "tiff_stream.h"

namespace unveil {
namespace {

// IFD0's tags that say what the picture is, and Windows' rating and XP
// texts (titles, keywords), which TIFF files hold in their own IFD0 too.
constexpr std::uint32_t kRating = 0x4746;
constexpr std::uint32_t kRatingPercent = 0x4749;
constexpr std::uint32_t kPictureTagsOfExif[] = {TIFFTAG_IMAGEDESCRIPTION,
                                                TIFFTAG_MAKE,
                                                TIFFTAG_MODEL,
                                                TIFFTAG_ORIENTATION,
                                                TIFFTAG_SOFTWARE,
                                                TIFFTAG_DATETIME,
                                                TIFFTAG_ARTIST,
                                                TIFFTAG_COPYRIGHT,
                                                kRating,
                                                kRatingPercent,
                                                0x9C9B,
                                                0x9C9C,
                                                0x9C9D,
                                                0x9C9E,
                                                0x9C9F};

constexpr std::pair<ExifIfd, ExifTag> kCompressedPictureTags[] = {
    {EXIF_IFD_EXIF, EXIF_TAG_COMPONENTS_CONFIGURATION},
    {EXIF_IFD_EXIF, EXIF_TAG_COMPRESSED_BITS_PER_PIXEL},
    {EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION},
    {EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION},
    {EXIF_IFD_INTEROPERABILITY, EXIF_TAG_INTEROPERABILITY_INDEX},
};

// libtiff sets only tags it knows; Windows' are not among them.
void registerWindowsTags(TIFF* tiff) {
  static const TIFFFieldInfo kWindowsTags[] = {
      {kRating, 1, 1, TIFF_SHORT, FIELD_CUSTOM, 1, 0, const_cast<char*>("Rating")},
      {kRatingPercent, 1, 1, TIFF_SHORT, FIELD_CUSTOM, 1, 0, const_cast<char*>("RatingPercent")},
      {0x9C9B, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_BYTE, FIELD_CUSTOM, 1, 1,
       const_cast<char*>("XPTitle")},
      {0x9C9C, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_BYTE, FIELD_CUSTOM, 1, 1,
       const_cast<char*>("XPComment")},
      {0x9C9D, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_BYTE, FIELD_CUSTOM, 1, 1,
       const_cast<char*>("XPAuthor")},
      {0x9C9E, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_BYTE, FIELD_CUSTOM, 1, 1,
       const_cast<char*>("XPKeywords")},
      {0x9C9F, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_BYTE, FIELD_CUSTOM, 1, 1,
       const_cast<char*>("XPSubject")},
  };
  if (TIFFFindField(tiff, kRating, TIFF_ANY) == nullptr)
    TIFFMergeFieldInfo(tiff, kWindowsTags, std::size(kWindowsTags));
}

// EXIF's formats are numbered as TIFF's types; these are the ones both
// carry here (no EXIF or GPS tag libtiff knows is a FLOAT or a DOUBLE).
bool carried(TIFFDataType type) {
  return type >= TIFF_BYTE && type <= TIFF_SRATIONAL;
}

bool isRational(TIFFDataType type) {
  return type == TIFF_RATIONAL || type == TIFF_SRATIONAL;
}

bool isUnsignedInteger(TIFFDataType type) {
  return type == TIFF_BYTE || type == TIFF_SHORT || type == TIFF_LONG;
}

// Bytes of one value of an integer type, as stored and as libtiff holds it.
int integerBytes(TIFFDataType type) {
  return type == TIFF_SHORT || type == TIFF_SSHORT ? 2
         : type == TIFF_LONG || type == TIFF_SLONG ? 4
                                                   : 1;
}

// Whether an entry's values are values of libtiff's type for the tag: the
// same type, or an unsigned integer narrower than the tag's.
bool fits(ExifFormat format, TIFFDataType type) {
  const auto given = static_cast<TIFFDataType>(format);
  if (given == type) return true;
  return isUnsignedInteger(given) && isUnsignedInteger(type) &&
         integerBytes(given) < integerBytes(type);
}

// One tag's value as libtiff takes it: `count` elements of the field's
// storage size in the machine's order (rationals as float or double), or
// a text.
struct TagValue {
  const TIFFField* field = nullptr;
  std::uint32_t count = 0;
  std::vector<unsigned char> elements;
  std::string text;
};

std::int64_t integerOf(const ExifEntry& entry, unsigned int index, ExifByteOrder order) {
  const unsigned char* at = entry.data + index * exif_format_get_size(entry.format);
  switch (entry.format) {
    case EXIF_FORMAT_SBYTE:
      return static_cast<std::int8_t>(*at);
    case EXIF_FORMAT_SHORT:
      return exif_get_short(at, order);
    case EXIF_FORMAT_SSHORT:
      return exif_get_sshort(at, order);
    case EXIF_FORMAT_LONG:
      return exif_get_long(at, order);
    case EXIF_FORMAT_SLONG:
      return exif_get_slong(at, order);
    default:
      return *at;
  }
}

template <typename Stored>
void store(std::vector<unsigned char>& elements, std::size_t index, Stored value) {
  std::memcpy(elements.data() + index * sizeof value, &value, sizeof value);
}

// An entry's value for libtiff's field, or nothing when the entry does not
// fit it exactly. `replacement` stands for a single integer value.
std::optional<TagValue> valueFor(const TIFFField* field, const ExifEntry& entry,
                                 ExifByteOrder order,
                                 std::optional<std::uint32_t> replacement = std::nullopt) {
  if (field == nullptr || entry.data == nullptr || entry.components == 0) return std::nullopt;
  const TIFFDataType type = TIFFFieldDataType(field);
  const int writeCount = TIFFFieldWriteCount(field);
  const bool passCount = TIFFFieldPassCount(field) != 0;
  if (entry.size < exif_format_get_size(entry.format) * entry.components) return std::nullopt;
  TagValue value;
  value.field = field;
  if (type == TIFF_ASCII) {
    if (entry.format != EXIF_FORMAT_ASCII || passCount) return std::nullopt;
    value.text.assign(reinterpret_cast<const char*>(entry.data),
                      strnlen(reinterpret_cast<const char*>(entry.data), entry.size));
    // libtiff counts the text's closing zero; a length it fixes is kept.
    if (writeCount > 0 && value.text.size() + 1 != static_cast<std::size_t>(writeCount))
      return std::nullopt;
    return value;
  }
  if (!carried(type) || !fits(entry.format, type)) return std::nullopt;
  if (passCount ? TIFFFieldSetGetCountSize(field) == 2 && entry.components > 0xFFFF
                : writeCount != static_cast<int>(entry.components))
    return std::nullopt;
  const int size = TIFFFieldSetGetSize(field);
  if (isRational(type) ? size != 4 && size != 8 : size != integerBytes(type)) return std::nullopt;
  value.count = entry.components;
  value.elements.resize(static_cast<std::size_t>(size) * entry.components);
  for (unsigned int index = 0; index < entry.components; ++index) {
    const unsigned char* at = entry.data + index * exif_format_get_size(entry.format);
    if (isRational(type)) {
      double quotient = 0;
      if (type == TIFF_RATIONAL) {
        const ExifRational rational = exif_get_rational(at, order);
        if (rational.denominator == 0) return std::nullopt;
        quotient = static_cast<double>(rational.numerator) / rational.denominator;
      } else {
        const ExifSRational rational = exif_get_srational(at, order);
        if (rational.denominator == 0) return std::nullopt;
        quotient = static_cast<double>(rational.numerator) / rational.denominator;
      }
      if (size == 4) {
        store(value.elements, index, static_cast<float>(quotient));
      } else {
        store(value.elements, index, quotient);
      }
      continue;
    }
    const std::int64_t integer =
        replacement && entry.components == 1 ? *replacement : integerOf(entry, index, order);
    switch (type) {
      case TIFF_SHORT:
        store(value.elements, index, static_cast<std::uint16_t>(integer));
        break;
      case TIFF_SSHORT:
        store(value.elements, index, static_cast<std::int16_t>(integer));
        break;
      case TIFF_LONG:
        store(value.elements, index, static_cast<std::uint32_t>(integer));
        break;
      case TIFF_SLONG:
        store(value.elements, index, static_cast<std::int32_t>(integer));
        break;
      default:
        store(value.elements, index, static_cast<std::uint8_t>(integer));
        break;
    }
  }
  return value;
}

template <typename Stored>
Stored first(const TagValue& value) {
  Stored stored;
  std::memcpy(&stored, value.elements.data(), sizeof stored);
  return stored;
}

// libtiff takes a tag of a passed count as the count and the values, one of
// a fixed count above one as the values, a single value by itself (integers
// as int or uint32, rationals as double) and a text as a C string.
bool setTag(TIFF* tiff, const TagValue& value) {
  const std::uint32_t tag = TIFFFieldTag(value.field);
  const TIFFDataType type = TIFFFieldDataType(value.field);
  if (type == TIFF_ASCII) return TIFFSetField(tiff, tag, value.text.c_str()) != 0;
  const void* elements = value.elements.data();
  if (TIFFFieldPassCount(value.field)) {
    if (TIFFFieldSetGetCountSize(value.field) == 4)
      return TIFFSetField(tiff, tag, value.count, elements) != 0;
    return TIFFSetField(tiff, tag, static_cast<int>(value.count), elements) != 0;
  }
  if (value.count > 1) return TIFFSetField(tiff, tag, elements) != 0;
  switch (type) {
    case TIFF_SBYTE:
      return TIFFSetField(tiff, tag, static_cast<int>(first<std::int8_t>(value))) != 0;
    case TIFF_SHORT:
      return TIFFSetField(tiff, tag, static_cast<int>(first<std::uint16_t>(value))) != 0;
    case TIFF_SSHORT:
      return TIFFSetField(tiff, tag, static_cast<int>(first<std::int16_t>(value))) != 0;
    case TIFF_LONG:
      return TIFFSetField(tiff, tag, first<std::uint32_t>(value)) != 0;
    case TIFF_SLONG:
      return TIFFSetField(tiff, tag, first<std::int32_t>(value)) != 0;
    case TIFF_RATIONAL:
    case TIFF_SRATIONAL:
      return TIFFSetField(tiff, tag,
                          value.elements.size() == sizeof(float)
                              ? static_cast<double>(first<float>(value))
                              : first<double>(value)) != 0;
    default:
      return TIFFSetField(tiff, tag, static_cast<int>(first<std::uint8_t>(value))) != 0;
  }
}

// The simplest fraction, among the continued fraction's convergents of
// `value`, that rounds to `value` at the precision libtiff held it in
// (single or double), with numerator and denominator at most `limit`.
struct Fraction {
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;
};

Fraction fractionOf(double value, bool single, std::int64_t limit) {
  if (!std::isfinite(value)) return {};
  const double magnitude = std::fabs(value);
  const auto roundsToValue = [&](std::int64_t numerator, std::int64_t denominator) {
    const double quotient = static_cast<double>(numerator) / static_cast<double>(denominator);
    return single ? static_cast<float>(quotient) == static_cast<float>(magnitude)
                  : quotient == magnitude;
  };
  Fraction best{magnitude >= static_cast<double>(limit) ? limit : std::llround(magnitude), 1};
  // The convergents h/k: h = a·h₁ + h₀, k = a·k₁ + k₀ for each term a.
  std::int64_t h0 = 0, h1 = 1, k0 = 1, k1 = 0;
  double rest = magnitude;
  for (int term = 0; term < 64; ++term) {
    const double whole = std::floor(rest);
    if (whole > static_cast<double>(limit)) break;
    const auto a = static_cast<std::int64_t>(whole);
    if (a != 0 && ((h1 != 0 && a > (limit - h0) / h1) || (k1 != 0 && a > (limit - k0) / k1))) break;
    const std::int64_t h = a * h1 + h0;
    const std::int64_t k = a * k1 + k0;
    h0 = h1;
    h1 = h;
    k0 = k1;
    k1 = k;
    best = {h, k};
    if (roundsToValue(h, k) || rest == whole) break;
    rest = 1 / (rest - whole);
  }
  if (value < 0) best.numerator = -best.numerator;
  return best;
}

void addEntry(ExifContent* content, std::uint32_t tag, ExifFormat format, unsigned int components,
              const std::vector<unsigned char>& bytes) {
  ExifEntry* entry = exif_entry_new();
  if (entry == nullptr) throw std::bad_alloc();
  // libexif frees an entry's data with free().
  entry->data = static_cast<unsigned char*>(std::malloc(bytes.size()));
  if (entry->data == nullptr) {
    exif_entry_unref(entry);
    throw std::bad_alloc();
  }
  std::memcpy(entry->data, bytes.data(), bytes.size());
  entry->tag = static_cast<ExifTag>(tag);
  entry->format = format;
  entry->components = components;
  entry->size = static_cast<unsigned int>(bytes.size());
  exif_content_add_entry(content, entry);
  exif_entry_unref(entry);
}

// Adds the current directory's tag as an entry, in the TIFF's types.
void addEntryOfTag(TIFF* tiff, std::uint32_t tag, ExifContent* content, ExifByteOrder order) {
  const TIFFField* field = TIFFFindField(tiff, tag, TIFF_ANY);
  if (field == nullptr) return;
  // A tag libtiff does not know takes the type the file gives, any number:
  // one beyond TIFF's types is not carried (nor held in the enumeration).
  const int typeNumber = TIFFFieldDataType(field);
  if (typeNumber < TIFF_NOTYPE || typeNumber > TIFF_IFD8) return;
  const auto type = static_cast<TIFFDataType>(typeNumber);
  if (!carried(type)) return;
  const int size = TIFFFieldSetGetSize(field);
  if (isRational(type) ? size != 4 && size != 8 : size != integerBytes(type)) return;
  std::uint32_t count = 0;
  const unsigned char* values = nullptr;
  alignas(8) unsigned char single[8] = {};
  void* pointer = nullptr;
  if (TIFFFieldPassCount(field)) {
    if (TIFFFieldSetGetCountSize(field) == 4) {
      if (!TIFFGetField(tiff, tag, &count, &pointer)) return;
    } else {
      std::uint16_t shortCount = 0;
      if (!TIFFGetField(tiff, tag, &shortCount, &pointer)) return;
      count = shortCount;
    }
    values = static_cast<const unsigned char*>(pointer);
  } else if (type == TIFF_ASCII) {
    char* text = nullptr;
    if (!TIFFGetField(tiff, tag, &text) || text == nullptr) return;
    count = static_cast<std::uint32_t>(std::strlen(text) + 1);
    values = reinterpret_cast<const unsigned char*>(text);
  } else if (TIFFFieldReadCount(field) == 1) {
    if (!TIFFGetField(tiff, tag, single)) return;
    count = 1;
    values = single;
  } else if (TIFFFieldReadCount(field) > 1) {
    if (!TIFFGetField(tiff, tag, &pointer)) return;
    count = static_cast<std::uint32_t>(TIFFFieldReadCount(field));
    values = static_cast<const unsigned char*>(pointer);
  }
  if (values == nullptr || count == 0) return;

  const auto format = static_cast<ExifFormat>(type);
  const unsigned int unit = exif_format_get_size(format);
  std::vector<unsigned char> bytes(static_cast<std::size_t>(unit) * count);
  for (std::uint32_t index = 0; index < count; ++index) {
    unsigned char* at = bytes.data() + static_cast<std::size_t>(index) * unit;
    const unsigned char* from = values + static_cast<std::size_t>(index) * size;
    if (isRational(type)) {
      double quotient = 0;
      if (size == 4) {
        float stored = 0;
        std::memcpy(&stored, from, sizeof stored);
        quotient = stored;
      } else {
        std::memcpy(&quotient, from, sizeof quotient);
      }
      if (type == TIFF_RATIONAL) {
        const Fraction fraction = fractionOf(quotient < 0 ? 0 : quotient, size == 4, 0xFFFFFFFF);
        exif_set_rational(at, order,
                          {static_cast<ExifLong>(fraction.numerator),
                           static_cast<ExifLong>(fraction.denominator)});
      } else {
        const Fraction fraction = fractionOf(quotient, size == 4, 0x7FFFFFFF);
        exif_set_srational(at, order,
                           {static_cast<ExifSLong>(fraction.numerator),
                            static_cast<ExifSLong>(fraction.denominator)});
      }
      continue;
    }
    switch (type) {
      case TIFF_SHORT:
      case TIFF_SSHORT: {
        std::uint16_t stored = 0;
        std::memcpy(&stored, from, sizeof stored);
        exif_set_short(at, order, stored);
        break;
      }
      case TIFF_LONG:
      case TIFF_SLONG: {
        std::uint32_t stored = 0;
        std::memcpy(&stored, from, sizeof stored);
        exif_set_long(at, order, stored);
        break;
      }
      default:
        *at = *from;
        break;
    }
  }
  addEntry(content, tag, format, count, bytes);
}

// Adds every tag of the custom directory libtiff is on.
void addEntriesOfDirectory(TIFF* tiff, ExifContent* content, ExifByteOrder order) {
  const int tags = TIFFGetTagListCount(tiff);
  for (int index = 0; index < tags; ++index)
    addEntryOfTag(tiff, TIFFGetTagListEntry(tiff, index), content, order);
}

std::optional<std::uint32_t> makerNoteIn(const std::vector<StoredEntry>& entries) {
  for (const StoredEntry& entry : entries) {
    if (entry.tag == kMakerNoteTag && entry.valueBytes > 4) return entry.valueAt;
  }
  return std::nullopt;
}

// The largest text or byte string taken from the file where libtiff would
// not give it (a UserComment longer than its 16-bit count).
constexpr std::uint64_t kLargestTagRead = 4 * 1024 * 1024;

// Tags of the EXIF directory that libtiff left out: byte strings (texts,
// UNDEFINED, BYTE) are read as stored; the others are named in `leftOut`.
// The interoperability directory's pointer is left out on purpose.
void addWhatLibtiffLeft(TIFF* tiff, const std::vector<StoredEntry>& entries, ExifContent* content,
                        std::vector<std::string>* leftOut) {
  const std::uint64_t fileBytes = TIFFGetSizeProc(tiff)(TIFFClientdata(tiff));
  for (const StoredEntry& entry : entries) {
    const auto tag = static_cast<ExifTag>(entry.tag);
    if (tag == EXIF_TAG_INTEROPERABILITY_IFD_POINTER || exif_content_get_entry(content, tag))
      continue;
    const bool bytes =
        entry.type == TIFF_BYTE || entry.type == TIFF_ASCII || entry.type == TIFF_UNDEFINED;
    // Only a value the file holds is allocated: a directory of claimed
    // values far beyond a small file would otherwise cost their sizes each.
    std::vector<unsigned char> value(bytes && entry.valueWithin(fileBytes) &&
                                             entry.valueBytes <= kLargestTagRead
                                         ? static_cast<std::size_t>(entry.valueBytes)
                                         : 0);
    const auto size = static_cast<tmsize_t>(value.size());
    if (!value.empty() &&
        TIFFGetSeekProc(tiff)(TIFFClientdata(tiff), entry.valueAt, SEEK_SET) == entry.valueAt &&
        TIFFGetReadProc(tiff)(TIFFClientdata(tiff), value.data(), size) == size) {
      addEntry(content, entry.tag, static_cast<ExifFormat>(entry.type), entry.count, value);
      continue;
    }
    const char* name = exif_tag_get_name_in_ifd(tag, EXIF_IFD_EXIF);
    char number[8];
    std::snprintf(number, sizeof number, "0x%04X", entry.tag);
    leftOut->push_back(name != nullptr ? std::string(name) + " (" + number + ")" : number);
  }
}

void addRational(ExifContent* content, ExifTag tag, double value, ExifByteOrder order) {
  const Fraction fraction = fractionOf(value, true, 0xFFFFFFFF);
  std::vector<unsigned char> bytes(8);
  exif_set_rational(
      bytes.data(), order,
      {static_cast<ExifLong>(fraction.numerator), static_cast<ExifLong>(fraction.denominator)});
  addEntry(content, tag, EXIF_FORMAT_RATIONAL, 1, bytes);
}

void addShort(ExifContent* content, ExifTag tag, std::uint16_t value, ExifByteOrder order) {
  std::vector<unsigned char> bytes(2);
  exif_set_short(bytes.data(), order, value);
  addEntry(content, tag, EXIF_FORMAT_SHORT, 1, bytes);
}

void addLong(ExifContent* content, ExifTag tag, std::uint32_t value, ExifByteOrder order) {
  std::vector<unsigned char> bytes(4);
  exif_set_long(bytes.data(), order, value);
  addEntry(content, tag, EXIF_FORMAT_LONG, 1, bytes);
}

// A TIFF's EXIF lacks what EXIF asks of a compressed (JPEG) file, where it
// may go next: IFD0's resolution (the TIFF's own, when it has one) and
// YCbCrPositioning, and the EXIF directory's components and pixel
// dimensions (made true of a result by metadataForResult).
void addWhatJpegRequires(TIFF* tiff, ExifData* data, ExifByteOrder order) {
  ExifContent* ifd0 = data->ifd[EXIF_IFD_0];
  if (const std::optional<TiffResolution> resolution = tiffResolution(tiff)) {
    const std::uint16_t unit = resolution->unit;
    addRational(ifd0, EXIF_TAG_X_RESOLUTION, resolution->x, order);
    addRational(ifd0, EXIF_TAG_Y_RESOLUTION, resolution->y, order);
    addShort(ifd0, EXIF_TAG_RESOLUTION_UNIT, unit >= 1 && unit <= 3 ? unit : RESUNIT_INCH, order);
  }
  // Centred chroma, as libjpeg samples it.
  addShort(ifd0, EXIF_TAG_YCBCR_POSITIONING, 1, order);
  ExifContent* exif = data->ifd[EXIF_IFD_EXIF];
  if (exif->count == 0) return;
  if (exif_content_get_entry(exif, EXIF_TAG_COMPONENTS_CONFIGURATION) == nullptr)
    addEntry(exif, EXIF_TAG_COMPONENTS_CONFIGURATION, EXIF_FORMAT_UNDEFINED, 4, {1, 2, 3, 0});
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  if (exif_content_get_entry(exif, EXIF_TAG_PIXEL_X_DIMENSION) == nullptr)
    addLong(exif, EXIF_TAG_PIXEL_X_DIMENSION, width, order);
  if (exif_content_get_entry(exif, EXIF_TAG_PIXEL_Y_DIMENSION) == nullptr)
    addLong(exif, EXIF_TAG_PIXEL_Y_DIMENSION, height, order);
}

}  // namespace

std::optional<TiffResolution> tiffResolution(TIFF* tiff) {
  TiffResolution resolution;
  if (!TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &resolution.x) ||
      !TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &resolution.y) || !(resolution.x > 0) ||
      !(resolution.y > 0))
    return std::nullopt;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &resolution.unit);
  return resolution;
}

std::optional<ExifBlock> exifBlockFor(const std::vector<std::uint8_t>& exif) {
  const ExifDataPointer data = exifDataOf(exif);
  if (!data) throw std::bad_alloc();
  if (data->ifd[EXIF_IFD_0]->count == 0) return std::nullopt;
  ExifBlock block;
  block.bigEndian = exif_data_get_byte_order(data.get()) == EXIF_BYTE_ORDER_MOTOROLA;
  // IFD0's tags become the picture's own; the block keeps only the
  // directories they point to, laid out anew, so that no stale copy of
  // IFD0 or a thumbnail stays in the file.
  for (ExifContent* content : {data->ifd[EXIF_IFD_0], data->ifd[EXIF_IFD_1]}) {
    while (content->count != 0) exif_content_remove_entry(content, content->entries[0]);
  }
  std::free(data->data);
  data->data = nullptr;
  data->size = 0;
  // What describes a compressed (JPEG) picture has no place in a TIFF
  // (EXIF 2.32, 4.6.5 and 4.6.6): the components' order, the compressed
  // bits per pixel, the pixel dimensions (a TIFF has its own) and the
  // interoperability index of a DCF file.
  for (const auto& [ifd, tag] : kCompressedPictureTags) {
    if (ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], tag))
      exif_content_remove_entry(data->ifd[ifd], entry);
  }
  if (data->ifd[EXIF_IFD_EXIF]->count == 0 && data->ifd[EXIF_IFD_GPS]->count == 0)
    return std::nullopt;
  block.stream = streamOf(data.get());
  if (const std::optional<std::uint32_t> noteAt = makerNoteAt(exif))
    rebaseMakerNote(block.stream, *noteAt);
  const std::optional<StoredTiffStream> stored = StoredTiffStream::of(block.stream);
  if (!stored) return std::nullopt;
  block.exifDirectory = stored->directoryOf(kExifDirectoryTag).value_or(0);
  block.gpsDirectory = stored->directoryOf(kGpsDirectoryTag).value_or(0);
  return block;
}

bool setPictureTagsOfExif(TIFF* tiff, const std::vector<std::uint8_t>& exif) {
  const ExifDataPointer data = exifDataOf(exif);
  if (!data) throw std::bad_alloc();
  const ExifByteOrder order = exif_data_get_byte_order(data.get());
  registerWindowsTags(tiff);
  for (const std::uint32_t tag : kPictureTagsOfExif) {
    const ExifEntry* entry =
        exif_content_get_entry(data->ifd[EXIF_IFD_0], static_cast<ExifTag>(tag));
    if (entry == nullptr) continue;
    const std::optional<TagValue> value =
        valueFor(TIFFFindField(tiff, tag, TIFF_ANY), *entry, order);
    if (!value) continue;
    // libtiff refuses an Orientation outside the eight it defines.
    if (tag == TIFFTAG_ORIENTATION && (first<std::uint16_t>(*value) < ORIENTATION_TOPLEFT ||
                                       first<std::uint16_t>(*value) > ORIENTATION_LEFTBOT))
      continue;
    if (!setTag(tiff, *value)) return false;
  }
  return true;
}

bool readExif(TIFF* tiff, std::vector<std::uint8_t>* exif, std::vector<std::string>* leftOut) {
  exif->clear();
  const ExifDataPointer data = newExifData();
  if (!data) throw std::bad_alloc();
  const ExifByteOrder order =
      TIFFIsBigEndian(tiff) ? EXIF_BYTE_ORDER_MOTOROLA : EXIF_BYTE_ORDER_INTEL;
  exif_data_set_byte_order(data.get(), order);
  for (const std::uint32_t tag : kPictureTagsOfExif)
    addEntryOfTag(tiff, tag, data->ifd[EXIF_IFD_0], order);
  std::uint64_t exifOffset = 0;
  std::uint64_t gpsOffset = 0;
  TIFFGetField(tiff, TIFFTAG_EXIFIFD, &exifOffset);
  TIFFGetField(tiff, TIFFTAG_GPSIFD, &gpsOffset);
  const std::vector<StoredEntry> stored =
      exifOffset != 0 ? storedEntriesInFile(tiff, exifOffset) : std::vector<StoredEntry>{};
  if (exifOffset != 0 && TIFFReadEXIFDirectory(tiff, exifOffset))
    addEntriesOfDirectory(tiff, data->ifd[EXIF_IFD_EXIF], order);
  addWhatLibtiffLeft(tiff, stored, data->ifd[EXIF_IFD_EXIF], leftOut);
  if (gpsOffset != 0 && TIFFReadGPSDirectory(tiff, gpsOffset))
    addEntriesOfDirectory(tiff, data->ifd[EXIF_IFD_GPS], order);
  if ((exifOffset != 0 || gpsOffset != 0) && !TIFFSetDirectory(tiff, 0)) return false;
  if (data->ifd[EXIF_IFD_0]->count == 0 && data->ifd[EXIF_IFD_EXIF]->count == 0 &&
      data->ifd[EXIF_IFD_GPS]->count == 0)
    return true;
  // The interoperability directory is not read, and its pointer would lead
  // into the old file.
  if (ExifEntry* pointer =
          exif_content_get_entry(data->ifd[EXIF_IFD_EXIF], EXIF_TAG_INTEROPERABILITY_IFD_POINTER))
    exif_content_remove_entry(data->ifd[EXIF_IFD_EXIF], pointer);
  addWhatJpegRequires(tiff, data.get(), order);
  *exif = streamOf(data.get());
  if (const std::optional<std::uint32_t> noteAt = makerNoteIn(stored))
    rebaseMakerNote(*exif, *noteAt);
  return true;
}

}  // namespace unveil
