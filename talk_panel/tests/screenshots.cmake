# The conversation window with three conversations and a page of every kind
# of message, and the close hint, on a virtual X screen of each of the
# students' screens (80%, 100%, 150% and the laptops at 120 and 144 DPI),
# saved as PNGs for a person to look at (build-test/test-artifacts/).
include(LumoScreenshots)
lumo_add_screenshot(talk_panel tests/screenshot_talk_panel.cpp
  SCREENS ${LUMO_SCALED_SCREENS} ${LUMO_CRAMPED_SCREENS} ${LUMO_SMALLEST_SCALED_LAPTOP_SCREEN})
