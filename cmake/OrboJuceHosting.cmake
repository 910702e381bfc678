# A second build of the JUCE modules with VST3 and LV2 hosting, for the programs that load the
# built plug-in as a host does (the host tests and the idle benchmark), with their loader and the
# kit writer. Nothing of the project links the hosting build: a program that loads the plug-in
# must not also carry the plug-in's own JUCE (orbo_juce stays without hosting).
if(TARGET orbo_juce_hosting)
    return()
endif()

add_library(orbo_juce_hosting STATIC)

target_link_libraries(orbo_juce_hosting
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_processors
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::ORBO_SYSTEM_CODECS)

# The project's JUCE settings, with hosting on.
target_compile_definitions(orbo_juce_hosting
    PUBLIC
        $<TARGET_PROPERTY:orbo_juce,COMPILE_DEFINITIONS>
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1)

orbo_share_juce_settings(orbo_juce_hosting)

set(ORBO_PLUGIN_HOST_DIR ${PROJECT_SOURCE_DIR}/tests/hosts)

# The loader both programs share.
add_library(orbo_plugin_host STATIC
    ${ORBO_PLUGIN_HOST_DIR}/PluginHost.cpp ${ORBO_PLUGIN_HOST_DIR}/PluginHost.h ${ORBO_PLUGIN_HOST_DIR}/KitNames.h)
target_link_libraries(orbo_plugin_host PUBLIC orbo_juce_hosting PRIVATE juce::juce_recommended_warning_flags)
target_include_directories(orbo_plugin_host PUBLIC ${ORBO_PLUGIN_HOST_DIR})

# Writes the kits with the product's own classes; the programs that load the plug-in read them.
add_executable(vorn_kit_writer ${ORBO_PLUGIN_HOST_DIR}/KitWriter.cpp)
target_link_libraries(vorn_kit_writer PRIVATE orbo_product juce::juce_recommended_warning_flags)
