// JavaScript the page links in for SDL: its audio calls these helpers from EM_ASM code, where
// emscripten cannot see that they are needed. autoResumeAudioContext resumes the sound on the
// first touch, key or click (browsers keep it off until then).
mergeInto(LibraryManager.library, {
  propwash_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  propwash_sdl_helpers: function () {},
});
