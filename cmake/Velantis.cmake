# Helpers shared by every subsystem folder.

set(VELANTIS_PCH_HEADERS
  <QString> <QStringList> <QList> <QHash> <QDate> <QDateTime> <QVariant>
  <QSqlDatabase> <QSqlQuery> <QSqlError>)

# velantis_add_library(name SOURCES ... [DEPS ...] [GUI])
function(velantis_add_library name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Sql ${ARG_DEPS})
  if(ARG_GUI)
    target_link_libraries(${name} PUBLIC Qt6::Gui Qt6::Widgets)
  endif()
  # One precompiled header for every library (core makes it): a header per target would cost
  # each its own compile and some 150 MB of disk.
  if(name STREQUAL "velantis_core")
    target_precompile_headers(${name} PRIVATE ${VELANTIS_PCH_HEADERS})
  else()
    target_precompile_headers(${name} REUSE_FROM velantis_core)
  endif()
endfunction()

# velantis_add_test(name SOURCES ... [DEPS ...] [TIMEOUT seconds] [PLATFORM qpa] [LAUNCHER command ...])
# One executable per area, run offscreen, each with its own per-test time limit
# so that a forgotten modal window fails fast. A test that must read a real screen names
# another platform and the command that provides it (a virtual X server, say).
function(velantis_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT;PLATFORM" "SOURCES;DEPS;LAUNCHER" ${ARGN})
  if(NOT ARG_TIMEOUT AND ARG_LAUNCHER)
    # A window manager on a busy machine: the test's waits for it allow 30 s each.
    set(ARG_TIMEOUT 150)
  elseif(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 60)
  endif()
  if(NOT ARG_PLATFORM)
    set(ARG_PLATFORM offscreen)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE velantis_testsupport Qt6::Test ${ARG_DEPS})
  # One precompiled header per test folder, made by its first test: Qt's test header takes the
  # folder's build path as a macro, so a header from another folder would not apply.
  get_directory_property(pch_owner VELANTIS_TEST_PCH)
  if(pch_owner)
    target_precompile_headers(${name} REUSE_FROM ${pch_owner})
  else()
    target_precompile_headers(${name} PRIVATE ${VELANTIS_PCH_HEADERS} <QTest>)
    set_directory_properties(PROPERTIES VELANTIS_TEST_PCH ${name})
  endif()
  add_test(NAME ${name} COMMAND ${ARG_LAUNCHER} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=${ARG_PLATFORM}")
endfunction()
