# The page: index.html (web/shell.html) with index.js, index.wasm and index.data (content and fonts).
set(PW_WEB_FONTS /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
add_executable(propwash app/web/main.cpp)
target_link_libraries(propwash PRIVATE propwash_scenes propwash_online_embedded)
set_target_properties(propwash PROPERTIES OUTPUT_NAME index SUFFIX ".html")
set(pw_web_link
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sENVIRONMENT=web -sMINIFY_HTML=0
  -sEXPORTED_FUNCTIONS=_main,_propwash_dump,_propwash_button_point,_propwash_prefs,_propwash_flush_store,_propwash_autopilot,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString -lidbfs.js
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=propwash_sdl_helpers "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library.js"
  "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/web/shell.html" "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data")
# SHELL: keeps CMake from merging the repeated option.
foreach(font IN LISTS PW_WEB_FONTS)
  list(APPEND pw_web_link "SHELL:--preload-file ${font}@${font}")
endforeach()
target_link_options(propwash PRIVATE ${pw_web_link})
set_property(TARGET propwash APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_SOURCE_DIR}/web/shell.html ${CMAKE_SOURCE_DIR}/web/pre.js ${CMAKE_SOURCE_DIR}/web/library.js)
