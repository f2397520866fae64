#pragma once

// Whole-file reading and safe replacing of files, with the window's messages.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace unveil {

// Throws FileFailure "ファイル <path> は開けません。 <reason> ".
std::vector<std::uint8_t> readWholeFile(const std::string& path);

// Writes the bytes to a temporary file in the same folder and renames it over
// path, so an existing file survives any failure. Throws FileFailure
// "ファイル "<path>" を作成できません。<reason>".
void replaceFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace unveil
