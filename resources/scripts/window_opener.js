// Who opened this window: where the document that opened it began, then
// each document above that one that this window can read (those of its
// origin), up to the highest. A window that a page wrote into has no
// address of its own, and is judged by what wrote it. Each document noted
// where it began in our world (frame_report.js), out of its scripts' reach;
// one that did not (the empty document a window starts with) gives the
// address it shows. Runs in our own world; a document of another origin
// ends the list.
(function () {
  'use strict';
  var out = [];
  try {
    for (var w = window.opener, depth = 0; w && depth < 16; ++depth) {
      var began = w.yzFrameBeganAt;
      out.push(typeof began === 'string' ? began : String(w.location.href));
      if (w.parent === w) break;
      w = w.parent;
    }
  } catch (e) {}
  return out;
})()
