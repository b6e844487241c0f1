# The classroom's member list, menus, announcement, mention prompt, chat rows,
# video bar and invitation with the real skin on a virtual X screen, at 80%,
# 100% and 150%, saved as PNGs for a person to look at (build-test/test-artifacts/).
include(LumoScreenshots)
lumo_add_screenshot(lecture_hall tests/screenshot_lecture_hall.cpp
  SCREENS ${LUMO_SCALED_SCREENS})

# The whole classroom window in each lesson state; the video is drawn into the
# player's native window by the renderer the client uses. Also on a laptop
# screen at exactly 96 DPI, where the title bar keeps its fonts at full size,
# on laptops whose desktop scales every program by 1.25, on screens too small
# for the classroom's sizes at their scale; and once under a window manager,
# which takes the classroom's stacking and full-screen requests as a
# student's desktop does.
pkg_check_modules(LECTURE_HALL_XCB REQUIRED IMPORTED_TARGET xcb)
lumo_add_screenshot(lecture_hall tests/screenshot_classroom_window.cpp
  SCREENS ${LUMO_SCALED_SCREENS} ${LUMO_96DPI_LAPTOP_SCREEN} ${LUMO_PROGRAM_SCALED_LAPTOP_SCREENS}
          ${LUMO_CRAMPED_SCREENS} ${LUMO_SMALLEST_SCALED_LAPTOP_SCREEN}
          "openbox_1366x768 1366x768 96 QT_FONT_DPI=96 LUMO_WINDOW_MANAGER=openbox"
  LIBS av_engine_internal PkgConfig::LECTURE_HALL_XCB)
if(TARGET lecture_hall_screenshot_classroom_window)
  target_include_directories(lecture_hall_screenshot_classroom_window PRIVATE "${CMAKE_SOURCE_DIR}/av_engine/src"
    "${CMAKE_SOURCE_DIR}/LUMO/tests")
endif()
