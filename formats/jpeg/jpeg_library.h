#pragma once

// libjpeg's headers use size_t and FILE without including what declares
// them, so they come in this order, and only through this file.

// clang-format off
#include <stddef.h>
#include <stdio.h>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
