# The game's content (scenes, object templates, resources, data) is copied into the build
# tree's content folder, where the program finds it next to its executable and tests read it
# through BENTFOLD_CONTENT_DIR. Other rules add to the same folder (the UI toolkit's fonts).
file(GLOB_RECURSE bentfold_content_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/content
  ${CMAKE_SOURCE_DIR}/content/*)
set(bentfold_content_copies)
foreach(file IN LISTS bentfold_content_files)
  set(copy ${CMAKE_BINARY_DIR}/content/${file})
  add_custom_command(OUTPUT ${copy}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/content/${file} ${copy}
    DEPENDS ${CMAKE_SOURCE_DIR}/content/${file}
    COMMENT "Copying content/${file}")
  list(APPEND bentfold_content_copies ${copy})
endforeach()
add_custom_target(bentfold_content ALL DEPENDS ${bentfold_content_copies})
