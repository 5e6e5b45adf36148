# The fonts cut down to the characters the game can show, for the page (cmake/WebPage.cmake) and for
# the test that draws what lies outside them. Russian and Latin letters, digits, punctuation and
# signs, plus every character the game's sources and content carry. A character outside them shows
# the font's .notdef box (its outline is kept). SDL_ttf without HarfBuzz reads glyphs and hinting
# only: the layout tables go.
set(PW_WEB_FONTS DejaVuSans DejaVuSans-Bold)
set(PW_WEB_FONT_SOURCE_DIR /usr/share/fonts/truetype/dejavu)
set(PW_WEB_FONT_UNICODES
  "U+0020-007E,U+00A0-00FF,U+0400-04FF,U+2010-205E,U+20A0-20BF,U+2116,U+2190-2199,U+2212,U+221E,U+25A0-25FF")

# pw_subset_fonts(DIR TARGET): DIR/DejaVuSans.ttf and DIR/DejaVuSans-Bold.ttf, made by TARGET.
function(pw_subset_fonts dir target)
  find_program(PW_PYFTSUBSET pyftsubset REQUIRED)
  file(GLOB_RECURSE text_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h
    ${CMAKE_SOURCE_DIR}/data/*.json ${CMAKE_SOURCE_DIR}/app/*.cpp)
  list(TRANSFORM text_sources PREPEND "--text-file=" OUTPUT_VARIABLE text_options)
  set(outputs)
  foreach(font IN LISTS PW_WEB_FONTS)
    set(subset ${dir}/${font}.ttf)
    add_custom_command(OUTPUT ${subset}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${PW_PYFTSUBSET} ${PW_WEB_FONT_SOURCE_DIR}/${font}.ttf --output-file=${subset}
        --unicodes=${PW_WEB_FONT_UNICODES} ${text_options} --notdef-outline --layout-features=
        --drop-tables+=GDEF,GPOS,GSUB,MATH
      DEPENDS ${PW_WEB_FONT_SOURCE_DIR}/${font}.ttf ${text_sources}
      COMMENT "Cutting ${font} down to the game's characters" VERBATIM)
    list(APPEND outputs ${subset})
  endforeach()
  add_custom_target(${target} DEPENDS ${outputs})
endfunction()
