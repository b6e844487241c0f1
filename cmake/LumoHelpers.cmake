# Helpers that keep each deliverable's CMakeLists.txt to a few lines.
include(GenerateExportHeader)

option(LUMO_PCH "Use precompiled headers" ON)

# How long any test may run before CTest ends it. The slowest tests take about
# 40 s with the sanitizers in a full run at -j8, and over 180 s on a machine
# loaded with twice as many busy processes as it has cores
# (scripts/test-loaded.sh); a hung one must still cost minutes, not the CI
# run. A test that needs longer sets its own limit beside the reason. The
# tests' wait for an event (lumo_test::kWaitMs in test_support/wait_for.h) is
# an eighth of this limit, so a missed wait fails with its own message first.
set(LUMO_TEST_TIMEOUT 480)

# Runs a test on a virtual X screen of its own: ${LUMO_VIRTUAL_SCREEN}
# "<Xvfb arguments>" <program> [arguments]. Each screen gets a free display
# number from Xvfb itself, so screen tests run side by side.
set(LUMO_VIRTUAL_SCREEN "${CMAKE_SOURCE_DIR}/scripts/virtual-screen.sh")

# The environment of a test on a virtual X screen (Qt's xcb platform).
# libxkbcommon-x11 hands strndup() unterminated names of known length, which
# strict string checks misreport. The GLX integration is left out: nothing
# draws with GL, and its plugin's allocations cannot be told apart once it is
# unloaded. The other sanitizer settings are those of scripts/test.sh, which
# says why intercept_tls_get_addr is off.
set(LUMO_X11_TEST_ENVIRONMENT
  "QT_QPA_PLATFORM=xcb;QT_XCB_GL_INTEGRATION=none;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=0:detect_stack_use_after_return=1:intercept_tls_get_addr=0")

# The environment of a build-time tool that draws with Qt (the picture
# renderers). Qt wants a private runtime folder (XDG_RUNTIME_DIR) and warns
# once per process where none is set, as on a build machine without a desktop
# session: the tools get one of the build's own. A step that runs a tool makes
# the folder again should it be gone, and Qt sets its mode to 0700 itself.
# Leak reports of the sanitised build are not a build tool's business.
set(LUMO_TOOL_RUNTIME_DIR "${CMAKE_BINARY_DIR}/tool-runtime")
file(MAKE_DIRECTORY "${LUMO_TOOL_RUNTIME_DIR}")
file(CHMOD "${LUMO_TOOL_RUNTIME_DIR}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(LUMO_TOOL_ENVIRONMENT ASAN_OPTIONS=detect_leaks=0 "XDG_RUNTIME_DIR=${LUMO_TOOL_RUNTIME_DIR}")

set(LUMO_STD_PCH_HEADERS <memory> <string> <vector> <map> <functional> <mutex>)
set(LUMO_QT_PCH_HEADERS
  <QObject> <QString> <QStringList> <QByteArray> <QVector> <QList> <QMap> <QHash> <QDebug>)

# A build with tests compiles the libraries with default visibility (see
# lumo_add_library); everything compiled into a library follows that rule.
function(lumo_library_visibility target)
  if(LUMO_BUILD_TESTS)
    # Inline functions too, or an inline function's static variable would
    # exist once in the library and once in each test program that calls it.
    set_target_properties(${target} PROPERTIES
      CXX_VISIBILITY_PRESET default VISIBILITY_INLINES_HIDDEN OFF)
  endif()
endfunction()

# The standard and Qt headers most libraries precompile are compiled once, in
# lumo_qt_pch, and that one header is reused by every library that asks for
# nothing more: one compile and one ~80 MB file instead of one per library.
if(LUMO_PCH)
  set(anchor "${CMAKE_BINARY_DIR}/lumo_qt_pch.cpp")
  file(CONFIGURE OUTPUT "${anchor}" CONTENT "// Anchors the shared precompiled header.\n")
  add_library(lumo_qt_pch OBJECT "${anchor}")
  set_target_properties(lumo_qt_pch PROPERTIES
    POSITION_INDEPENDENT_CODE ON AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  lumo_library_visibility(lumo_qt_pch)
  target_link_libraries(lumo_qt_pch PRIVATE Qt5::Core)
  target_precompile_headers(lumo_qt_pch PRIVATE ${LUMO_STD_PCH_HEADERS} ${LUMO_QT_PCH_HEADERS})
endif()

# Compiles the library's sources once, into an object library, and links them
# into one shared library, <name>, which the programs and the tests load alike.
#
# Tests reach the library's internals through <name>_internal, an INTERFACE
# target and not a second copy of the code: it links <name> itself and adds
# the private sources' folder and the private dependencies' headers. For the
# internals to be reachable, a build with tests (LUMO_BUILD_TESTS) compiles the
# libraries with default visibility; a build without tests (scripts/run.sh, a
# release) keeps -fvisibility=hidden, so only what the export macro marks is
# the library's surface. The code is the same either way; what differs is
# the dynamic symbol table. The src/ folder stays private in both: another
# library cannot even name a class it was not given.
#
# Why not a static copy per test: each test program then carried its whole
# library (the test build took ~4 GB), and a test that held a static copy
# beside a shared library loading the same code would have had two of every
# singleton and global.
#
# PUBLIC_LIBS are what the public headers need and reach the library's users;
# PRIVATE_LIBS (and anything linked to <name>_objects later) are linked into
# the shared library alone; <name>_internal passes PRIVATE_LIBS on to tests.
#
# lumo_add_library(<name>
#   [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [PCH_HEADERS ...] [SOURCES ...])
# Sources default to every file below src/ and include/.
function(lumo_add_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_LIBS;PRIVATE_LIBS;PCH_HEADERS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/src/*.h"
      "${CMAKE_CURRENT_SOURCE_DIR}/src/*.ui" "${CMAKE_CURRENT_SOURCE_DIR}/src/*.qrc"
      "${CMAKE_CURRENT_SOURCE_DIR}/include/*.h")
  endif()

  set(objects ${name}_objects)
  add_library(${objects} OBJECT ${ARG_SOURCES})
  set_target_properties(${objects} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_definitions(${objects} PRIVATE ${name}_EXPORTS)
  string(TOUPPER ${name} upper)
  set_target_properties(${objects} PROPERTIES DEFINE_SYMBOL ${name}_EXPORTS)
  generate_export_header(${objects}
    BASE_NAME ${upper}
    EXPORT_FILE_NAME "${CMAKE_CURRENT_BINARY_DIR}/include/${name}/${name}_export.h")
  target_include_directories(${objects}
    PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/include" "${CMAKE_CURRENT_BINARY_DIR}/include"
    PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
  target_link_libraries(${objects} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  lumo_library_visibility(${objects})
  if(LUMO_PCH)
    set(uses_qt OFF)
    if("${ARG_PUBLIC_LIBS};${ARG_PRIVATE_LIBS}" MATCHES "Qt5::")
      set(uses_qt ON)
    endif()
    if(uses_qt AND NOT ARG_PCH_HEADERS)
      target_precompile_headers(${objects} REUSE_FROM lumo_qt_pch)
    else()
      set(pch ${LUMO_STD_PCH_HEADERS})
      if(uses_qt)
        list(APPEND pch ${LUMO_QT_PCH_HEADERS})
      endif()
      target_precompile_headers(${objects} PRIVATE ${pch} ${ARG_PCH_HEADERS})
    endif()
  endif()

  # The shared library takes the objects and their link dependencies
  # privately: its users get its headers and PUBLIC_LIBS (what those headers
  # need), not the libraries it uses inside.
  add_library(${name} SHARED)
  target_link_libraries(${name} PRIVATE ${objects} PUBLIC ${ARG_PUBLIC_LIBS})
  target_include_directories(${name}
    PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/include" "${CMAKE_CURRENT_BINARY_DIR}/include")
  # Only the libraries it calls become its dependencies, also where a
  # dependency's own link interface names more (and in sanitizer builds, where
  # GCC drops its default --as-needed).
  target_link_options(${name} PRIVATE "LINKER:--as-needed")
  if(LUMO_BUILD_TESTS)
    set_property(GLOBAL APPEND PROPERTY LUMO_EXPORTING_LIBRARIES ${name})
    add_library(${name}_internal INTERFACE)
    # Tests see the private dependencies' headers too.
    target_link_libraries(${name}_internal INTERFACE ${name} ${ARG_PRIVATE_LIBS})
    # The private sources' folder is for the library's own tests only.
    target_include_directories(${name}_internal INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}/src")
  endif()
endfunction()

# lumo_add_program(<name> [LIBS ...] [SOURCES ...])
function(lumo_add_program name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/src/*.h"
      "${CMAKE_CURRENT_SOURCE_DIR}/src/*.ui" "${CMAKE_CURRENT_SOURCE_DIR}/src/*.qrc")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# Links into a test program the guard that refuses to run a screenshot or
# text-measuring program under Qt::AA_Use96Dpi (tests/support), once.
function(lumo_refuse_96dpi target)
  get_target_property(linked ${target} LUMO_REFUSES_96DPI)
  if(NOT linked)
    target_link_libraries(${target} PRIVATE lumo_client_dpi_guard)
    set_target_properties(${target} PROPERTIES LUMO_REFUSES_96DPI ON)
  endif()
endfunction()

# Links into a screenshot program the check that fails it when one of its
# windows does not lie inside its screen (tests/support), once.
function(lumo_check_windows_on_screen target)
  get_target_property(linked ${target} LUMO_CHECKS_WINDOWS_ON_SCREEN)
  if(NOT linked)
    target_link_libraries(${target} PRIVATE lumo_window_on_screen_check)
    set_target_properties(${target} PROPERTIES LUMO_CHECKS_WINDOWS_ON_SCREEN ON)
  endif()
endfunction()

# Runs a registered test program as more CTest entries, each with a part of
# its functions, so that each entry ends within its time limit on a busy
# machine (the program's main is LUMO_TEST_MAIN_IN_PARTS, test_parts.h).
# Entry <test>_<part> runs FUNCTIONS, whole test functions by their names
# (one row of a function would leave its other rows to no entry); <test>
# itself runs every function no part takes. An entry whose part names no
# test function of the program fails. Call it in the folder that registered
# <test>.
#   lumo_test_parts(<test> <part> FUNCTIONS ...)
function(lumo_test_parts test part)
  cmake_parse_arguments(ARG "" "" "FUNCTIONS" ${ARGN})
  foreach(function IN LISTS ARG_FUNCTIONS)
    if(NOT function MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
      message(FATAL_ERROR "lumo_test_parts(${test} ${part}): \"${function}\" is no function name; a part takes whole functions")
    endif()
  endforeach()
  get_test_property(${test} ENVIRONMENT environment)
  get_test_property(${test} LABELS labels)
  get_test_property(${test} TIMEOUT timeout)
  get_test_property(${test} WORKING_DIRECTORY directory)
  list(FILTER environment EXCLUDE REGEX "^LUMO_TEST_FUNCTIONS_EXCEPT=")
  list(JOIN ARG_FUNCTIONS "," functions)
  add_test(NAME ${test}_${part} COMMAND ${test} WORKING_DIRECTORY "${directory}")
  set_tests_properties(${test}_${part} PROPERTIES LABELS "${labels}" TIMEOUT ${timeout}
    ENVIRONMENT "${environment};LUMO_TEST_FUNCTIONS=${functions}")
  get_property(taken DIRECTORY PROPERTY LUMO_TEST_PARTS_TAKEN_${test})
  list(APPEND taken ${ARG_FUNCTIONS})
  set_property(DIRECTORY PROPERTY LUMO_TEST_PARTS_TAKEN_${test} "${taken}")
  list(JOIN taken "," taken_text)
  get_test_property(${test} ENVIRONMENT own)
  list(FILTER own EXCLUDE REGEX "^LUMO_TEST_FUNCTIONS_EXCEPT=")
  set_tests_properties(${test} PROPERTIES ENVIRONMENT "${own};LUMO_TEST_FUNCTIONS_EXCEPT=${taken_text}")
endfunction()

# Registers one test program per tests/tst_<feature>.cpp of the calling
# deliverable. Each links the deliverable's internal target (the shared library
# and its private headers), the shared test support and LIBS; it runs headless,
# from its own folder, and carries the deliverable's name as its CTest label.
#
# lumo_add_tests(<deliverable> [LIBS ...] [ENVIRONMENT ...] [TIMEOUT seconds])
function(lumo_add_tests deliverable)
  if(NOT LUMO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${LUMO_TEST_TIMEOUT})
  endif()
  set(library ${deliverable})
  if(TARGET ${deliverable}_internal)
    set(library ${deliverable}_internal)
  endif()
  file(GLOB test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/tst_*.cpp")
  foreach(source IN LISTS test_sources)
    get_filename_component(test_name ${source} NAME_WE)
    set(target ${deliverable}_${test_name})
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE ${library} lumo_test_support Qt5::Test ${ARG_LIBS})
    set_target_properties(${target} PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests"
      BUILD_RPATH "$ORIGIN/../bin")
    lumo_refuse_96dpi(${target})
    add_test(NAME ${target} COMMAND ${target} WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    set_tests_properties(${target} PROPERTIES
      LABELS ${deliverable}
      TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LUMO_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data;${ARG_ENVIRONMENT}")
  endforeach()
endfunction()

# With their internals exported, no two libraries (nor the test support) may
# define the same symbol, or callers in both would bind to one of them. A
# library outside lumo_add_library joins the check by appending its target to
# the global property LUMO_EXPORTING_LIBRARIES.
function(lumo_add_unique_exports_test)
  if(NOT LUMO_BUILD_TESTS)
    return()
  endif()
  get_property(libraries GLOBAL PROPERTY LUMO_EXPORTING_LIBRARIES)
  set(files "$<TARGET_FILE:lumo_test_support>")
  foreach(library IN LISTS libraries)
    list(APPEND files "$<TARGET_FILE:${library}>")
  endforeach()
  add_test(NAME build_unique_exports
    COMMAND "${CMAKE_SOURCE_DIR}/scripts/check-unique-exports.sh" ${files})
  set_tests_properties(build_unique_exports PROPERTIES LABELS build TIMEOUT 60)
endfunction()
