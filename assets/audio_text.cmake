# Sounds, the label font, the multiplier bitmap font and the language files, built into
# ${ZIMBLE_RESOURCE_DIR}: sounds, fonts and texts under config/, the bitmap font under the art
# folders. Included by assets/CMakeLists.txt; defines `assets_audio_text` and hangs it on
# `assets` whichever of the two is defined first.

set(audtxt_res "${ZIMBLE_RESOURCE_DIR}")
cmake_path(SET audtxt_tools NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../tools")

# Debian's python3 is the one that has python3-pil; a python3 of another installation earlier on
# the PATH would not.
if(NOT ZIMBLE_ASSET_PYTHON AND ZIMBLE_ART_PYTHON)
    set(ZIMBLE_ASSET_PYTHON "${ZIMBLE_ART_PYTHON}")
endif()
if(NOT ZIMBLE_ASSET_PYTHON)
    find_program(ZIMBLE_ASSET_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
    find_program(ZIMBLE_ASSET_PYTHON python3 REQUIRED)
endif()
find_program(ZIMBLE_LAME lame REQUIRED)
find_file(ZIMBLE_CJK_FONT wqy-microhei.ttc PATHS /usr/share/fonts/truetype/wqy NO_DEFAULT_PATH
          REQUIRED)
find_file(ZIMBLE_CJK_FONT_LICENSE copyright PATHS /usr/share/doc/fonts-wqy-microhei
          NO_DEFAULT_PATH REQUIRED)

# Sounds: one command per sound so that Ninja synthesises them in parallel.
set(audtxt_sound_names
    alert angel_effect click drop_2 energy_mode mode1_sound opening over_heat_bomb pickup_item
    pop special_formation statistics zimble_fly)
set(audtxt_sound_script "${audtxt_tools}/audio/make_sounds.py")
set(audtxt_sound_outputs "")
foreach(name IN LISTS audtxt_sound_names)
    set(out "${audtxt_res}/config/sound/${name}.mp3")
    add_custom_command(
        OUTPUT "${out}"
        COMMAND "${ZIMBLE_ASSET_PYTHON}" "${audtxt_sound_script}" --lame "${ZIMBLE_LAME}"
                --out-dir "${audtxt_res}/config/sound" ${name}
        DEPENDS "${audtxt_sound_script}" "${audtxt_tools}/audio/synth.py"
        COMMENT "Synthesising sound/${name}.mp3"
        VERBATIM)
    list(APPEND audtxt_sound_outputs "${out}")
endforeach()

# The label font and its licence, under the name the game asks for.
set(audtxt_ttf "${audtxt_res}/config/FrLt DFGirl.ttf")
set(audtxt_ttf_license "${audtxt_res}/config/FrLt DFGirl.LICENSE.txt")
add_custom_command(
    OUTPUT "${audtxt_ttf}" "${audtxt_ttf_license}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${audtxt_res}/config"
    COMMAND "${CMAKE_COMMAND}" -E copy "${ZIMBLE_CJK_FONT}" "${audtxt_ttf}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${ZIMBLE_CJK_FONT_LICENSE}" "${audtxt_ttf_license}"
    DEPENDS "${ZIMBLE_CJK_FONT}" "${ZIMBLE_CJK_FONT_LICENSE}"
    COMMENT "Installing the label font"
    VERBATIM)

# The multiplier badge's bitmap font, at both densities.
set(audtxt_bmfont_script "${audtxt_tools}/font/make_bmfont.py")
set(audtxt_bmfont_outputs
    "${audtxt_res}/image/font/multiple_20.fnt" "${audtxt_res}/image/font/multiple_20.png"
    "${audtxt_res}/imagehd/font/multiple_20.fnt" "${audtxt_res}/imagehd/font/multiple_20.png")
add_custom_command(
    OUTPUT ${audtxt_bmfont_outputs}
    COMMAND "${ZIMBLE_ASSET_PYTHON}" "${audtxt_bmfont_script}" --font "${ZIMBLE_CJK_FONT}"
            --out-sd "${audtxt_res}/image/font" --out-hd "${audtxt_res}/imagehd/font"
            --name multiple_20
    DEPENDS "${audtxt_bmfont_script}" "${ZIMBLE_CJK_FONT}"
    COMMENT "Making font/multiple_20.fnt"
    VERBATIM)

# The language files, as written.
set(audtxt_lang_outputs "")
foreach(lang en zh zh-Hant)
    set(src "${CMAKE_CURRENT_LIST_DIR}/lang/lang_${lang}.json")
    set(out "${audtxt_res}/config/lang_${lang}.json")
    add_custom_command(
        OUTPUT "${out}"
        COMMAND "${CMAKE_COMMAND}" -E copy "${src}" "${out}"
        DEPENDS "${src}"
        COMMENT "Copying lang_${lang}.json"
        VERBATIM)
    list(APPEND audtxt_lang_outputs "${out}")
endforeach()

add_custom_target(assets_audio_text
    DEPENDS ${audtxt_sound_outputs} "${audtxt_ttf}" "${audtxt_ttf_license}"
            ${audtxt_bmfont_outputs} ${audtxt_lang_outputs})

# `assets` belongs to assets/CMakeLists.txt; hang on it now if it already exists, otherwise at
# the end of the top directory (creating it there if nobody else did).
function(_audtxt_hang_on_assets)
    if(NOT TARGET assets)
        add_custom_target(assets ALL)
    endif()
    add_dependencies(assets assets_audio_text)
endfunction()
if(TARGET assets)
    add_dependencies(assets assets_audio_text)
else()
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _audtxt_hang_on_assets)
endif()
