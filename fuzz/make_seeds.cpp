// Writes the seed corpora of the fuzz targets into OUTPUT_FOLDER/<target>/:
// pictures of every kind the readers know, made by the project's encoders and
// the tests' libjpeg fixtures, and inputs of the text and press targets in
// the layout they read.
//
//   make_fuzz_seeds OUTPUT_FOLDER

#include <png.h>
#include <tiffio.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "extended_xmp.h"
#include "jpeg_fixtures.h"
#include "jpeg_format.h"
#include "metadata_fixtures.h"
#include "png_format.h"
#include "tiff_fixtures.h"
#include "tiff_format.h"

namespace {

using namespace unveil;
using namespace unveil::testing;

// An ofstream makes no folders, so the parent is made first. A file already at the path is
// truncated, so running the program again into the same folder replaces its seeds.
void write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A text as FuzzInput::text reads it: its length, then its bytes.
void appendText(std::vector<std::uint8_t>& bytes, const std::string& text) {
  // The length takes a single byte, so a text may have at most 255 characters. "183" becomes the
  // four bytes 3, '1', '8', '3'.
  bytes.push_back(static_cast<std::uint8_t>(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
}

// The palette holds grey n at index n, so the byte stored for a pixel is also its grey level.
Picture greyPicture(std::int32_t width, std::int32_t height) {
  std::vector<PackedColor> greys;
  for (std::int32_t grey = 0; grey < 256; ++grey) greys.push_back(packColor(grey, grey, grey));
  Picture picture = Picture::greyPalette(width, height, greys);
  for (std::int32_t y = 0; y < height; ++y) {
    // The cast wraps values past 255. The 12 × 5 picture made below stays under that, its last
    // pixel being 11 * 9 + 4 = 103.
    for (std::int32_t x = 0; x < width; ++x)
      picture.row(y)[x] = static_cast<std::uint8_t>(x * 9 + y);
  }
  return picture;
}

// A small TIFF as another program could write it, through libtiff itself:
// a ramp in every sample, strips or tiles, in the given compression, and
// when asked a camera's EXIF (descriptive tags, EXIF and GPS directories).
struct TiffSeed {
  const char* name;
  // samples counts the extra ones too: grey with alpha is samples 2 and extraSamples 1, which
  // leaves one colour sample.
  std::uint16_t bits, samples, extraSamples, compression;
  bool tiled;
  bool exif = false;
};

// The EXIF and GPS directories, then the picture's directory pointing to
// them with a camera's descriptive tags.
void writeCameraExif(TIFF* tiff) {
  // The picture's directory can point to the other two only once their offsets in the file are
  // known, and those come from TIFFWriteCustomDirectory. So both are written first, and the
  // picture's directory is begun last.
  std::uint64_t exifOffset = 0;
  std::uint64_t gpsOffset = 0;
  // This makes an empty EXIF directory the current one, so the EXIFTAG fields set next are known
  // to libtiff. They would not be in a picture's directory.
  TIFFCreateEXIFDirectory(tiff);
  TIFFSetField(tiff, EXIFTAG_EXPOSURETIME, 1.0 / 250);
  TIFFSetField(tiff, EXIFTAG_EXPOSUREBIASVALUE, -1.0 / 3);
  TIFFSetField(tiff, EXIFTAG_DATETIMEORIGINAL, "2026:12:14 18:05:59");
  // This tag holds a list, so TIFFSetField takes a count and a pointer instead of a plain value.
  const std::uint16_t iso[] = {200};
  TIFFSetField(tiff, EXIFTAG_ISOSPEEDRATINGS, 1, iso);
  TIFFWriteCustomDirectory(tiff, &exifOffset);
  // libtiff leaves a written custom directory's values to the caller.
  TIFFFreeDirectory(tiff);
  TIFFCreateGPSDirectory(tiff);
  // Degrees, minutes and seconds: 35 + 40 / 60 + 12.34 / 3600 is about 35.67 degrees, and the
  // reference "N" makes it north.
  const double latitude[] = {35, 40, 12.34};
  TIFFSetField(tiff, GPSTAG_LATITUDE, latitude);
  TIFFSetField(tiff, GPSTAG_LATITUDEREF, "N");
  TIFFWriteCustomDirectory(tiff, &gpsOffset);
  TIFFFreeDirectory(tiff);
  // Back to an ordinary picture directory with libtiff's standard tags. It starts empty and stays
  // current on return, so the caller adds the picture's own tags to it.
  TIFFCreateDirectory(tiff);
  TIFFSetField(tiff, TIFFTAG_MAKE, "Unveil Camera Works");
  // The first stored row is the right side of the scene and the first column its top, so a viewer
  // has to turn the picture a quarter clockwise.
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_RIGHTTOP);
  TIFFSetField(tiff, TIFFTAG_EXIFIFD, exifOffset);
  TIFFSetField(tiff, TIFFTAG_GPSIFD, gpsOffset);
}

void writeTiff(const std::filesystem::path& path, const TiffSeed& seed) {
  // Neither side is a multiple of the tile's, so the tiled files have tiles that reach past the
  // picture's edge.
  constexpr std::uint32_t kWidth = 19, kHeight = 11, kTile = 16;
  std::filesystem::create_directories(path.parent_path());
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  if (tiff == nullptr) return;
  // This has to come before the tags below: it ends by starting a new directory, and tags set
  // earlier would be lost with the old one.
  if (seed.exif) writeCameraExif(tiff);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, seed.bits);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, seed.samples);
  // Only the colour samples decide: 2 - 1 = 1 gives grey, 4 - 1 = 3 gives RGB.
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
               seed.samples - seed.extraSamples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, seed.compression);
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0);
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 300.0);
  // The count passed is 1, so a seed may have no more than one extra sample. Unassociated means
  // that the colours are not multiplied by the alpha.
  if (seed.extraSamples != 0) {
    const std::uint16_t unassociated = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, std::uint16_t{1}, &unassociated);
  }
  const std::uint32_t columns = seed.tiled ? kTile : kWidth;
  const std::uint32_t rows = seed.tiled ? kTile : 1;
  // One buffer of a single row or a single tile serves for all of them. A row of rgb8 takes 19 * 1
  // * 3 * 8 / 8 = 57 bytes, a tile of 16-bit grey with alpha 16 * 16 * 2 * 16 / 8 = 1024. Dividing
  // last keeps the arithmetic in whole bytes.
  std::vector<std::uint8_t> bytes(columns * rows * seed.samples * seed.bits / 8);
  for (std::size_t index = 0; index < bytes.size(); ++index)
    bytes[index] = static_cast<std::uint8_t>(index * 7);
  if (seed.tiled) {
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, kTile);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, kTile);
    // For 19 × 11 this writes two tiles, at x 0 and 16. The second holds only three columns of the
    // picture, the rest being padding.
    for (std::uint32_t y = 0; y < kHeight; y += kTile) {
      for (std::uint32_t x = 0; x < kWidth; x += kTile)
        TIFFWriteTile(tiff, bytes.data(), x, y, 0, 0);
    }
  } else {
    // Eleven rows make strips of 4, 4 and 3 rows. The rows go in order from the top, as libtiff's
    // compressing codecs need.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 4u);
    for (std::uint32_t y = 0; y < kHeight; ++y) TIFFWriteScanline(tiff, bytes.data(), y, 0);
  }
  // Closing writes out the pending data and the directory, without which the file could not be
  // read.
  TIFFClose(tiff);
}

// A palette PNG whose tRNS makes entries transparent, which the reader
// gives as alpha.
std::vector<std::uint8_t> transparentPalettePng() {
  // Four bytes an entry, red, green, blue and alpha: the first is opaque (255), the second wholly
  // transparent (0), the third about half (128).
  const std::uint8_t colourMap[] = {200, 180, 160, 255, 90, 120, 150, 0, 30, 60, 90, 128};
  std::vector<std::uint8_t> indexes;
  // The indexes repeat 0, 1, 2. As a row of 7 is not a multiple of 3, each row starts one entry
  // further on than the row above.
  for (int pixel = 0; pixel < 7 * 5; ++pixel)
    indexes.push_back(static_cast<std::uint8_t>(pixel % 3));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 7;
  image.height = 5;
  image.format = PNG_FORMAT_RGBA_COLORMAP;
  image.colormap_entries = 3;
  png_alloc_size_t size = 0;
  // A first pass without a buffer only measures the file. This is a macro that takes the image
  // itself, not its address as the writing call does.
  if (!png_image_write_get_memory_size(image, size, 0, indexes.data(), 0, colourMap)) return {};
  std::vector<std::uint8_t> bytes(size);
  // size goes in as the buffer's capacity and comes back as the bytes written, to which the vector
  // is then cut.
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, indexes.data(), 0, colourMap))
    return {};
  bytes.resize(size);
  return bytes;
}

// TIFF files of the kinds libtiff writes only through its own calls:
// separate planes, JPEG-compressed YCbCr, pages and previews, an extra
// sample of unspecified meaning.
void writeTiffKinds(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  // Within this function the name hides the file-writing function above. It takes a name in the
  // folder and the pages of the file.
  const auto write = [&](const char* name, const std::vector<TiffPage>& pages) {
    try {
      writeTiffPages(folder / name, pages);
    } catch (const std::exception&) {
      // A seed less; the others still go.
    }
  };
  TiffPage planes = rampPage(19, 11, {3, true, 8, {}});
  planes.planar = PLANARCONFIG_SEPARATE;
  planes.compression = COMPRESSION_LZW;
  write("rgba8-planes-lzw.tif", {planes});
  TiffPage greyPlanes = rampPage(19, 11, {1, true, 16, {}});
  greyPlanes.planar = PLANARCONFIG_SEPARATE;
  greyPlanes.tileSide = 16;
  write("grey16-alpha-planes-tiles.tif", {greyPlanes});
  TiffPage jpeg = rampPage(19, 11, {3, false, 8, {}});
  jpeg.ycbcrJpeg = true;
  // A JPEG strip must hold whole blocks, 16 rows when the chroma is halved in height. The picture
  // has 11 rows, so it is all one strip.
  jpeg.rowsPerStrip = 16;
  write("ycbcr-jpeg.tif", {jpeg});
  const TiffPage page = rampPage(9, 5, {3, false, 8, {}});
  TiffPage preview = rampPage(3, 2, {3, false, 8, {}});
  // This tag is what tells a smaller copy of another page from a page in its own right, the
  // difference between the two files that follow.
  preview.subfileType = FILETYPE_REDUCEDIMAGE;
  write("three-pages.tif", {page, page, page});
  write("page-and-preview.tif", {page, preview});
  TiffPage unspecified = rampPage(9, 5, {3, true, 16, {}});
  unspecified.extraSample = EXTRASAMPLE_UNSPECIFIED;
  write("rgb16-unspecified-extra.tif", {unspecified});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::filesystem::path folder = argv[1];

  const std::filesystem::path jpeg = folder / "jpeg_reading";
  // Each side is one pixel more than a multiple of 8 (33 = 4 * 8 + 1, 17 = 2 * 8 + 1), so the
  // blocks at the right and bottom edges are only partly filled.
  write(jpeg / "baseline.jpg", jpegFormat().encode(gradientPicture(33, 17)));
  write(jpeg / "grey.jpg", compressFixture(patternFixture(FixtureColour::Grey, 16, 9)));
  write(jpeg / "progressive.jpg",
        compressFixture(patternFixture(FixtureColour::Rgb, 24, 16), true, 80));
  write(jpeg / "cmyk.jpg", compressFixture(patternFixture(FixtureColour::Cmyk, 8, 8)));
  write(jpeg / "ycck.jpg", compressFixture(patternFixture(FixtureColour::Ycck, 8, 8), true));
  write(jpeg / "scans.jpg", scanBomb(FixtureColour::Grey, 16, 16, 40));

  // A photographer's files: a camera's EXIF with its maker note (Canon's in
  // little-endian order, Sony's in big-endian), extended XMP, a profile,
  // IPTC; and the same metadata as unveil writes it in PNG and TIFF.
  const Picture camera = gradientPicture(16, 12);
  const std::vector<std::uint8_t> thumbnail = compressFixture(rgbFixtureOf(gradientPicture(8, 6)));
  const std::vector<std::uint8_t> canon =
      photographersJpeg(camera, {CameraMaker::Canon, false, 16, 12, thumbnail});
  write(jpeg / "camera-canon.jpg", canon);
  write(jpeg / "camera-sony.jpg",
        photographersJpeg(camera, {CameraMaker::Sony, true, 16, 12, thumbnail}));
  // The metadata is read back from the Canon file just made, so the PNG and TIFF seeds carry what
  // the JPEG reader finds there.
  const PictureMetadata cameraMetadata =
      metadataForResult(jpegFormat().openReader(canon)->metadata(), 16, 12);

  const std::filesystem::path png = folder / "png_reading";
  write(png / "colour.png", pngFormat().encode(gradientPicture(19, 7)));
  write(png / "grey.png", pngFormat().encode(greyPicture(12, 5)));
  write(png / "camera.png", pngFormat().encode(camera, withExtendedXmpJoined(cameraMetadata)));
  write(folder / "tiff_reading" / "camera.tif",
        tiffFormat().encode(camera, withExtendedXmpJoined(cameraMetadata)));
  write(png / "palette-trns.png", transparentPalettePng());

  const TiffSeed tiffs[] = {
      {"rgb8.tif", 8, 3, 0, COMPRESSION_NONE, false},
      {"grey16-alpha-lzw-tiles.tif", 16, 2, 1, COMPRESSION_LZW, true},
      {"rgba16-deflate.tif", 16, 4, 1, COMPRESSION_ADOBE_DEFLATE, false},
      {"grey8-packbits-tiles.tif", 8, 1, 0, COMPRESSION_PACKBITS, true},
      {"rgb8-exif.tif", 8, 3, 0, COMPRESSION_NONE, false, true},
  };
  for (const TiffSeed& seed : tiffs) writeTiff(folder / "tiff_reading" / seed.name, seed);
  writeTiffKinds(folder / "tiff_reading");

  // Metadata reading and writing: the camera's files as whole files (first
  // byte 0 for PNG, 1 for TIFF), and an XMP packet and a profile as a PNG's
  // chunks (2) and a TIFF's tags (3).
  const std::filesystem::path metadata = folder / "metadata_reading";
  // The bytes are taken by value, so the caller's file stays without the prefix and can be written
  // again as a header_peek seed.
  const auto prefixed = [](std::uint8_t choice, std::vector<std::uint8_t> bytes) {
    bytes.insert(bytes.begin(), choice);
    return bytes;
  };
  const std::vector<std::uint8_t> cameraPng =
      pngFormat().encode(camera, withExtendedXmpJoined(cameraMetadata));
  const std::vector<std::uint8_t> cameraTiff =
      tiffFormat().encode(camera, withExtendedXmpJoined(cameraMetadata));
  write(metadata / "camera-png", prefixed(0, cameraPng));
  write(metadata / "camera-tiff", prefixed(1, cameraTiff));
  // The first 2 makes metadataFile choose pngAround. The second is the chunk's own byte: 2 % 7
  // picks iTXt, and with its high bit clear the data is not compressed.
  std::vector<std::uint8_t> chunks = {2, 2};
  // The iTXt keyword and five zero bytes: the keyword's end, the compression flag and method, and
  // an empty language tag and translated keyword, each closed by its zero.
  chunks.insert(chunks.end(), {'X', 'M', 'L', ':', 'c', 'o', 'm', '.', 'a', 'd', 'o',
                               'b', 'e', '.', 'x', 'm', 'p', 0,   0,   0,   0,   0});
  // The packet has to be free of the pair 0xFF 0x00, at which pngAround ends a chunk's data.
  chunks.insert(chunks.end(), kFixtureXmp.begin(), kFixtureXmp.end());
  chunks.insert(chunks.end(), {0xFF, 0x00, 0x83, 'I', 'C', 'C', 0, 0});
  const std::vector<std::uint8_t> profile = fixtureProfile(FixtureProfile::GreySrgb);
  chunks.insert(chunks.end(), profile.begin(), profile.end());
  write(metadata / "png-chunks", chunks);
  std::vector<std::uint8_t> tags = {3};
  for (int share = 0; share < 7; ++share) tags.insert(tags.end(), profile.begin(), profile.end());
  write(metadata / "tiff-tags", tags);
  // Both metadata targets take their input through metadataFile, so the same seeds suit both. The
  // copy has to follow the last write into the folder, and overwriting lets the program run again
  // where the copies already exist.
  std::filesystem::copy(
      metadata, folder / "metadata_writing",
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);

  // Header peek: a file of every format.
  const std::filesystem::path peek = folder / "header_peek";
  // These go in without a leading choice byte, since header_peek hands its whole input to every
  // format.
  write(peek / "camera.jpg", canon);
  write(peek / "camera.png", cameraPng);
  write(peek / "camera.tif", cameraTiff);
  write(peek / "progressive.jpg",
        compressFixture(patternFixture(FixtureColour::Rgb, 24, 16), true, 80));
  write(peek / "palette-trns.png", transparentPalettePng());
  writeTiff(peek / "tiles.tif", {"tiles", 16, 2, 1, COMPRESSION_LZW, true});

  const std::filesystem::path text = folder / "number_text";
  // None of these holds a comma, so each also reaches the target's comparison of the two decimal
  // separators. 9e499 is beyond a double's range but within that of an 80-bit extended.
  const char* const texts[] = {"255",     "  -007", "$FF",  "0x1F",    "x10",  "$FFFFFFFF",
                               "2.02334", "1e3",    " .5 ", "-1.5E-3", "61.3", "9e499"};
  int index = 0;
  for (const char* field : texts) {
    // Four bytes for the target's int32, then the text. The last of them is the text's number, so
    // every seed also brings a different integer.
    std::vector<std::uint8_t> bytes = {0x80, 0, 0, static_cast<std::uint8_t>(index)};
    appendText(bytes, field);
    write(text / ("text" + std::to_string(index++)), bytes);
  }

  const std::filesystem::path press = folder / "press";
  const struct {
    const char* name;
    std::uint8_t inversion, curve;
    std::array<const char*, 12> fields;
  } presses[] = {
      {"additive",
       0,
       0,
       {"183", "131", "210", "5", "62", "164", "2.02334", "2.126775", "1.970057", "61.3", "147.26",
        "11.52"}},
      {"multiplicative",
       1,
       1,
       {"230", "220", "200", "40", "50", "60", "2.2", "1", "1e0", "1", "2", "3"}},
      {"zero white", 1, 0, {"0", "255", "255", "0", "0", "0", "2", "2", "2", "1", "1", "1"}},
  };
  for (const auto& seed : presses) {
    // The order matters, as nothing in the file names its parts: the two choices and a zero,
    // twelve texts each behind its length, three more bytes, then the 90 bytes of the ramp.
    std::vector<std::uint8_t> bytes = {seed.inversion, seed.curve, 0};
    for (const char* field : seed.fields) appendText(bytes, field);
    bytes.insert(bytes.end(), {5, 4, 1});
    // 37 is odd, so the 90 values stay distinct after wrapping at 256: 0, 37, 74 and so on to 222,
    // then 259 - 256 = 3.
    for (int value = 0; value < 6 * 5 * 3; ++value)
      bytes.push_back(static_cast<std::uint8_t>(value * 37));
    write(press / seed.name, bytes);
  }

  // Recipes as the window saves them, and as the tests damage them.
  const std::filesystem::path recipes = folder / "recipe_reading";
  // Adjacent literals join with nothing between them, so a recipe spread over several lines of
  // code is one unbroken text. The raw form spares escaping the quotes; cut-short is an ordinary
  // literal because its \n has to be a real line break.
  const struct {
    const char* name;
    const char* text;
  } recipeSeeds[] = {
      {"every-step",
       R"({"unveil_recipe":1,"steps":[{"action":"find","panel":"multiplicative","clip":"0.1234"},)"
       R"({"action":"find","panel":"additive","clip":"auto"},)"
       R"({"action":"pick","panel":"additive","use":"extremes","area":[3,4,5,2]},)"
       R"({"action":"pick","panel":"multiplicative","use":"white","area":[0,0,2,2]},)"
       R"({"action":"press","inversion":"additive","curve":"measured","decimal_separator":",",)"
       R"("typed":{"black":["1","2,5","it's"],"gamma":["2","2","2"]}},{"action":"restore"}]})"},
      {"press-typed",
       R"({"unveil_recipe": 1.0, "steps": [{"action": "press", "inversion": "multiplicative", )"
       R"("curve": "srgb", "decimal_separator": ".", "typed": {"white": ["230", "220", "200"], )"
       R"("black": ["40", "50", "60"], "max_luminance": ["1", "2", "3"]}}]})"},
      {"unknown-action", R"({"unveil_recipe": 1, "steps": [{"action": "sharpen"}]})"},
      {"area-outside",
       R"({"unveil_recipe":1,"steps":[{"action":"pick","panel":"additive","use":"black","area":[8,6,5,5]}]})"},
      {"duplicate-key", R"({"unveil_recipe": 1, "unveil_recipe": 1e0, "steps": []})"},
      {"cut-short", "{\"unveil_recipe\": 1,\n \"steps\": ["},
  };
  for (const auto& seed : recipeSeeds) {
    // The view ends before the literal's closing zero, so that byte does not get into the file.
    const std::string_view text = seed.text;
    write(recipes / seed.name, {text.begin(), text.end()});
  }
  return 0;
}
