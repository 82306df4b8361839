# Where JUCE 8 comes from: a tree named by TAVRO_JUCE_DIR (cache variable or
# environment), else the one scripts/setup.sh unpacked into third_party/.
set(TAVRO_JUCE_DIR "$ENV{TAVRO_JUCE_DIR}" CACHE PATH "A JUCE 8 source tree to build against")
if(NOT TAVRO_JUCE_DIR)
    set(TAVRO_JUCE_DIR "${CMAKE_CURRENT_SOURCE_DIR}/third_party/juce/JUCE-8.0.6" CACHE PATH "" FORCE)
endif()
if(NOT EXISTS "${TAVRO_JUCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "No JUCE tree at ${TAVRO_JUCE_DIR}: run scripts/setup.sh or set TAVRO_JUCE_DIR")
endif()

# Debian's JUCE source drops the bundled zlib, libpng and libjpeg. juceaide is
# configured by a nested CMake run that only sees the environment, so the
# switches and system libraries travel that way too.
set(TAVRO_JUCE_SYSTEM_LIBS FALSE)
if(NOT EXISTS "${TAVRO_JUCE_DIR}/modules/juce_graphics/image_formats/pnglib")
    set(TAVRO_JUCE_SYSTEM_LIBS TRUE)
    set(ENV{CXXFLAGS} "$ENV{CXXFLAGS} -DJUCE_INCLUDE_ZLIB_CODE=0 -DJUCE_INCLUDE_PNGLIB_CODE=0 -DJUCE_INCLUDE_JPEGLIB_CODE=0")
    set(ENV{LDFLAGS} "$ENV{LDFLAGS} -Wl,--no-as-needed -lz -lpng -ljpeg")
endif()

add_subdirectory("${TAVRO_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)

# Settings every program that compiles JUCE shares, the plug-in and our own
# VST3 host alike: no network, no splash, no codecs beyond WAV, and Debian's
# system libraries where its JUCE tree leaves them out.
add_library(tavro_juce_common INTERFACE)
target_compile_definitions(tavro_juce_common INTERFACE
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0)
if(TAVRO_JUCE_SYSTEM_LIBS)
    find_package(ZLIB REQUIRED)
    find_package(PNG REQUIRED)
    find_package(JPEG REQUIRED)
    target_compile_definitions(tavro_juce_common INTERFACE
        JUCE_INCLUDE_ZLIB_CODE=0 JUCE_INCLUDE_PNGLIB_CODE=0 JUCE_INCLUDE_JPEGLIB_CODE=0)
    target_link_libraries(tavro_juce_common INTERFACE ZLIB::ZLIB PNG::PNG JPEG::JPEG)
endif()

# The plug-in's own settings on top: it shows a web view.
add_library(tavro_juce_settings INTERFACE)
target_link_libraries(tavro_juce_settings INTERFACE tavro_juce_common)
target_compile_definitions(tavro_juce_settings INTERFACE
    JUCE_WEB_BROWSER=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_REPORT_APP_USAGE=0)
