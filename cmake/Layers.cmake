# The game's libraries, one per folder under src/, lowest first. Each entry names the folders it may
# use; the build links exactly those, and the layer check (cmake/CheckLayers.cmake, run by ./test)
# fails on any include outside them. "server" is the backend under server/ as a whole. Every layer,
# and the server, may also use shared/ (the pieces the game and the server have in common), which
# uses neither.
set(PW_LAYERS
  "base:"
  "engine:base"
  "render:engine base"
  "ui:render engine base"
  "audio:engine base"
  "prefs:base"
  "online:base server"
  "host:ui render audio prefs online engine base"
  "game/content:online base"
  "game/rules:game/content base"
  "game/save:game/rules game/content prefs base"
  "game/widgets:ui render engine base"
  "game/art:game/content audio render base"
  "game/hangars:game/widgets game/art game/save game/rules game/content ui audio prefs render engine base"
  "game/stats:game/hangars game/widgets game/save game/rules game/content ui render engine base"
  "game/flight:game/art game/save game/rules game/content ui audio prefs render engine base"
  "game/progress:game/hangars game/widgets game/art game/save game/rules game/content ui render prefs engine base"
  "game/menu:game/progress game/stats game/hangars game/widgets game/art game/save game/rules game/content online ui audio prefs render engine base"
  "game/account:game/menu game/progress game/stats game/hangars game/widgets game/art game/save game/rules game/content online ui audio prefs render engine base"
  "scenes:game/account game/menu game/progress game/flight game/stats game/hangars game/widgets game/art game/save game/rules game/content host online ui audio prefs render engine base"
)

# The backend's own layers, one per folder under server/, lowest first, checked the same way: the
# metrics primitives, the storages (the Storage interface, its records and both implementations),
# the service that uses them, the HTTP API over the service, and the command line over everything.
set(PW_SERVER_LAYERS
  "server/metrics:"
  "server/storage:server/metrics"
  "server/core:server/storage server/metrics"
  "server/http:server/core server/storage server/metrics"
  "server/cli:server/http server/core server/storage server/metrics"
)

# "game/flight" -> propwash_game_flight
function(pw_layer_target layer out)
  string(REPLACE "/" "_" name "${layer}")
  set(${out} "propwash_${name}" PARENT_SCOPE)
endfunction()
