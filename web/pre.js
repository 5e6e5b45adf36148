// The page around the game: its options from the address, the saved folder kept in IndexedDB, the
// first touch (sound and fullscreen), and the hooks the page's tests call (window.propwash).

// ?seed=1&scene=2&embedded -> --seed 1 --scene 2 --embedded
Module['arguments'] = [];
new URLSearchParams(location.search).forEach(function (value, name) {
  Module['arguments'].push('--' + name);
  if (value !== '') Module['arguments'].push(value);
});

var propwashSaveDir = '/persist';
Module['preRun'] = (Module['preRun'] || []).concat([function () {
  FS.mkdir(propwashSaveDir);
  FS.mount(IDBFS, {}, propwashSaveDir);
  addRunDependency('saved-folder');
  FS.syncfs(true, function (error) {
    if (error) console.warn('propwash: the saved folder could not be read from IndexedDB:', error);
    removeRunDependency('saved-folder');
  });
}]);

// Writes the saved folder back to IndexedDB: only when a file changed, at most one write at a time
// and one every 100 ms while the game plays, and at once when the page goes away. A write takes a few
// IndexedDB round trips, so a tab closed in that moment loses the last changes.
Module['propwashStorage'] = {
  writing: false, again: false, timer: null, lastStamp: '',
  // Every file's name, size and time of change under the folder (credentials/ is a folder of files).
  stamp: function () {
    var stamp = '';
    function walk(path) {
      var names = FS.readdir(path);
      for (var i = 0; i < names.length; i++) {
        if (names[i] === '.' || names[i] === '..') continue;
        var child = path + '/' + names[i];
        var stat = FS.stat(child);
        if (FS.isDir(stat.mode)) walk(child);
        else stamp += child + ':' + stat.size + ':' + stat.mtime.getTime() + ';';
      }
    }
    try { walk(propwashSaveDir); } catch (e) { return ''; }
    return stamp;
  },
  flush: function (now) {
    if (now) { this.write(); return; }
    if (this.timer !== null || this.stamp() === this.lastStamp) return;
    var self = this;
    this.timer = setTimeout(function () { self.timer = null; self.write(); }, 100);
  },
  // Nothing left to write: every change is in IndexedDB.
  settled: function () {
    return !this.writing && this.timer === null && this.stamp() === this.lastStamp;
  },
  write: function () {
    if (this.writing) { this.again = true; return; }
    this.writing = true;
    this.lastStamp = this.stamp();
    var self = this;
    FS.syncfs(false, function (error) {
      self.writing = false;
      if (error) console.warn('propwash: the saved folder could not be written to IndexedDB:', error);
      if (self.again) { self.again = false; self.write(); }
    });
  }
};

function propwashPageHidden() {
  if (Module['calledRun'] && Module['_propwash_flush_store']) Module['_propwash_flush_store']();
}
addEventListener('pagehide', propwashPageHidden);
document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden') propwashPageHidden();
});

// Browsers keep sound off until the player touches the page: SDL resumes it on that first touch
// (autoResumeAudioContext). The first touch also asks for fullscreen where the browser allows it.
function propwashFirstTouch() {
  removeEventListener('pointerdown', propwashFirstTouch, true);
  removeEventListener('touchend', propwashFirstTouch, true);
  removeEventListener('keydown', propwashFirstTouch, true);
  var root = document.documentElement;
  if (root.requestFullscreen && !document.fullscreenElement && !navigator.webdriver) {
    root.requestFullscreen({ navigationUI: 'hide' }).catch(function () {});
  }
}
addEventListener('pointerdown', propwashFirstTouch, true);
addEventListener('touchend', propwashFirstTouch, true);
addEventListener('keydown', propwashFirstTouch, true);
addEventListener('touchmove', function (event) { event.preventDefault(); }, { passive: false });

// The hooks: window.propwash.dump() is the headless driver's `dump`, buttonPoint(handler, n) the
// point (CSS pixels) to tap to press a button, prefs(key, type) the driver's `prefs`, saved() whether
// every change has reached IndexedDB, autopilot(on) the driver's `autopilot on|off`.
var propwashReady;
window['propwash'] = {
  ready: new Promise(function (resolve) { propwashReady = resolve; }),
  dump: function () { return JSON.parse(UTF8ToString(Module['_propwash_dump']())); },
  buttonPoint: function (handler, index) {
    var point = JSON.parse(UTF8ToString(Module.ccall('propwash_button_point', 'number', ['string', 'number'],
                                                    [handler, index || 0])));
    if (!point) return null;
    var canvas = Module['canvas'];
    var rect = canvas.getBoundingClientRect();
    return { x: rect.left + point.x * rect.width / canvas.width, y: rect.top + point.y * rect.height / canvas.height };
  },
  saved: function () { return Module['propwashStorage'].settled(); },
  // The flight's pilot on (true) or off, as the headless driver's `autopilot on|off`; false without one.
  autopilot: function (on) { return Module['_propwash_autopilot'](on ? 1 : 0) === 1; },
  prefs: function (key, type) {
    return JSON.parse(UTF8ToString(Module.ccall('propwash_prefs', 'number', ['string', 'string'], [key, type])));
  }
};
Module['propwash'] = {
  ready: function () {
    var status = document.getElementById('status');
    if (status) status.remove();
    window['propwashIsReady'] = true;
    propwashReady();
  }
};
