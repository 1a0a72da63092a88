# The platform backends: an SDL window and a headless offscreen picture, behind one interface.
add_library(zimble_engine_platform STATIC
    platform/sdl/backend_common.cpp
    platform/sdl/changed_pixels.cpp
    platform/sdl/display_wait.cpp
    platform/sdl/sdl_backend.cpp
    platform/headless/headless_backend.cpp
)
target_include_directories(zimble_engine_platform PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zimble_engine_platform PUBLIC zimble_engine_render PkgConfig::SDL2 PkgConfig::X11 PkgConfig::JSONCPP)
