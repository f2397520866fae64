#pragma once

// EXIF between the metadata's item (a TIFF stream, as a JPEG's APP1 holds
// it) and a TIFF file, where the same facts are tags of the picture's own
// directory and of the EXIF and GPS directories it points to. libexif reads
// and builds the item; libtiff writes and reads the directories one typed
// tag at a time. What travels:
//
// - of IFD0, the descriptive tags ImageDescription, Make, Model,
//   Orientation (1 to 8), Software, DateTime, Artist and Copyright, as the
//   picture's own tags; IFD0's other tags describe the old encoding or are
//   the TIFF's own (the resolution travels as the density);
// - of the EXIF and GPS directories, every tag libtiff knows, when its
//   type is the one libtiff gives the tag (or a narrower unsigned integer),
//   its count the one libtiff expects, a text's length the fixed one where
//   libtiff fixes it, and a rational's denominator not zero. The pixel
//   dimensions are those of the written picture.
//
// Left out: the thumbnail (IFD1), the interoperability directory, tags
// libtiff does not know (newer than EXIF 2.32, or a maker's own) and values
// of other types or counts. libtiff holds the EXIF directory's rationals
// as single-precision floats (the GPS directory's as doubles): a file
// stores 1/250 as 8589935/2147483648, and reading takes each rational back
// as the simplest fraction that rounds to the stored value, so 1/250 comes
// back as 1/250 and 28/10 as 14/5.

#include <tiffio.h>

#include <cstdint>
#include <vector>

namespace unveil {

// On a handle opened for writing, before the picture's directory holds
// anything: writes the EXIF and GPS directories of `exif`, then starts the
// picture's directory with the descriptive tags and the pointers to those
// directories. Writes nothing for a stream libexif cannot read. False when
// libtiff refuses.
bool writeExifDirectories(TIFF* tiff, const std::vector<std::uint8_t>& exif, std::int32_t width,
                          std::int32_t height);

// The EXIF of the file's first picture, whose directory is the current one:
// its descriptive tags and its EXIF and GPS directories as a stream in the
// file's byte order; empty when it has none of them. A directory libtiff
// cannot read is left out. libtiff is back on the first picture after it;
// false when it cannot go back.
bool readExif(TIFF* tiff, std::vector<std::uint8_t>* exif);

}  // namespace unveil
