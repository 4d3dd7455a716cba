# ExifTool's stripped camera raw files (third_party/testdata/exiftool.sh, from Debian's
# libimage-exiftool-perl source package) with ExifTool's reading of each, prepared when the tests are built.
set(VANTOR_RAW_FIXTURES "${CMAKE_BINARY_DIR}/raw_fixtures")
add_custom_command(OUTPUT "${VANTOR_RAW_FIXTURES}/.stamp"
  COMMAND bash "${PROJECT_SOURCE_DIR}/tests/image/raw/fixtures/make_raw_fixtures.sh" "${VANTOR_RAW_FIXTURES}"
  COMMAND ${CMAKE_COMMAND} -E touch "${VANTOR_RAW_FIXTURES}/.stamp"
  DEPENDS "${PROJECT_SOURCE_DIR}/tests/image/raw/fixtures/make_raw_fixtures.sh"
          "${PROJECT_SOURCE_DIR}/third_party/testdata/exiftool.sh"
  COMMENT "Camera raw test files from ExifTool's sources, with exiftool's reading")
add_custom_target(raw_fixtures DEPENDS "${VANTOR_RAW_FIXTURES}/.stamp")
add_dependencies(image_test_support raw_fixtures)
target_compile_definitions(image_test_support PUBLIC VANTOR_RAW_FIXTURES_W=L"Z:${VANTOR_RAW_FIXTURES}")

# The complete Canon EOS 30D file (third_party/testdata/rawtran.sh) and its embedded preview JPEG.
set(VANTOR_RAW_30D "${CMAKE_BINARY_DIR}/raw_30d")
add_custom_command(OUTPUT "${VANTOR_RAW_30D}/.stamp"
  COMMAND bash "${PROJECT_SOURCE_DIR}/tests/image/raw/fixtures/extract_30d_preview.sh" "${VANTOR_RAW_30D}"
  COMMAND ${CMAKE_COMMAND} -E touch "${VANTOR_RAW_30D}/.stamp"
  DEPENDS "${PROJECT_SOURCE_DIR}/tests/image/raw/fixtures/extract_30d_preview.sh"
          "${PROJECT_SOURCE_DIR}/third_party/testdata/rawtran.sh"
  COMMENT "Canon EOS 30D raw file with the preview exiftool extracts from it")
add_custom_target(raw_30d_fixture DEPENDS "${VANTOR_RAW_30D}/.stamp")
add_dependencies(image_test_support raw_30d_fixture)
target_compile_definitions(image_test_support PUBLIC VANTOR_RAW_30D_W=L"Z:${VANTOR_RAW_30D}")

# Known pictures, mosaics and dark frames of the processing steps' tests, and the DNG loaders' twins.
target_sources(image_test_support PRIVATE "${PROJECT_SOURCE_DIR}/tests/image/raw/support/mosaic_truth.cpp"
  "${PROJECT_SOURCE_DIR}/tests/image/raw/support/exiftool_tags.cpp"
  "${PROJECT_SOURCE_DIR}/tests/image/raw/support/dng_twins.cpp")

# Files whose maker notes hold the camera's white balance (third_party/testdata/white_balance.sh),
# with ExifTool's reading of each.
set(VANTOR_RAW_WB_FIXTURES "${CMAKE_BINARY_DIR}/raw_wb_fixtures")
add_custom_command(OUTPUT "${VANTOR_RAW_WB_FIXTURES}/.stamp"
  COMMAND bash "${PROJECT_SOURCE_DIR}/tests/image/raw/fixtures/make_raw_fixtures.sh" "${VANTOR_RAW_WB_FIXTURES}" white_balance
  COMMAND ${CMAKE_COMMAND} -E touch "${VANTOR_RAW_WB_FIXTURES}/.stamp"
  DEPENDS "${PROJECT_SOURCE_DIR}/tests/image/raw/fixtures/make_raw_fixtures.sh"
          "${PROJECT_SOURCE_DIR}/third_party/testdata/white_balance.sh"
  COMMENT "Camera white balance test files with exiftool's reading")
add_custom_target(raw_wb_fixtures DEPENDS "${VANTOR_RAW_WB_FIXTURES}/.stamp")
add_dependencies(image_test_support raw_wb_fixtures)
target_compile_definitions(image_test_support PUBLIC VANTOR_RAW_WB_FIXTURES_W=L"Z:${VANTOR_RAW_WB_FIXTURES}")
