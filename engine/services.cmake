# Services: no scene graph here; everything else builds on these.
add_library(zimble_engine_services STATIC
    base/log.cpp
    platform/platform_calls.cpp
    platform/language.cpp
    files/file_utils.cpp
    files/json_reader.cpp
    audio/audio_engine.cpp
    net/http_client.cpp
    jni/jni_helper.cpp
)
target_include_directories(zimble_engine_services PUBLIC ${PROJECT_SOURCE_DIR} ${JNI_INCLUDE_DIRS})
target_link_libraries(zimble_engine_services PUBLIC PkgConfig::JSONCPP PkgConfig::SDL2 CURL::libcurl Threads::Threads)
