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
