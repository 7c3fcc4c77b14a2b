# The spaces' test host keeps each pane's note as the notes feature does.
target_link_libraries(space_views_tests PRIVATE space_notes)
