# The game's libraries, one per folder under src/, lowest first. Each entry names the folders it may
# use; the build links exactly those, and the layer check (cmake/CheckLayers.cmake, run by ./test)
# fails on any include outside them. Folders before "|" may be included by the layer's headers and
# are linked PUBLIC; those after it only by its sources, linked PRIVATE, so their headers and flags
# stay out of the layers above. "server" is the backend under server/ as a whole: only the embedded
# backend (online/embedded) uses it, so no game library links it. Every layer, and the server, may
# also use shared/ (the pieces the game and the server have in common), which uses neither.
set(PW_LAYERS
  "base:"
  "engine:base"
  "render:engine base"
  "ui:render engine base"
  "audio:engine | base"
  "prefs:base"
  "online:base"
  "online/embedded:online | base server"
  "host:render base | ui audio prefs online engine"
  "game/content:| base"
  "game/rules:base | game/content"
  "game/save:base | game/rules game/content prefs"
  "game/widgets:render engine base | ui"
  "game/art:game/content render base | audio"
  "game/hangars:game/content render engine base | game/widgets game/art game/save game/rules ui audio prefs"
  "game/stats:render engine | game/hangars game/widgets game/save game/rules game/content ui base"
  "game/flight:game/save audio render engine base | game/art game/rules game/content ui prefs"
  "game/progress:engine | game/hangars game/widgets game/art game/save game/rules game/content ui render prefs base"
  "game/account:game/save online engine base | game/rules ui prefs"
  "game/menu:game/account game/progress game/hangars game/save game/rules audio prefs render engine base | game/stats game/widgets game/art game/content ui"
  "scenes:game/menu game/progress game/stats game/hangars game/art game/rules game/save online audio render engine base | game/account game/flight game/widgets game/content host ui prefs"
)

# The backend's own layers, one per folder under server/, lowest first, checked the same way: the
# metrics primitives, the storages (the Storage interface, its records and both implementations),
# the service that uses them, the HTTP API over the service, and the command line over everything.
set(PW_SERVER_LAYERS
  "server/metrics:"
  "server/storage:server/metrics"
  "server/core:server/storage server/metrics"
  "server/http:server/core server/storage server/metrics"
  "server/mail:server/http server/core server/storage server/metrics"
  "server/cli:server/mail server/http server/core server/storage server/metrics"
)

# "game/flight" -> propwash_game_flight
function(pw_layer_target layer out)
  string(REPLACE "/" "_" name "${layer}")
  set(${out} "propwash_${name}" PARENT_SCOPE)
endfunction()

# "host:render base | ui online" -> layer "host", public "render;base", private "ui;online"
function(pw_layer_parse entry layer_out public_out private_out)
  string(FIND "${entry}" ":" colon)
  string(SUBSTRING "${entry}" 0 ${colon} layer)
  math(EXPR start "${colon} + 1")
  string(SUBSTRING "${entry}" ${start} -1 deps)
  set(private "")
  string(FIND "${deps}" "|" bar)
  if(bar GREATER -1)
    math(EXPR after "${bar} + 1")
    string(SUBSTRING "${deps}" ${after} -1 private)
    string(SUBSTRING "${deps}" 0 ${bar} deps)
  endif()
  separate_arguments(deps UNIX_COMMAND "${deps}")
  separate_arguments(private UNIX_COMMAND "${private}")
  set(${layer_out} "${layer}" PARENT_SCOPE)
  set(${public_out} "${deps}" PARENT_SCOPE)
  set(${private_out} "${private}" PARENT_SCOPE)
endfunction()

# A folder inside a layer's folder is part of that layer (src/scenes/menu of "scenes") unless the
# table names it as a layer of its own: drops from `files` (under `root`/src/`layer`, found
# recursively) those of a layer below `layer`'s folder.
function(pw_layer_own_files root layer files)
  set(kept ${${files}})
  foreach(entry IN LISTS PW_LAYERS)
    pw_layer_parse("${entry}" other public private)
    string(FIND "${other}" "${layer}/" at)
    if(NOT at EQUAL 0)
      continue()
    endif()
    foreach(file IN LISTS ${files})
      string(FIND "${file}" "${root}/src/${other}/" inside)
      if(inside EQUAL 0)
        list(REMOVE_ITEM kept "${file}")
      endif()
    endforeach()
  endforeach()
  set(${files} ${kept} PARENT_SCOPE)
endfunction()
