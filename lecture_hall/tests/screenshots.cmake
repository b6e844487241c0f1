# The classroom's member list, menus, announcement, mention prompt, chat rows,
# video bar and invitation with the real skin on a virtual X screen, at 100%
# and 150%, saved as PNGs for a person to look at (build-test/test-artifacts/).
include(LumoScreenshots)
lumo_add_screenshot(lecture_hall tests/screenshot_lecture_hall.cpp
  SCREENS "100 1920x1080 96" "150 2560x1440 144")
