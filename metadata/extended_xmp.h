#pragma once

// XMP too long for one JPEG segment: a JPEG holds a main packet whose
// xmpNote:HasExtendedXMP names, by a GUID, an extended packet stored in
// further APP1 segments (each: the extension signature, the GUID, the full
// length, its offset, its piece). PNG's iTXt and TIFF's XMLPacket have no
// such limit and no such pieces, so for them the extended packet's
// descriptions join the main packet, and the pointer goes, as Adobe's rules
// for storing XMP in files ask of a format without that limit.

#include "picture_metadata.h"

namespace unveil {

// The metadata with its extended XMP joined to its XMP item and the
// ExtendedXmp items gone. When the pieces do not make the packet the main
// packet names (one missing, another GUID, no RDF to join), the main packet
// loses its pointer and the ExtendedXmp items go all the same, named in the
// metadata's leftOut with the reason ("extended XMP (its last piece is
// missing)").
// Metadata without ExtendedXmp items comes back as it was. Taken by value,
// so that a caller done with its metadata moves it in rather than copying
// megabytes.
PictureMetadata withExtendedXmpJoined(PictureMetadata metadata);

}  // namespace unveil
