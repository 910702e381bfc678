# The JUCE modules, compiled once into one static library that the project's own
# library, the tests, the benchmarks and the plug-in share.

pkg_check_modules(ORBO_SYSTEM_CODECS REQUIRED IMPORTED_TARGET flac vorbisenc vorbisfile vorbis ogg libpng libjpeg zlib)

add_library(orbo_juce STATIC)

target_link_libraries(orbo_juce
    PRIVATE
        juce::juce_core
        juce::juce_cryptography
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_devices
        juce::juce_audio_utils
        juce::juce_dsp
        juce::juce_opengl
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::ORBO_SYSTEM_CODECS)

target_compile_definitions(orbo_juce
    PUBLIC
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_USE_CURL=0
        JUCE_WEB_BROWSER=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_INCLUDE_FLAC_CODE=0
        JUCE_INCLUDE_OGGVORBIS_CODE=0
        JUCE_INCLUDE_PNGLIB_CODE=0
        JUCE_INCLUDE_JPEGLIB_CODE=0
        JUCE_INCLUDE_ZLIB_CODE=0
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_JACK=0
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
        $<$<CONFIG:Debug>:JUCE_DEBUG=1>)

# JUCE 7's FLAC reader shifts negative samples left (undefined before C++20, well-defined on the
# compilers we build with); with the sanitizers' checks fatal it would stop every FLAC decode.
if(ORBO_SANITIZE_ADDRESS)
    target_compile_options(orbo_juce PRIVATE -fno-sanitize=shift-base)
    # JUCE 7's GIF decoder begins by copying two bytes from before its own buffer (inside the
    # decoder object); the dragging-hand cursor is a GIF, so every drag would stop the run.
    set_source_files_properties("${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp"
        PROPERTIES COMPILE_OPTIONS -fno-sanitize=bounds)
endif()

# Consumers see the modules' include folders and settings without compiling their sources again.
function(orbo_share_juce_settings target)
    target_compile_definitions(${target} INTERFACE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    target_include_directories(${target} SYSTEM INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)

    set_target_properties(${target} PROPERTIES
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endfunction()

orbo_share_juce_settings(orbo_juce)
