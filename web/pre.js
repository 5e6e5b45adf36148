// The page around the game: its options from the address, the saved folder kept in IndexedDB, the
// first touch (sound and fullscreen), and the hooks the page's tests call (window.propwash).

// ?seed=1&scene=2&embedded -> --seed 1 --scene 2 --embedded
Module['arguments'] = [];
new URLSearchParams(location.search).forEach(function (value, name) {
  Module['arguments'].push('--' + name);
  if (value !== '') Module['arguments'].push(value);
});

var propwashSaveDir = '/persist';
var propwashJournalKey = 'propwash-journal';
Module['preRun'] = (Module['preRun'] || []).concat([function () {
  FS.mkdir(propwashSaveDir);
  FS.mount(IDBFS, {}, propwashSaveDir);
  addRunDependency('saved-folder');
  propwashOwnSavedFolder(function () {
    FS.syncfs(true, function (error) {
      if (error) console.warn('propwash: the saved folder could not be read from IndexedDB:', error);
      Module['propwashStorage'].opened();
      removeRunDependency('saved-folder');
    });
  });
}]);

// Two tabs of the site share IndexedDB and the journal: each would write its own progress over the
// other's, and a start could mix the files of both. So one tab at a time owns the saved folder,
// through a Web Lock held for the page's life (the browser lets it go when the tab closes). A tab
// that finds it owned says so and waits, then starts from what the other tab left. A browser
// without Web Locks starts at once.
var propwashFolderLock = 'propwash-saved-folder';
function propwashOwnSavedFolder(then) {
  if (!navigator.locks || !navigator.locks.request) { then(); return; }
  var forever = new Promise(function () {});
  navigator.locks.request(propwashFolderLock, { ifAvailable: true }, function (lock) {
    if (lock) { then(); return forever; }
    var message = document.getElementById('message');
    var loading = message ? message.textContent : '';
    if (message) message.textContent = 'Игра уже открыта в другой вкладке. Закройте ту вкладку, и игра продолжится здесь.';
    navigator.locks.request(propwashFolderLock, function () {
      if (message) message.textContent = loading;
      then();
      return forever;
    });
  });
}

// The saved folder (the preference store, the embedded backend's database, the credentials) lives
// in IndexedDB, which is written in the background: a tab closed during a write, or before it,
// keeps the older copy there. So every commit is also journaled, before the frame ends, into
// localStorage, which the browser writes before setItem returns and keeps across a close: the
// journal holds what the folder now differs in from the copy in IndexedDB (and from the copy being
// written), so it applies whole onto either. Files are journaled by 4 KB blocks, each as the byte
// ranges in which it differs from both copies (the bytes outside them are the same in all three),
// except the preference store's file, whose entries are spread all over it: once IndexedDB holds a copy of
// it taken after the store was opened, the store tells every commit's entries (BrowserStorage) and
// the journal holds the entries written since that copy instead. The next start applies it all
// or not at all over what IndexedDB gave back (the entries are stored by the preference store when
// it opens, in one commit): the journal wins, as it is never older than IndexedDB's copy (it is
// cleared only once IndexedDB holds everything it says). A journal that cannot be read is dropped
// and IndexedDB's copy is used. Writes to IndexedDB go in one transaction of an exact snapshot, at
// most one at a time and one every 100 ms while the game plays, and at once when the page goes away.
Module['propwashStorage'] = {
  blockSize: 4096,
  writing: false, again: false, timer: null, lastStamp: '', journaledStamp: '',
  base: {},       // path -> entry as IndexedDB holds it: { mode, timestamp, contents (files only) }
  pending: null,  // the snapshot being written, until IndexedDB holds it
  // The preference store's entries: commits counts the store's commits (and its opening), entries
  // holds each key written since IndexedDB's copy with the commit that wrote it last.
  entriesFile: null, entriesFrom: 0, commits: 0, entries: {}, baseCommits: 0,
  carried: null,  // entries a closed tab journaled for the store, until the store takes them
  journalMs: [],  // what each journal write cost, for the browser benchmark
  // Every file's name, size and time of change under the folder.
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
  // The folder now: each entry's mode and time of change, and for a file a view of its contents
  // (not a copy: read it before anything writes the file again).
  listing: function () {
    var entries = {};
    function walk(path) {
      var names = FS.readdir(path);
      for (var i = 0; i < names.length; i++) {
        if (names[i] === '.' || names[i] === '..') continue;
        var child = path + '/' + names[i];
        var stat = FS.stat(child);
        if (FS.isDir(stat.mode)) {
          entries[child] = { mode: stat.mode, timestamp: stat.mtime };
          walk(child);
        } else if (FS.isFile(stat.mode)) {
          entries[child] = { mode: stat.mode, timestamp: stat.mtime,
            contents: MEMFS.getFileDataAsTypedArray(FS.lookupPath(child).node) };
        }
      }
    }
    try { walk(propwashSaveDir); } catch (e) { console.warn('propwash: the saved folder could not be read:', e); }
    return entries;
  },
  // Whether a listed entry is still as a copy of it was: not written since. Times of change have
  // millisecond steps, so a change in the copy's own millisecond counts as possibly written.
  same: function (entry, copy) {
    return !!copy && copy.mode === entry.mode && copy.timestamp.getTime() === entry.timestamp.getTime() &&
        entry.timestamp.getTime() < copy.takenAt &&
        (!entry.contents || (!!copy.contents && copy.contents.length === entry.contents.length));
  },
  // The folder now, every file's contents copied (a file unchanged since IndexedDB's copy shares it).
  snapshot: function () {
    var takenAt = Date.now();
    var entries = this.listing();
    for (var path in entries) {
      var entry = entries[path];
      entry.takenAt = takenAt;
      if (!entry.contents) continue;
      if (this.same(entry, this.base[path])) entry.contents = this.base[path].contents;
      else entry.contents = entry.contents.slice();
    }
    return entries;
  },
  // IndexedDB's copy is in the folder: it is the base; then a journal left by a closed tab goes over it.
  opened: function () {
    this.base = {};
    this.base = this.snapshot();
    var text = null;
    try { text = localStorage.getItem(propwashJournalKey); } catch (e) { text = null; }
    if (text !== null && !this.apply(text)) {
      console.warn('propwash: the journal of the last changes could not be read; the saved folder is used as it is');
    }
    this.lastStamp = '';
    this.journaledStamp = this.stamp();
    this.journal();
    this.write();
  },
  // Applies a journal's text to the folder, all of it or (false) nothing.
  apply: function (text) {
    var files = {};
    var size = this.blockSize;
    try {
      var journal = JSON.parse(text);
      if (!journal || (journal.version !== 1 && journal.version !== 2)) return false;
      var carried = null;
      if (journal.entries !== undefined) {
        if (!this.readableEntries(journal.entries)) return false;
        carried = journal.entries;
      }
      for (var path in journal.files) {
        var change = journal.files[path];
        if (change.gone || change.dir) { files[path] = change; continue; }
        var contents = new Uint8Array(change.size);
        var old = this.base[path];
        if (old && old.contents) contents.set(old.contents.subarray(0, Math.min(old.contents.length, change.size)));
        for (var index in change.blocks) {
          var at = Number(index) * size;
          var parts = change.blocks[index];
          if (typeof parts === 'string') parts = [0, parts];
          if (!Array.isArray(parts) || parts.length % 2 !== 0) return false;
          for (var p = 0; p < parts.length; p += 2) {
            var bytes = atob(parts[p + 1]);
            var from = at + parts[p];
            if (typeof parts[p] !== 'number' || parts[p] < 0 || parts[p] + bytes.length > size ||
                from + bytes.length > change.size) return false;
            for (var i = 0; i < bytes.length; i++) contents[from + i] = bytes.charCodeAt(i);
          }
        }
        files[path] = { mode: change.mode, contents: contents };
      }
    } catch (e) {
      return false;
    }
    this.carried = carried;
    var paths = Object.keys(files).sort();
    for (var n = 0; n < paths.length; n++) {
      var file = files[paths[n]];
      try {
        if (file.gone) {
          if (FS.analyzePath(paths[n]).exists) FS.unlink(paths[n]);
        } else if (file.dir) {
          FS.mkdirTree(paths[n], file.mode);
        } else {
          FS.mkdirTree(paths[n].substring(0, paths[n].lastIndexOf('/')));
          FS.writeFile(paths[n], file.contents);
          FS.chmod(paths[n], file.mode);
        }
      } catch (e) {
        console.warn('propwash: the journal could not be applied to ' + paths[n] + ':', e);
      }
    }
    return true;
  },
  // Whether journaled entries are { file, writes: { key: [type, value] or null } } as the store tells them.
  readableEntries: function (entries) {
    if (!entries || typeof entries.file !== 'string' || !entries.writes || typeof entries.writes !== 'object') return false;
    for (var key in entries.writes) {
      var value = entries.writes[key];
      if (value === null) continue;
      if (!Array.isArray(value) || value.length !== 2 || typeof value[0] !== 'string' ||
          (typeof value[1] !== 'number' && typeof value[1] !== 'string')) return false;
    }
    return true;
  },
  // The store's file is journaled by its entries from now on, once IndexedDB holds a later copy.
  journalEntriesOf: function (file) {
    this.commits++;
    this.entriesFile = file;
    this.entriesFrom = this.commits;
  },
  // The entries a closed tab journaled for the store (JSON), handed over once; null if none.
  takeEntries: function (file) {
    if (!this.carried || this.carried.file !== file) return null;
    var text = JSON.stringify(this.carried.writes);
    this.carried = null;
    return text;
  },
  // The store committed these entries (JSON), or null: entries it could not tell, so its file goes by
  // blocks again until IndexedDB holds a copy taken after this commit.
  committed: function (file, text) {
    if (file !== this.entriesFile) return;
    this.commits++;
    if (text === null) { this.entriesFrom = this.commits; return; }
    var writes = JSON.parse(text);
    for (var key in writes) this.entries[key] = { commit: this.commits, value: writes[key] };
  },
  // Whether the store's file is one of those journaled by blocks now.
  byEntries: function (path) {
    return this.entriesFile !== null && this.baseCommits >= this.entriesFrom &&
        (path === this.entriesFile || path.indexOf(this.entriesFile + '-') === 0);
  },
  // What the journal says of the store's entries: the carried ones not yet stored, else the ones
  // written since IndexedDB's copy (when its file goes by entries); null when there are none.
  journaledEntries: function () {
    if (this.carried) return this.carried;
    if (this.entriesFile === null || this.baseCommits < this.entriesFrom) return null;
    var writes = {};
    var any = false;
    for (var key in this.entries) {
      if (this.entries[key].commit <= this.baseCommits) continue;
      writes[key] = this.entries[key].value;
      any = true;
    }
    return any ? { file: this.entriesFile, writes: writes } : null;
  },
  // IndexedDB holds every commit up to `commits`: the entries they wrote need no journal.
  held: function (commits) {
    this.baseCommits = commits;
    for (var key in this.entries) if (this.entries[key].commit <= commits) delete this.entries[key];
  },
  // The parts of `now`'s blocks that differ from `than`, by block: into[index] is true for a whole
  // block (missing or shorter in `than`) or a list of [from, to) byte ranges within it, joined with
  // what an earlier call put there (the journal covers both IndexedDB's copy and the one being written).
  changedParts: function (now, than, into) {
    var size = this.blockSize;
    var words = now.byteOffset % 4 === 0 && than && than.byteOffset % 4 === 0;
    var now32 = words ? new Int32Array(now.buffer, now.byteOffset, now.length >> 2) : null;
    var than32 = words ? new Int32Array(than.buffer, than.byteOffset, than.length >> 2) : null;
    for (var at = 0; at < now.length; at += size) {
      var index = at / size;
      if (into[index] === true) continue;
      var end = Math.min(at + size, now.length);
      if (!than || than.length < end) { into[index] = true; continue; }
      var same = true;
      var i = at;
      if (words) {
        for (var w = at >> 2, last = end >> 2; w < last; w++) {
          if (now32[w] !== than32[w]) { same = false; break; }
        }
        i = (end >> 2) << 2;
      }
      for (; same && i < end; i++) same = now[i] === than[i];
      if (same) continue;
      var runs = this.differingRuns(now, than, at, end);
      into[index] = into[index] ? this.joinRuns(into[index], runs) : runs;
    }
  },
  // The byte ranges (from the block's start) in which two blocks differ; ranges fewer than `gap`
  // equal bytes apart go as one.
  gap: 32,
  differingRuns: function (now, than, at, end) {
    var runs = [];
    var from = -1;
    var to = -1;
    for (var i = at; i < end; i++) {
      if (now[i] === than[i]) continue;
      if (from >= 0 && i - to >= this.gap) { runs.push([from - at, to - at]); from = -1; }
      if (from < 0) from = i;
      to = i + 1;
    }
    if (from >= 0) runs.push([from - at, to - at]);
    return runs;
  },
  joinRuns: function (a, b) {
    var all = a.concat(b).sort(function (x, y) { return x[0] - y[0]; });
    var joined = [all[0].slice()];
    for (var n = 1; n < all.length; n++) {
      var last = joined[joined.length - 1];
      if (all[n][0] - last[1] < this.gap) last[1] = Math.max(last[1], all[n][1]);
      else joined.push(all[n].slice());
    }
    return joined;
  },
  // A block's changed parts as the journal holds them: the whole block in base64, or (when the
  // changes cover less of it) [from, base64 of the bytes from there, from, ...].
  encodedParts: function (contents, index, parts) {
    var at = index * this.blockSize;
    var block = contents.subarray(at, Math.min(at + this.blockSize, contents.length));
    if (parts === true) return this.base64(block);
    var covered = 0;
    for (var n = 0; n < parts.length; n++) covered += parts[n][1] - parts[n][0];
    if (covered * 4 > block.length * 3) return this.base64(block);
    var encoded = [];
    for (var m = 0; m < parts.length; m++) encoded.push(parts[m][0], this.base64(block.subarray(parts[m][0], parts[m][1])));
    return encoded;
  },
  // Base64 of the bytes, through a table (btoa over a string of them costs ten times as much).
  base64: function (bytes) {
    if (!this.alphabet) {
      this.alphabet = new Uint8Array(64);
      var letters = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
      for (var n = 0; n < 64; n++) this.alphabet[n] = letters.charCodeAt(n);
      this.ascii = new TextDecoder('latin1');
    }
    var table = this.alphabet;
    var out = new Uint8Array(Math.ceil(bytes.length / 3) * 4);
    var o = 0;
    var i = 0;
    for (; i + 2 < bytes.length; i += 3) {
      var v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
      out[o++] = table[v >> 18]; out[o++] = table[(v >> 12) & 63]; out[o++] = table[(v >> 6) & 63]; out[o++] = table[v & 63];
    }
    if (i < bytes.length) {
      var rest = bytes[i] << 16 | (i + 1 < bytes.length ? bytes[i + 1] << 8 : 0);
      out[o++] = table[rest >> 18]; out[o++] = table[(rest >> 12) & 63];
      out[o++] = i + 1 < bytes.length ? table[(rest >> 6) & 63] : 61;
      out[o++] = 61;
    }
    return this.ascii.decode(out);
  },
  // Writes what the folder differs in from IndexedDB's copy (and the one being written) into
  // localStorage, or clears it when nothing does. Runs after every commit.
  journal: function () {
    var started = performance.now();
    var now = this.listing();
    var sources = [this.base];
    if (this.pending) sources.push(this.pending);
    var files = {};
    var any = false;
    var paths = {};
    for (var s = 0; s < sources.length; s++) for (var p in sources[s]) paths[p] = true;
    for (var p2 in now) paths[p2] = true;
    for (var path in paths) {
      // SQLite's shared-memory index is rebuilt from its log by the first connection that opens it.
      if (/-shm$/.test(path) || this.byEntries(path)) continue;
      var entry = now[path];
      if (!entry) {
        files[path] = { gone: true };
        any = true;
        continue;
      }
      if (!entry.contents) {
        if (sources.some(function (source) { return !source[path]; })) { files[path] = { dir: true, mode: entry.mode }; any = true; }
        continue;
      }
      var blocks = {};
      var sameSize = true;
      for (var k = 0; k < sources.length; k++) {
        var old = sources[k][path];
        if (this.same(entry, old)) continue;  // not written since that copy
        sameSize = false;
        this.changedParts(entry.contents, old && old.contents, blocks);
      }
      var indexes = Object.keys(blocks);
      if (indexes.length === 0 && sameSize) continue;
      var encoded = {};
      for (var b = 0; b < indexes.length; b++) encoded[indexes[b]] = this.encodedParts(entry.contents, Number(indexes[b]), blocks[indexes[b]]);
      files[path] = { size: entry.contents.length, mode: entry.mode, blocks: encoded };
      any = true;
    }
    var entries = this.journaledEntries();
    var journal = { version: 2, files: files };
    if (entries) { journal.entries = entries; any = true; }
    try {
      if (any) localStorage.setItem(propwashJournalKey, JSON.stringify(journal));
      else localStorage.removeItem(propwashJournalKey);
    } catch (e) {
      // No room (or no localStorage): IndexedDB is written at once instead.
      console.warn('propwash: the journal could not be written:', e);
      this.write();
    }
    this.journalMs.push(performance.now() - started);
    if (this.journalMs.length > 1000) this.journalMs.shift();
  },
  // Called after every frame's commit: journals a change at once, writes IndexedDB soon.
  flush: function (now) {
    var stamp = this.stamp();
    if (stamp !== this.journaledStamp) {
      this.journaledStamp = stamp;
      this.journal();
    }
    if (now) { this.write(); return; }
    if (this.timer !== null || stamp === this.lastStamp) return;
    var self = this;
    this.timer = setTimeout(function () { self.timer = null; self.write(); }, 100);
  },
  // Nothing left to write: every change is in IndexedDB.
  settled: function () {
    return !this.writing && this.timer === null && this.stamp() === this.lastStamp;
  },
  // One IndexedDB transaction puts the files that changed since its copy and deletes the ones gone.
  write: function () {
    if (this.writing) { this.again = true; return; }
    var stamp = this.stamp();
    var snapshot = this.snapshot();
    var commits = this.commits;
    var base = this.base;
    var puts = [];
    var deletes = [];
    for (var path in snapshot) {
      if (!this.same(snapshot[path], base[path])) puts.push(path);
    }
    for (var gone in base) if (!snapshot[gone]) deletes.push(gone);
    this.lastStamp = stamp;
    if (puts.length === 0 && deletes.length === 0) {
      this.base = snapshot;
      this.held(commits);
      this.journal();
      return;
    }
    this.writing = true;
    this.pending = snapshot;
    var self = this;
    function finished(error) {
      self.writing = false;
      if (error) {
        console.warn('propwash: the saved folder could not be written to IndexedDB:', error);
        self.lastStamp = '';
      } else {
        self.base = snapshot;
        self.held(commits);
      }
      self.pending = null;
      self.journal();
      if (self.again) { self.again = false; self.write(); }
    }
    IDBFS.getDB(propwashSaveDir, function (error, db) {
      if (error) return finished(error);
      var transaction;
      try {
        transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
        var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
        puts.sort().forEach(function (p) { store.put(snapshot[p], p); });
        deletes.sort().reverse().forEach(function (p) { store.delete(p); });
      } catch (e) {
        return finished(e);
      }
      transaction.oncomplete = function () { finished(null); };
      transaction.onabort = function () { finished(transaction.error || new Error('aborted')); };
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
