/*
 * Answers the general picture-format questions for PNG and passes the real work on to the PNG
 * reader, the PNG writer and the checks on texts and profiles. The class adds no data members, so
 * one shared object serves every caller of pngFormat. writes tells by kind what can be stored, and
 * whyLeftOut then looks at the single item, whose content may still be refused.
 */
#include "png_format.h"

#include <png.h>

#include "png_metadata.h"
#include "png_profile_check.h"
#include "png_reader.h"
#include "png_writer.h"

namespace unveil {
namespace {

constexpr std::string_view kExtensions[] = {".png"};

class PngFormat final : public PictureFormat {
 public:
  std::string_view name() const override;
  std::span<const std::string_view> extensions() const override;
  bool recognises(std::span<const std::uint8_t> firstBytes) const override;
  bool writes(MetadataKind kind) const override;
  // Also a profile libpng refuses (png_profile_check.h), and a text it
  // cannot write as it is (png_metadata.h), with the reason.
  std::optional<std::string> whyLeftOut(const MetadataItem& item) const override;

  int deepestBits() const override { return 16; }
  bool storesAlpha() const override { return true; }
  // The PNG standard's rule for iCCP, which libpng enforces by refusing to
  // write another.
  bool holdsOnlyFittingProfiles() const override { return true; }
  std::unique_ptr<PictureWriter> openWriter(ByteSink& destination, std::int32_t width,
                                            std::int32_t height, const BandLayout& layout,
                                            const PictureMetadata& metadata) const override;
  std::unique_ptr<PictureFormat> atQuality(int quality) const override;

 private:
  std::unique_ptr<PictureReader> openHeader(ByteSource source) const override;
  // From the header chunk, which follows the signature.
  std::optional<PictureHeader> readHeader(ByteSource source) const override;
};

std::string_view PngFormat::name() const {
  return "PNG";
}

// The span refers to the static array above, so it stays valid after the call.
std::span<const std::string_view> PngFormat::extensions() const {
  return kExtensions;
}

bool PngFormat::recognises(std::span<const std::uint8_t> firstBytes) const {
  constexpr std::size_t kSignatureSize = 8;
  // The size is tested first because png_sig_cmp reads all eight bytes; it returns 0 on a match.
  return firstBytes.size() >= kSignatureSize &&
         png_sig_cmp(firstBytes.data(), 0, kSignatureSize) == 0;
}

// Keep in step with the switch in the PngMetadataChunks constructor: a kind accepted here but
// skipped there would be promised and not written.
bool PngFormat::writes(MetadataKind kind) const {
  return kind == MetadataKind::Exif || kind == MetadataKind::Xmp ||
         kind == MetadataKind::IccProfile || kind == MetadataKind::Text ||
         kind == MetadataKind::UnicodeText;
}

std::optional<std::string> PngFormat::whyLeftOut(const MetadataItem& item) const {
  // Gives nullopt for anything but a text, so profiles go on to the checks below.
  if (std::optional<std::string> why = whyPngCannotWriteText(item)) return why;
  if (item.kind != MetadataKind::IccProfile || item.bytes.empty())
    return PictureFormat::whyLeftOut(item);
  // Checks the form the file will hold, not the bytes as given. No colour type is known here;
  // PngMetadataChunks checks again with it.
  const std::optional<std::string> why = whyPngRefusesProfile(profileAsPngHoldsIt(item.bytes));
  if (why) return "libpng refuses it (" + *why + ")";
  return std::nullopt;
}

std::unique_ptr<PictureReader> PngFormat::openHeader(ByteSource source) const {
  return openPngReader(std::move(source));
}

std::unique_ptr<PictureWriter> PngFormat::openWriter(ByteSink& destination, std::int32_t width,
                                                     std::int32_t height, const BandLayout& layout,
                                                     const PictureMetadata& metadata) const {
  return openPngWriter(destination, width, height, layout, metadata);
}

std::optional<PictureHeader> PngFormat::readHeader(ByteSource source) const {
  return peekPngHeader(std::move(source));
}

// PNG is lossless, so the quality is ignored and the result is a plain copy.
std::unique_ptr<PictureFormat> PngFormat::atQuality(int) const {
  return std::make_unique<PngFormat>(*this);
}

}  // namespace

const PictureFormat& pngFormat() {
  // Built on the first call, once even if threads race for it, and kept until the program ends.
  static const PngFormat format;
  return format;
}

}  // namespace unveil
