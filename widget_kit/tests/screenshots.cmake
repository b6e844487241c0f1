# The message box with the real skin on a virtual X screen, at 80%, 100% and 150%,
# saved as PNGs for a person to look at (build-test/test-artifacts/). Xvfb has
# no compositing manager, so each scale runs twice: as it is (the box must come
# out opaque) and with the test itself owning the compositing manager's
# selection (the box keeps its translucent shadow).
if(LUMO_BUILD_TESTS)
  set(shot widget_kit_screenshot_base_tip_window)
  add_executable(${shot} tests/screenshot_base_tip_window.cpp)
  target_link_libraries(${shot} PRIVATE widget_kit_internal lumo_test_support Qt5::Test PkgConfig::XCB)
  set_target_properties(${shot} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests" BUILD_RPATH "$ORIGIN/../bin")
  include(LumoScreenshots)
  lumo_compositing_screenshot_tests(${shot} widget_kit "${LUMO_X11_TEST_ENVIRONMENT};LUMO_SKIN_FOLDER=${LUMO_PROGRAM_DIR}")
endif()

# Every hint text the client shows in a toast, on the screens students have
# (96 and 120 DPI laptops and desktops, 144 DPI, 150 %): each must show whole.
if(LUMO_BUILD_TESTS)
  set(hint_shot widget_kit_screenshot_base_hint)
  add_executable(${hint_shot} tests/screenshot_base_hint.cpp)
  target_link_libraries(${hint_shot} PRIVATE widget_kit_internal lumo_test_support Qt5::Test)
  set_target_properties(${hint_shot} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests" BUILD_RPATH "$ORIGIN/../bin")
  lumo_screenshot_tests(${hint_shot} widget_kit base_hint "${LUMO_SCREENSHOT_ENVIRONMENT}"
    SCREENS ${LUMO_SCALED_SCREENS} ${LUMO_96DPI_LAPTOP_SCREEN})
endif()
