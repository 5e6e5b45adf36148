# The page. The game links into index.html (web/shell.html) with index.js, index.wasm and index.data
# (the content and the fonts); web/tools/publish.mjs then makes the folder to serve, page/: those
# files under content-hashed names, precompressed, with the icons, the manifest and the service worker.

# --- the fonts, cut down to the characters the game can show -------------------------------------
include(cmake/FontSubset.cmake)
set(pw_font_dir ${CMAKE_BINARY_DIR}/fonts)
pw_subset_fonts(${pw_font_dir} propwash_web_fonts)
set(pw_subset_fonts)
foreach(font IN LISTS PW_WEB_FONTS)
  list(APPEND pw_subset_fonts ${pw_font_dir}/${font}.ttf)
endforeach()

# --- the game -------------------------------------------------------------------------------------
add_executable(propwash app/web/main.cpp)
target_link_libraries(propwash PRIVATE propwash_scenes propwash_online_embedded)
set_target_properties(propwash PROPERTIES OUTPUT_NAME index SUFFIX ".html")
add_dependencies(propwash propwash_web_fonts)
set(pw_web_link
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sENVIRONMENT=web -sMINIFY_HTML=0
  -sEXPORTED_FUNCTIONS=_main,_propwash_dump,_propwash_button_point,_propwash_prefs,_propwash_flush_store,_propwash_autopilot,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString -lidbfs.js
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=propwash_sdl_helpers "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library.js"
  "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/web/shell.html" "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data" "SHELL:--exclude-file *.md")
# The content without its notes for editors; the cut fonts stand where the game looks for DejaVu.
# SHELL: keeps CMake from merging the repeated option.
foreach(font IN LISTS PW_WEB_FONTS)
  list(APPEND pw_web_link "SHELL:--preload-file ${pw_font_dir}/${font}.ttf@${PW_WEB_FONT_SOURCE_DIR}/${font}.ttf")
endforeach()
target_link_options(propwash PRIVATE ${pw_web_link})
set_property(TARGET propwash APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_SOURCE_DIR}/web/shell.html ${CMAKE_SOURCE_DIR}/web/pre.js ${CMAKE_SOURCE_DIR}/web/library.js
  ${pw_subset_fonts})

# --- the icons, painted by the game's own art under node ------------------------------------------
add_executable(propwash-icons app/web/icons.cpp)
target_link_libraries(propwash-icons PRIVATE propwash_game_art)
target_link_options(propwash-icons PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB -sEXIT_RUNTIME=1)
set(pw_icon_dir ${CMAKE_BINARY_DIR}/icons)
set(pw_icons icon-48.png icon-192.png icon-512.png icon-maskable-512.png apple-touch-icon.png)
list(TRANSFORM pw_icons PREPEND ${pw_icon_dir}/ OUTPUT_VARIABLE pw_icon_files)
find_program(PW_NODE NAMES node nodejs REQUIRED)
# Debian's emscripten output fetches its wasm with fetch() where node has one; node reads files.
add_custom_command(OUTPUT ${pw_icon_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${pw_icon_dir}
  COMMAND ${PW_NODE} --no-experimental-fetch $<TARGET_FILE:propwash-icons> ${CMAKE_SOURCE_DIR}/data/planes.json ${pw_icon_dir}
  DEPENDS propwash-icons ${CMAKE_SOURCE_DIR}/data/planes.json
  COMMENT "Painting the page's icons" VERBATIM)

# --- the folder to serve --------------------------------------------------------------------------
set(pw_page_dir ${CMAKE_BINARY_DIR}/page)
add_custom_command(OUTPUT ${pw_page_dir}/index.html
  COMMAND ${PW_NODE} ${CMAKE_SOURCE_DIR}/web/tools/publish.mjs --built ${CMAKE_BINARY_DIR}
    --icons ${pw_icon_dir} --service-worker ${CMAKE_SOURCE_DIR}/web/service-worker.js --out ${pw_page_dir}
  DEPENDS propwash $<TARGET_FILE:propwash> ${pw_icon_files} ${CMAKE_SOURCE_DIR}/web/tools/publish.mjs
    ${CMAKE_SOURCE_DIR}/web/service-worker.js
  COMMENT "Publishing the page into ${pw_page_dir}" VERBATIM)
add_custom_target(propwash_page ALL DEPENDS ${pw_page_dir}/index.html)
