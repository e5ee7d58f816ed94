# The access password (included from tests/CMakeLists.txt).
velantis_add_test(tst_core_password SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_password.cpp)
