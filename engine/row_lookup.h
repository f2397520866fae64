#pragma once

// The inner loops of table-driven pixel mapping, kept as plain functions over
// local pointers so the compiler need not reload anything per byte.

#include <cstddef>
#include <cstdint>

namespace unveil {

// Each R, G, B byte of count pixels through its channel's 256-entry table.
// in may equal out.
void lookUpRgb(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
               const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue);

// Each of count bytes through one 256-entry table. in may equal out.
void lookUpBytes(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                 const std::uint8_t* table);

}  // namespace unveil
