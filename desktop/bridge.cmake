# The platform bridge on Linux (the functions of jni/ZimbleJni.h). The runner adds
# ZIMBLE_DESKTOP_BRIDGE_SOURCES to `zimble`; tests link zimble_desktop_bridge, which brings
# the runner's options along.
set(ZIMBLE_DESKTOP_BRIDGE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/bridge/ZimbleBridgeDesktop.cpp)

if(NOT TARGET zimble_desktop_bridge AND TARGET zimble_engine_services)
    add_library(zimble_desktop_bridge STATIC ${ZIMBLE_DESKTOP_BRIDGE_SOURCES})
    target_include_directories(zimble_desktop_bridge PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(zimble_desktop_bridge PUBLIC zimble_engine_services)
    if(TARGET zimble_runner)
        target_link_libraries(zimble_desktop_bridge PUBLIC zimble_runner)
    else()
        target_sources(zimble_desktop_bridge PRIVATE ${CMAKE_CURRENT_LIST_DIR}/runner_options.cpp)
    endif()
endif()
