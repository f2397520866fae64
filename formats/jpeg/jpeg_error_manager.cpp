/*
 * Turns libjpeg's fatal errors into a longjmp to the caller's setjmp and silences its messages.
 * installJpegErrorManager sets up the handlers, and from then on libjpeg's own errors and those of
 * raiseJpegError both leave through exitToCaller, which stores the message code for the caller to
 * read. The caller has to run setjmp on `jump` before any call that can fail. The code is stored
 * untranslated, which the table and the assertions below justify at compile time.
 */
#include "jpeg_error_manager.h"

namespace unveil {
namespace {

// The failure text carries libjpeg's message code in the numbering of
// release 6b. libjpeg-turbo built for the 6b interface keeps that numbering
// for every message 6b has and appends its own messages after 6b's last one
// (JWRN_TOO_MUCH_DATA, 123), so a code passes through unchanged; the table
// proves it at build time for every fatal error of 6b and its neighbours.
struct CodeOf6b {
  // `code` is what the included jerror.h gives, `number` what release 6b gives.
  int code;
  int number;
};

// jerror.h numbers its messages by their position in an enum, so one extra message ahead of
// JWRN_ADOBE_XFORM would make that 115 instead of 114 and stop the build. This is why a few
// entries are enough for the trace and warning range.
constexpr CodeOf6b kCodesOf6b[] = {
    {JMSG_NOMESSAGE, 0},           {JERR_ARITH_NOTIMPL, 1},       {JERR_BAD_ALIGN_TYPE, 2},
    {JERR_BAD_ALLOC_CHUNK, 3},     {JERR_BAD_BUFFER_MODE, 4},     {JERR_BAD_COMPONENT_ID, 5},
    {JERR_BAD_DCT_COEF, 6},        {JERR_BAD_DCTSIZE, 7},         {JERR_BAD_HUFF_TABLE, 8},
    {JERR_BAD_IN_COLORSPACE, 9},   {JERR_BAD_J_COLORSPACE, 10},   {JERR_BAD_LENGTH, 11},
    {JERR_BAD_LIB_VERSION, 12},    {JERR_BAD_MCU_SIZE, 13},       {JERR_BAD_POOL_ID, 14},
    {JERR_BAD_PRECISION, 15},      {JERR_BAD_PROGRESSION, 16},    {JERR_BAD_PROG_SCRIPT, 17},
    {JERR_BAD_SAMPLING, 18},       {JERR_BAD_SCAN_SCRIPT, 19},    {JERR_BAD_STATE, 20},
    {JERR_BAD_STRUCT_SIZE, 21},    {JERR_BAD_VIRTUAL_ACCESS, 22}, {JERR_BUFFER_SIZE, 23},
    {JERR_CANT_SUSPEND, 24},       {JERR_CCIR601_NOTIMPL, 25},    {JERR_COMPONENT_COUNT, 26},
    {JERR_CONVERSION_NOTIMPL, 27}, {JERR_DAC_INDEX, 28},          {JERR_DAC_VALUE, 29},
    {JERR_DHT_INDEX, 30},          {JERR_DQT_INDEX, 31},          {JERR_EMPTY_IMAGE, 32},
    {JERR_EMS_READ, 33},           {JERR_EMS_WRITE, 34},          {JERR_EOI_EXPECTED, 35},
    {JERR_FILE_READ, 36},          {JERR_FILE_WRITE, 37},         {JERR_FRACT_SAMPLE_NOTIMPL, 38},
    {JERR_HUFF_CLEN_OVERFLOW, 39}, {JERR_HUFF_MISSING_CODE, 40},  {JERR_IMAGE_TOO_BIG, 41},
    {JERR_INPUT_EMPTY, 42},        {JERR_INPUT_EOF, 43},          {JERR_MISMATCHED_QUANT_TABLE, 44},
    {JERR_MISSING_DATA, 45},       {JERR_MODE_CHANGE, 46},        {JERR_NOTIMPL, 47},
    {JERR_NOT_COMPILED, 48},       {JERR_NO_BACKING_STORE, 49},   {JERR_NO_HUFF_TABLE, 50},
    {JERR_NO_IMAGE, 51},           {JERR_NO_QUANT_TABLE, 52},     {JERR_NO_SOI, 53},
    {JERR_OUT_OF_MEMORY, 54},      {JERR_QUANT_COMPONENTS, 55},   {JERR_QUANT_FEW_COLORS, 56},
    {JERR_QUANT_MANY_COLORS, 57},  {JERR_SOF_DUPLICATE, 58},      {JERR_SOF_NO_SOS, 59},
    {JERR_SOF_UNSUPPORTED, 60},    {JERR_SOI_DUPLICATE, 61},      {JERR_SOS_NO_SOF, 62},
    {JERR_TFILE_CREATE, 63},       {JERR_TFILE_READ, 64},         {JERR_TFILE_SEEK, 65},
    {JERR_TFILE_WRITE, 66},        {JERR_TOO_LITTLE_DATA, 67},    {JERR_UNKNOWN_MARKER, 68},
    {JERR_VIRTUAL_BUG, 69},        {JERR_WIDTH_OVERFLOW, 70},     {JERR_XMS_READ, 71},
    {JERR_XMS_WRITE, 72},          {JMSG_COPYRIGHT, 73},          {JMSG_VERSION, 74},
    {JTRC_16BIT_TABLES, 75},       {JTRC_XMS_OPEN, 113},          {JWRN_ADOBE_XFORM, 114},
    {JWRN_JPEG_EOF, 120},          {JWRN_TOO_MUCH_DATA, 123},
};

// Stops at the first entry that differs; being constexpr, it costs nothing at run time.
constexpr bool codesMatch6b() {
  for (const CodeOf6b& entry : kCodesOf6b) {
    if (entry.code != entry.number) return false;
  }
  return true;
}

// These three are in the table as well, but here the compiler's message names the code that moved.
static_assert(JERR_NO_SOI == 53, "libjpeg's JERR_NO_SOI differs from release 6b");
static_assert(JERR_NO_IMAGE == 51, "libjpeg's JERR_NO_IMAGE differs from release 6b");
static_assert(JERR_INPUT_EMPTY == 42, "libjpeg's JERR_INPUT_EMPTY differs from release 6b");
static_assert(codesMatch6b(), "libjpeg's message codes differ from the numbering of release 6b");

// The cast holds only when `err` came from installJpegErrorManager. The function that called
// setjmp must still be running, and it sees setjmp return 1 instead of the first 0.
[[noreturn]] void exitToCaller(j_common_ptr coder) {
  auto* errors = reinterpret_cast<JpegErrorManager*>(coder->err);
  errors->code = errors->manager.msg_code;
  std::longjmp(errors->jump, 1);
}

// libjpeg's standard handler also counts warnings in num_warnings; with this one in its place the
// count stays at zero, so it can't tell whether a file was damaged.
void ignoreMessage(j_common_ptr, int) {}

void printNothing(j_common_ptr) {}

}  // namespace

// jpeg_std_error has to come first, since it fills in every handler and would overwrite the three
// set after it. `jump` is left unset for the caller's setjmp.
jpeg_error_mgr* installJpegErrorManager(JpegErrorManager& errors) {
  jpeg_std_error(&errors.manager);
  errors.manager.error_exit = exitToCaller;
  errors.manager.emit_message = ignoreMessage;
  errors.manager.output_message = printNothing;
  errors.code = 0;
  return &errors.manager;
}

// Sets msg_code as libjpeg would before its own exit; message parameters are left alone, as only
// the code is read.
void raiseJpegError(j_common_ptr coder, int code) {
  coder->err->msg_code = code;
  exitToCaller(coder);
}

}  // namespace unveil
