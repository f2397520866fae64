#include "png_profile_check.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <new>

namespace unveil {
namespace {

// An ICC profile's header, then its tag count.
constexpr std::size_t kSmallestProfile = 132;

std::uint32_t bigEndianAt(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
         std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// libpng's first complaint: its error, or a warning about the profile
// (libpng leaves out with a warning what it does not stop for).
struct Complaint {
  char reason[256] = {};
};

void keep(png_structp png, png_const_charp message) {
  auto* complaint = static_cast<Complaint*>(png_get_error_ptr(png));
  if (complaint->reason[0] == '\0' && message != nullptr)
    std::snprintf(complaint->reason, sizeof complaint->reason, "%s", message);
}

[[noreturn]] void keepAndJump(png_structp png, png_const_charp message) {
  keep(png, message);
  png_longjmp(png, 1);
}

void writeNothing(png_structp, png_bytep, png_size_t) {}
void flushNothing(png_structp) {}

// The signature, header and iCCP chunk of a 1 × 1 picture, written nowhere,
// as the writer would write them.
bool writeProfileChunk(png_structp png, png_infop info, std::span<const std::uint8_t> profile,
                       int colourType) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, nullptr, writeNothing, flushNothing);
  png_set_IHDR(png, info, 1, 1, 8, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, profile.data(),
               static_cast<png_uint_32>(profile.size()));
  if (png_get_valid(png, info, PNG_INFO_iCCP) == 0) return false;
  png_write_info(png, info);
  return true;
}

}  // namespace

std::span<const std::uint8_t> profileAsPngHoldsIt(std::span<const std::uint8_t> profile) {
  if (profile.size() < kSmallestProfile) return profile;
  const std::uint32_t declared = bigEndianAt(profile, 0);
  if (declared >= kSmallestProfile && declared < profile.size()) return profile.first(declared);
  return profile;
}

std::optional<std::string> whyPngRefusesProfile(std::span<const std::uint8_t> profile,
                                                int colourType) {
  // libpng measures a profile in 32 bits.
  if (profile.size() > PNG_UINT_31_MAX) return "the profile is too large";
  Complaint complaint;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &complaint, keepAndJump, keep);
  if (png == nullptr) throw std::bad_alloc();
  png_infop info = png_create_info_struct(png);
  const bool noInfo = info == nullptr;
  const bool taken = !noInfo && writeProfileChunk(png, info, profile, colourType);
  png_destroy_write_struct(&png, &info);
  if (noInfo) throw std::bad_alloc();
  if (taken) return std::nullopt;
  return complaint.reason[0] != '\0' ? std::string(complaint.reason) : "libpng leaves it out";
}

std::optional<std::string> whyPngRefusesProfile(std::span<const std::uint8_t> profile) {
  // The colour space's signature lies at byte 16 of the header.
  const bool grey = profile.size() >= 20 && std::memcmp(profile.data() + 16, "GRAY", 4) == 0;
  return whyPngRefusesProfile(profile, grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB);
}

}  // namespace unveil
