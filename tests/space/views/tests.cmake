# The spaces' test host keeps each pane's note as the notes feature does.
target_link_libraries(space_views_tests PRIVATE space_notes)
# The title bar's test lays the environment switch out beside the real Eco card.
target_link_libraries(space_views_tests PRIVATE space_eco)
