# The main window's pickers (included from tests/CMakeLists.txt).
velantis_add_test(tst_mainwindow_pickers SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_pickers.cpp
  DEPS velantis_mainwindow)
