# Core: nodes, scenes, layers, actions, scheduler, input dispatch, director and view.
add_library(zimble_engine_core STATIC
    base/types.cpp
    scene/node.cpp
    scene/scene.cpp
    scene/layer.cpp
    actions/action.cpp
    actions/action_interval.cpp
    actions/basic_actions.cpp
    actions/composite_actions.cpp
    actions/instant_actions.cpp
    actions/action_manager.cpp
    scheduling/scheduler.cpp
    input/touch_dispatcher.cpp
    input/keypad_dispatcher.cpp
    input/keys.cpp
    input/key_dispatcher.cpp
    platform/director.cpp
    platform/view.cpp
    platform/application.cpp
)
target_link_libraries(zimble_engine_core PUBLIC zimble_engine_services)
