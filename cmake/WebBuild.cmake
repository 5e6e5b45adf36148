# The browser build (emcmake cmake ... -DPROPWASH_WEB_PREFIX=DIR, as scripts/build-web does): the
# third-party targets the layers link, under the same names as the native build's, taken from the
# libraries built with emscripten into DIR. What the browser cannot have (the HTTP server, sockets,
# OpenSSL, threads) is left out; sources named Browser* exist only here.
if(NOT PROPWASH_WEB_PREFIX)
  message(FATAL_ERROR "the browser build needs -DPROPWASH_WEB_PREFIX (scripts/build-web sets it)")
endif()

# Exceptions are off by default in emscripten; a throw would abort the page.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# pw_web_library(NAME [INCLUDES dir...] [LIBS file...])
function(pw_web_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "INCLUDES;LIBS")
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_property(TARGET ${name} PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${arg_INCLUDES})
  set_property(TARGET ${name} PROPERTY INTERFACE_LINK_LIBRARIES ${arg_LIBS})
endfunction()

set(pw_include ${PROPWASH_WEB_PREFIX}/include)
set(pw_lib ${PROPWASH_WEB_PREFIX}/lib)
# SDL's own include folder first, or emscripten's bundled SDL 1.3 headers are picked silently.
pw_web_library(PkgConfig::SDL2 INCLUDES ${pw_include}/SDL2 ${pw_include}
  LIBS ${pw_lib}/libSDL2_ttf.a ${pw_lib}/libfreetype.a ${pw_lib}/libSDL2_image.a ${pw_lib}/libSDL2_mixer.a
       ${pw_lib}/libSDL2.a)
pw_web_library(SQLite::SQLite3 INCLUDES ${pw_include} LIBS ${pw_lib}/libsqlite3.a)
pw_web_library(PkgConfig::SODIUM INCLUDES ${pw_include} LIBS ${pw_lib}/libsodium.a)
pw_web_library(nlohmann_json::nlohmann_json INCLUDES ${pw_include})
foreach(absent PkgConfig::HTTPLIB PkgConfig::LIBPQ PkgConfig::TOMLPP OpenSSL::Crypto OpenSSL::SSL CURL::libcurl Threads::Threads Boost::headers)
  pw_web_library(${absent})
endforeach()

# Sources that need what a page does not have.
set(PW_UNBUILDABLE_SOURCES_REGEX
  "/server/(http|cli|mail)/|/server/storage/(Postgres[A-Za-z]*|StorageOpener)\\.cpp$|/src/online/(HttplibTransport|HttpTransportErrors)\\.cpp$")

# The page's virtual file system carries the content at /data and the fonts where the game looks.
set(PW_DATA_INSTALL_DIR /data)
