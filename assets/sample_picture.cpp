#include "sample_picture.h"

#include <cstdint>
#include <span>

#include "bmp_file.h"

// The BMP file's bytes, placed in the read-only data by the assembler so the
// build never turns 2.6 MB into source text. UNVEIL_SAMPLE_PICTURE_BMP is its
// absolute path.
asm(R"(
  .pushsection .rodata.unveil_sample_picture, "a", @progbits
  .balign 16
  .globl unveil_sample_picture_bmp_begin
  .type unveil_sample_picture_bmp_begin, @object
unveil_sample_picture_bmp_begin:
  .incbin ")" UNVEIL_SAMPLE_PICTURE_BMP R"("
  .globl unveil_sample_picture_bmp_end
unveil_sample_picture_bmp_end:
  .size unveil_sample_picture_bmp_begin, unveil_sample_picture_bmp_end - unveil_sample_picture_bmp_begin
  .popsection
)");

extern "C" const std::uint8_t unveil_sample_picture_bmp_begin[];
extern "C" const std::uint8_t unveil_sample_picture_bmp_end[];

namespace unveil {

Picture samplePicture() {
  return decodeBmp(std::span<const std::uint8_t>(unveil_sample_picture_bmp_begin,
                                                 unveil_sample_picture_bmp_end));
}

}  // namespace unveil
