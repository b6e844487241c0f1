# The sign-in tests script the web engine's test backend (shared with the
# engine library the page loads) and reach the real engine library through the
# program folder.
if(LUMO_BUILD_TESTS)
  foreach(test IN ITEMS tst_third_login tst_third_login_engine tst_login_manager tst_home_frame)
    if(TARGET home_frame_${test})
      target_link_libraries(home_frame_${test} PRIVATE wke_backend)
      add_dependencies(home_frame_${test} wke)
    endif()
  endforeach()
endif()

# Chromium's own threads make the leak checker fail at exit; the engine test
# runs without it (the address and undefined-behaviour checks stay on).
if(LUMO_BUILD_TESTS AND TEST home_frame_tst_third_login_engine)
  set_property(TEST home_frame_tst_third_login_engine APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1")
endif()

# The sign-in pages in the host window on a virtual X screen at 80%, 100% and 150%.
include(LumoScreenshots)
lumo_add_screenshot(home_frame tests/screenshot_sign_in.cpp
  SCREENS ${LUMO_SCALED_SCREENS} LIBS wke_backend)
if(TARGET home_frame_screenshot_sign_in)
  add_dependencies(home_frame_screenshot_sign_in wke)
endif()
