/*
 * Moves metadata between a picture's items and libpng's info structure. readPngMetadata copies the
 * chunks out into items. For writing, PngMetadataChunks first picks and prepares what the file can
 * hold, and setInto then hands it to libpng; in between it keeps pointers into the metadata it was
 * given, which must therefore outlive it unchanged. whyPngCannotWriteText holds the rules for
 * texts and is asked both here and by the format, so that the texts reported as left out are the
 * ones not written.
 */
#include "png_metadata.h"

#include <algorithm>
#include <cmath>

#include "png_profile_check.h"
#include "printable_text.h"

namespace unveil {
namespace {

constexpr const char* kXmpKeyword = "XML:com.adobe.xmp";
// Texts longer than this are written compressed (zTXt, compressed iTXt).
constexpr std::size_t kLongestPlainText = 1024;

std::vector<std::uint8_t> bytesOf(const char* text, std::size_t length) {
  const auto* start = reinterpret_cast<const std::uint8_t*>(text);
  return {start, start + length};
}

// pHYs: pixels per metre, or only the aspect.
void setDensity(png_structp png, png_infop info, const PixelDensity& density) {
  // Scales to pixels per metre: 300 per inch gives 300 / 0.0254 = 11811.02, stored as 11811.
  double scale = 1;
  int unit = PNG_RESOLUTION_METER;
  switch (density.unit) {
    case PixelDensity::Unit::None:
      // Only the ratio of x to y counts then, so both go in unscaled.
      unit = PNG_RESOLUTION_UNKNOWN;
      break;
    case PixelDensity::Unit::Inch:
      scale = 1 / 0.0254;
      break;
    case PixelDensity::Unit::Centimetre:
      scale = 100;
      break;
    case PixelDensity::Unit::Metre:
      break;
  }
  // pHYs holds whole numbers of 1 to 2^31 − 1.
  const double x = std::round(density.x * scale);
  const double y = std::round(density.y * scale);
  // Written as a negation so that NaN, which fails every comparison, is left out too; casting it
  // or a value out of range would be undefined. A density of 0.004 per centimetre rounds to 0 and
  // sets no pHYs.
  if (!(x >= 1 && y >= 1 && x <= 0x7FFFFFFF && y <= 0x7FFFFFFF)) return;
  png_set_pHYs(png, info, static_cast<png_uint_32>(x), static_cast<png_uint_32>(y), unit);
}

}  // namespace

std::optional<std::string> whyPngCannotWriteText(const MetadataItem& item) {
  if (item.kind != MetadataKind::Text && item.kind != MetadataKind::UnicodeText)
    return std::nullopt;
  const std::string& keyword = item.name;
  if (keyword.empty()) return "libpng cannot write a text without a keyword";
  if (keyword.size() > 79) return "libpng cannot write a keyword longer than 79 bytes";
  bool space = true;  // at the start, as after a space
  for (const char c : keyword) {
    const auto byte = static_cast<unsigned char>(c);
    // Printable Latin-1 but for the space, which has its own rule; 127 to 160 are control codes
    // and the no-break space.
    const bool printable = (byte > 32 && byte <= 126) || byte >= 161;
    // "a b" passes, as the flag is false at its space. In "a  b" the second space finds it true
    // and is refused, and so is a space at the start.
    if (!printable && !(byte == ' ' && !space)) {
      return "libpng would rewrite its keyword \"" + printableText(keyword) +
             "\" (a space at either end, two spaces, or a byte that is no printable Latin-1)";
    }
    space = byte == ' ';
  }
  // Still true only if the last byte was a space, since an empty keyword has returned above.
  if (space) {
    return "libpng would rewrite its keyword \"" + printableText(keyword) +
           "\" (a space at either end, two spaces, or a byte that is no printable Latin-1)";
  }
  if (std::find(item.bytes.begin(), item.bytes.end(), 0) != item.bytes.end())
    return "it holds a NUL byte, where libpng would end it";
  return std::nullopt;
}

PictureMetadata readPngMetadata(png_structp png, png_infop info) {
  PictureMetadata metadata;
  png_charp profileName = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profileLength = 0;
  if (png_get_iCCP(png, info, &profileName, &compression, &profile, &profileLength) != 0) {
    metadata.items.push_back({MetadataKind::IccProfile,
                              {profile, profile + profileLength},
                              profileName != nullptr ? profileName : "",
                              {}});
  }
  png_bytep exif = nullptr;
  png_uint_32 exifLength = 0;
  if (png_get_eXIf_1(png, info, &exifLength, &exif) != 0 && exif != nullptr) {
    metadata.items.push_back({MetadataKind::Exif, {exif, exif + exifLength}, "", {}});
  }
  png_textp texts = nullptr;
  int textCount = 0;
  png_get_text(png, info, &texts, &textCount);
  for (int index = 0; index < textCount; ++index) {
    const png_text& text = texts[index];
    // libpng numbers the iTXt codes above those of tEXt and zTXt, and gives an iTXt's length in
    // itxt_length, with text_length left at 0.
    const bool international = text.compression >= PNG_ITXT_COMPRESSION_NONE;
    const std::size_t length = international ? text.itxt_length : text.text_length;
    MetadataItem item{international ? MetadataKind::UnicodeText : MetadataKind::Text,
                      bytesOf(text.text, length),
                      text.key,
                      {}};
    // From here on the kind alone marks XMP; PngMetadataChunks puts the fixed keyword back on
    // writing.
    if (international && item.name == kXmpKeyword) {
      item.kind = MetadataKind::Xmp;
      item.name.clear();
    }
    metadata.items.push_back(std::move(item));
  }
  png_uint_32 x = 0;
  png_uint_32 y = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &x, &y, &unit) != 0 && x != 0 && y != 0) {
    const PixelDensity density{
        unit == PNG_RESOLUTION_METER ? PixelDensity::Unit::Metre : PixelDensity::Unit::None,
        static_cast<double>(x), static_cast<double>(y)};
    if (density != PixelDensity{}) metadata.density = density;
  }
  // Called last, so that it finds both the EXIF item and any pHYs density already in place.
  takeDensityFromExif(metadata);
  return metadata;
}

PngMetadataChunks::PngMetadataChunks(const PictureMetadata& metadata, int colourType) {
  for (const MetadataItem& item : metadata.items) {
    switch (item.kind) {
      case MetadataKind::IccProfile:
        // The first profile that passes the check is kept. A refused one leaves profile_ null, so
        // a later one still gets its turn.
        if (profile_ == nullptr && !item.bytes.empty()) {
          const std::span<const std::uint8_t> bytes = profileAsPngHoldsIt(item.bytes);
          if (whyPngRefusesProfile(bytes, colourType)) break;
          profile_ = &item;
          profileBytes_ = bytes;
        }
        break;
      case MetadataKind::Exif:
        if (exif_ == nullptr && !item.bytes.empty()) exif_ = &item;
        break;
      case MetadataKind::Xmp:
        // addText adds exactly one entry, so back() is this one, and the compression it picks for
        // more than 1024 bytes is overridden.
        addText(item, kXmpKeyword, true);
        // XMP stays uncompressed, so that tools scanning for it find it.
        texts_.back().compression = PNG_ITXT_COMPRESSION_NONE;
        break;
      case MetadataKind::Text:
      case MetadataKind::UnicodeText:
        if (!whyPngCannotWriteText(item))
          addText(item, item.name.c_str(), item.kind == MetadataKind::UnicodeText);
        break;
      case MetadataKind::ExtendedXmp:
      case MetadataKind::Iptc:
      case MetadataKind::Comment:
        break;
    }
  }
  density_ = metadata.density;
}

void PngMetadataChunks::addText(const MetadataItem& item, const char* keyword, bool international) {
  // The png_text points into this copy, so textCopies_ must not move its strings as it grows: a
  // short string that moves takes its characters to a new address. The copy also supplies the
  // closing NUL by which libpng finds the length, as none is set here.
  const std::string& copy = textCopies_.emplace_back(item.bytes.begin(), item.bytes.end());
  png_text text{};
  const bool plain = copy.size() <= kLongestPlainText;
  text.compression = international
                         ? (plain ? PNG_ITXT_COMPRESSION_NONE : PNG_ITXT_COMPRESSION_zTXt)
                         : (plain ? PNG_TEXT_COMPRESSION_NONE : PNG_TEXT_COMPRESSION_zTXt);
  // libpng only reads through these pointers.
  text.key = const_cast<png_charp>(keyword);
  text.text = const_cast<png_charp>(copy.c_str());
  texts_.push_back(text);
}

// Must run before png_write_info, which writes these chunks from info. A libpng error jumps out of
// here, so keep locals with destructors out of this function.
void PngMetadataChunks::setInto(png_structp png, png_infop info) const {
  if (profile_ != nullptr) {
    // An iCCP chunk must carry a name, so a nameless profile gets a fixed one.
    png_set_iCCP(png, info, profile_->name.empty() ? "ICC profile" : profile_->name.c_str(),
                 PNG_COMPRESSION_TYPE_BASE, profileBytes_.data(),
                 static_cast<png_uint_32>(profileBytes_.size()));
  }
  if (exif_ != nullptr) {
    png_set_eXIf_1(png, info, static_cast<png_uint_32>(exif_->bytes.size()),
                   const_cast<png_bytep>(exif_->bytes.data()));
  }
  if (!texts_.empty()) {
    png_set_text(png, info, texts_.data(), static_cast<int>(texts_.size()));
  }
  if (density_) setDensity(png, info, *density_);
}

}  // namespace unveil
