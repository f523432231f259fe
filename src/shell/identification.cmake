# The identification handshake: Qt Core and the device link only, no widgets.
add_library(velqo_identify STATIC
  ${CMAKE_CURRENT_LIST_DIR}/identification.cpp
  ${CMAKE_CURRENT_LIST_DIR}/identification.h
)
target_include_directories(velqo_identify PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(velqo_identify PUBLIC velqo_link Qt6::Core)
