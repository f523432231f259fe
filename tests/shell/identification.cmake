velqo_test(shell_identification_test ${CMAKE_CURRENT_LIST_DIR}/identification_test.cpp
  LIBS velqo_identify)
