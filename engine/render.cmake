# Rendering: textures, sheets, sprites, labels, menus, frame animation and the software
# scene renderer.
add_library(zimble_engine_render STATIC
    render/image.cpp
    render/image_library.cpp
    render/png_decode.cpp
    render/plain_png.cpp
    render/picture_size.cpp
    render/texture.cpp
    render/texture_cache.cpp
    render/sprite_frame.cpp
    render/sprite_frame_cache.cpp
    render/renderer.cpp
    render/scene_renderer.cpp
    render/quad_blit.cpp
    render/layer_cache.cpp
    render/alpha_spans.cpp
    render/blend_row.cpp
    scene/sprite.cpp
    scene/sprite_batch_node.cpp
    scene/label_ttf.cpp
    scene/label_bmfont.cpp
    input/menu_item.cpp
    input/menu.cpp
    input/menu_focus.cpp
    actions/animate.cpp
)
target_include_directories(zimble_engine_render PUBLIC ${PROJECT_SOURCE_DIR})
# SDL_image is loaded on first use (render/image_library.cpp): only its headers here.
target_include_directories(zimble_engine_render PUBLIC ${SDL2_IMAGE_INCLUDE_DIRS})
target_link_libraries(zimble_engine_render PUBLIC zimble_engine_core PkgConfig::SDL2 PkgConfig::TINYXML2
    PkgConfig::LIBPNG PkgConfig::LIBDEFLATE Threads::Threads ${CMAKE_DL_LIBS})
