#pragma once

// PictureMetadata in a TIFF file's tags (see picture_metadata.h): EXIF (the
// picture's descriptive tags and its EXIF and GPS directories, tiff_exif.h),
// XMP (tag XMLPacket), IPTC (Photoshop's resources in tag Photoshop, and
// their IPTC record in tag RichTIFFIPTC; a file with the record alone gives
// it as the resources' one block), the ICC profile (tag ICC Profile) and
// the density as the resolution tags (per metre written per centimetre).
// Comments and texts are not carried.

#include <tiffio.h>

#include <vector>

#include "exif_layout.h"
#include "picture_metadata.h"

namespace unveil {

// The items of the current directory in the order of their tags, and the
// resolution as the density; `storedEntries` are the directory's entries
// as stored (storedEntriesInFile), for the tags libtiff left unread. Throws
// TiffFailure when libtiff cannot come back from the EXIF directories.
PictureMetadata readTiffMetadata(TIFF* tiff, const std::vector<StoredEntry>& storedEntries);

// Sets the first item of each kind TIFF has a tag for (but EXIF, which
// writeExifDirectories writes first), and the density; false when libtiff
// refuses a value.
bool setTiffMetadata(TIFF* tiff, const PictureMetadata& metadata);

}  // namespace unveil
