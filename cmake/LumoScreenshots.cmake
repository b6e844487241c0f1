# A screenshot program of one window: it runs on a virtual X screen of its own
# (LUMO_VIRTUAL_SCREEN), beside other tests, with the skin of the build's
# program folder, and saves PNGs into build-test/test-artifacts/ for a person
# to look at.
#
# The settings every screenshot program runs with (see LumoHelpers.cmake).
# Each program registered below refuses to run under Qt::AA_Use96Dpi
# (LUMO_AT_CLIENT_DPI, tests/support/src/client_dpi_guard.cpp), and fails when
# one of its windows does not lie inside its screen
# (tests/support/src/window_on_screen_check.cpp).
set(LUMO_SCREENSHOT_ENVIRONMENT "${LUMO_X11_TEST_ENVIRONMENT}")

# The screens students have, for windows that size themselves by the screen's
# interface scale: a laptop's 1366x768 (scale 0.8, the smallest there is), a
# desktop's 1920x1080 (1.0) and 2560x1440 at 144 DPI (1.5); and laptops whose
# desktop sets 120 DPI (125 % text), and 144 DPI on the smallest: their
# interface scale follows the resolution (below 1.0) while texts sized in
# points grow with the DPI; and the most common laptop setting, 1920x1080 at
# 120 DPI, whose interface scale is the DPI's, 1.25, between 1.0 and 1.5.
# Their DPI is forced as such a desktop does (Xft.dpi, here QT_FONT_DPI);
# Xvfb's own would be a fraction off.
set(LUMO_TEXT_DPI_LAPTOP_SCREENS
  "120dpi_1366x768 1366x768 120 QT_FONT_DPI=120"
  "120dpi_1600x900 1600x900 120 QT_FONT_DPI=120"
  "144dpi_1366x768 1366x768 144 QT_FONT_DPI=144"
  "120dpi_1920x1080 1920x1080 120 QT_FONT_DPI=120")
# A 4K screen at 200 % (192 DPI, as such a desktop sets it): interface scale
# 2.0, and texts sized in points twice their size at 96 DPI.
set(LUMO_200_SCREEN "200 3840x2160 192 QT_FONT_DPI=192")
set(LUMO_SCALED_SCREENS "80 1366x768 96" "100 1920x1080 96" "150 2560x1440 144" ${LUMO_TEXT_DPI_LAPTOP_SCREENS}
  ${LUMO_200_SCREEN})

# A laptop's 1366x768 on a desktop that sets 96 DPI, as most do. Xvfb's -dpi 96
# gives 96.1 on that screen (it rounds the screen's millimetres), which Qt takes
# for more than 100 % and so rescales fonts; a desktop's forced DPI (Xft.dpi,
# here QT_FONT_DPI) gives exactly 96: scale 0.8 with the fonts at full size.
set(LUMO_96DPI_LAPTOP_SCREEN "80_96dpi 1366x768 96 QT_FONT_DPI=96")

# Laptops on a desktop that scales every program by 1.25 (QT_SCALE_FACTOR, as
# such a desktop sets it) at 96 DPI: 1366x768 and 1280x800 are 1093x614 and
# 1024x640 of the program's pixels, and their interface scale is the smallest,
# 0.8.
set(LUMO_PROGRAM_SCALED_LAPTOP_SCREENS
  "125scale_1366x768 1366x768 96 QT_FONT_DPI=96 QT_SCALE_FACTOR=1.25"
  "125scale_1280x800 1280x800 96 QT_FONT_DPI=96 QT_SCALE_FACTOR=1.25")

# Screens too small for a window's sizes at their interface scale: a 1366x768
# laptop whose desktop scales every program by 1.5 (911x512 of the program's
# pixels, smaller than the 0.8 scale's window), and 1920x1080 at 168 DPI (175 %
# text, whose scale of 1.75 asks for more than the screen's height).
set(LUMO_CRAMPED_SCREENS
  "150scale_1366x768 1366x768 96 QT_FONT_DPI=96 QT_SCALE_FACTOR=1.5"
  "168dpi_1920x1080 1920x1080 168 QT_FONT_DPI=168")

# The smallest of them: a 1280x800 laptop whose desktop scales every program
# by 1.5, 853x533 of the program's pixels.
set(LUMO_SMALLEST_SCALED_LAPTOP_SCREEN "150scale_1280x800 1280x800 96 QT_FONT_DPI=96 QT_SCALE_FACTOR=1.5")

# lumo_screenshot_tests(<target> <label> <artifact> <environment>
#                       [SCREENS "<percent> <WxH> <dpi> [<VAR=value>...]" ...])
# One test <target>_<percent> per screen (default LUMO_SCALED_SCREENS), run on
# a virtual X screen of its own (beside other tests), saving test-artifacts/<artifact>_<percent>.png;
# a screen's VAR=value settings are added to that test's environment.
function(lumo_screenshot_tests target label artifact environment)
  cmake_parse_arguments(ARG "" "" "SCREENS" ${ARGN})
  lumo_refuse_96dpi(${target})
  lumo_check_windows_on_screen(${target})
  if(NOT ARG_SCREENS)
    set(ARG_SCREENS ${LUMO_SCALED_SCREENS})
  endif()
  foreach(screen IN LISTS ARG_SCREENS)
    separate_arguments(screen)
    list(GET screen 0 percent)
    list(GET screen 1 resolution)
    list(GET screen 2 dpi)
    set(test_environment ${environment})
    list(LENGTH screen fields)
    if(fields GREATER 3)
      list(SUBLIST screen 3 -1 screen_environment)
      list(APPEND test_environment ${screen_environment})
    endif()
    add_test(NAME ${target}_${percent}
      COMMAND ${LUMO_VIRTUAL_SCREEN} "-screen 0 ${resolution}x24 -dpi ${dpi}" $<TARGET_FILE:${target}>
      WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    set_tests_properties(${target}_${percent} PROPERTIES
      LABELS "${label};x11" TIMEOUT ${LUMO_TEST_TIMEOUT}
      ENVIRONMENT "${test_environment};LUMO_AT_CLIENT_DPI=1;LUMO_SCREENSHOT=${CMAKE_BINARY_DIR}/test-artifacts/${artifact}_${percent}.png")
  endforeach()
endfunction()

# lumo_compositing_screenshot_tests(<target> <label> <environment>)
# Two tests a screen, <target>_<percent>_<opaque|composited>, for 80 %, 100 %,
# 150 % and laptops at 120 DPI (1366x768 and 1600x900, whose interface scale
# follows the resolution, 0.8 and 0.833, and 1920x1080 at 1.25) and 200 %, each
# run on a virtual X screen of its own: once as Xvfb is, without a
# compositing manager, and once composited (LUMO_COMPOSITED=1: the program
# starts a compositing manager or stands in for one). The program names its
# PNGs from LUMO_SCALE_PERCENT and puts them into LUMO_SCREENSHOT_DIR
# (build-test/test-artifacts/); LUMO_EXPECTED_SCALE is the screen scale.
function(lumo_compositing_screenshot_tests target label environment)
  lumo_refuse_96dpi(${target})
  lumo_check_windows_on_screen(${target})
  foreach(screen IN ITEMS "80 1366x768 96 0.8" "100 1920x1080 96 1" "150 2560x1440 144 1.5"
                          "120dpi_1366x768 1366x768 120 0.8 QT_FONT_DPI=120"
                          "120dpi_1600x900 1600x900 120 0.833 QT_FONT_DPI=120"
                          "120dpi_1920x1080 1920x1080 120 1.25 QT_FONT_DPI=120"
                          "200 3840x2160 192 2 QT_FONT_DPI=192")
    separate_arguments(screen)
    list(GET screen 0 percent)
    list(GET screen 1 resolution)
    list(GET screen 2 dpi)
    list(GET screen 3 factor)
    set(screen_environment ${environment})
    list(LENGTH screen fields)
    if(fields GREATER 4)
      list(SUBLIST screen 4 -1 forced)
      list(APPEND screen_environment ${forced})
    endif()
    foreach(mode IN ITEMS opaque composited)
      set(composited 0)
      if(mode STREQUAL "composited")
        set(composited 1)
      endif()
      add_test(NAME ${target}_${percent}_${mode}
        COMMAND ${LUMO_VIRTUAL_SCREEN} "-screen 0 ${resolution}x24 -dpi ${dpi}" $<TARGET_FILE:${target}>
        WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
      set_tests_properties(${target}_${percent}_${mode} PROPERTIES
        LABELS "${label};x11" TIMEOUT ${LUMO_TEST_TIMEOUT}
        ENVIRONMENT "${screen_environment};LUMO_AT_CLIENT_DPI=1;LUMO_COMPOSITED=${composited};LUMO_SCALE_PERCENT=${percent};LUMO_EXPECTED_SCALE=${factor};LUMO_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/test-artifacts")
    endforeach()
  endforeach()
endfunction()

# lumo_add_screenshot(<deliverable> <source> [SCREENS "<percent> <WxH> <dpi>" ...])
function(lumo_add_screenshot deliverable source)
  if(NOT LUMO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SCREENS;LIBS" ${ARGN})
  if(NOT ARG_SCREENS)
    set(ARG_SCREENS "100 1920x1080 96" ${LUMO_TEXT_DPI_LAPTOP_SCREENS} ${LUMO_200_SCREEN})
  endif()
  get_filename_component(name ${source} NAME_WE)
  set(shot ${deliverable}_${name})
  add_executable(${shot} ${source})
  target_link_libraries(${shot} PRIVATE ${deliverable}_internal widget_kit core_kit lumo_test_support Qt5::Test ${ARG_LIBS})
  set_target_properties(${shot} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests" BUILD_RPATH "$ORIGIN/../bin")
  lumo_screenshot_tests(${shot} ${deliverable} ${deliverable}
    "${LUMO_SCREENSHOT_ENVIRONMENT};LUMO_SKIN_FOLDER=${LUMO_PROGRAM_DIR}" SCREENS ${ARG_SCREENS})
endfunction()
