# The fuzz targets, each targets/<name>.cpp; shared by fuzz/CMakeLists.txt and
# the tests that run each target over its seeds and regression files.
# TIFF reading joins them once a TIFF format exists.
set(UNVEIL_FUZZ_TARGETS jpeg_reading png_reading number_text press)
