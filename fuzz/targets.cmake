# The fuzz targets, each targets/<name>.cpp; shared by fuzz/CMakeLists.txt and
# the tests that run each target over its seeds and regression files.
set(UNVEIL_FUZZ_TARGETS jpeg_reading png_reading tiff_reading number_text press metadata_reading metadata_writing header_peek recipe_reading)
