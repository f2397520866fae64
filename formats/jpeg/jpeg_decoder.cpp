/*
 * Runs the shared format object's decode over the whole buffer.
 */
#include "jpeg_decoder.h"

#include "jpeg_format.h"

namespace unveil {

Picture decodeJpeg(std::span<const std::uint8_t> data) {
  return jpegFormat().decode(data);
}

}  // namespace unveil
