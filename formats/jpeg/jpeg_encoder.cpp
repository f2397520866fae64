/*
 * Builds a format object from the settings for this one call.
 */
#include "jpeg_encoder.h"

#include "jpeg_format.h"

namespace unveil {

std::vector<std::uint8_t> encodeJpeg(const Picture& picture, const JpegEncoderSettings& settings) {
  return JpegFormat(settings).encode(picture);
}

}  // namespace unveil
