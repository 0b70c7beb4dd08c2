// A frame's document notes the address it began at, before any script of it
// could move it (history.replaceState): a frame is judged by it as a main
// document is. A document the page wrote into an empty frame began at
// about:blank.
var yzFrameBeganAt = location.href;
// The read of the main document reaches the frames of its own origin (those
// it can read all the way down) and nothing else. A frame whose parent this
// world cannot read (one of another origin) is read by nobody above it: it
// tells its own parsed body, and those of the frames below it that it
// reaches, on the console behind the page's secret. It tells once it has
// been parsed, at its load's end, and as it or one of those frames changes
// (at most every half second), each time only when something changed; it
// says when it goes. A frame that the main document's read reaches tells
// only that it has been parsed and that its load ended: the page may be read
// again then. Runs in our own world, which the page's scripts do not see.
(function () {
  'use strict';
  if (window === window.top) return;
  var secret = '{{secret}}';
  var frame = crypto.getRandomValues(new Uint32Array(2)).join('.');
  function readable(w) {
    try {
      return !!w.document;
    } catch (e) {
      return false;
    }
  }
  function tell(kind, texts) {
    console.log(secret + ' ' + kind + ' ' + frame + ' ' + JSON.stringify(texts));
  }
  function watch(changed) {
    new MutationObserver(changed).observe(document, {
      childList: true, subtree: true, attributes: true, characterData: true });
    document.addEventListener('DOMContentLoaded', changed);
    window.addEventListener('load', changed);
  }
  // The highest frame up from this one, through frames of its origin.
  var teller = window;
  while (teller !== teller.top && readable(teller.parent)) teller = teller.parent;
  if (teller === window.top) {
    var framed = function () { tell('framed', [location.href, yzFrameBeganAt]); };
    document.addEventListener('DOMContentLoaded', framed);
    window.addEventListener('load', framed);
    return;
  }
  if (teller !== window) {
    // Its changes are told by the frame above it that tells.
    watch(function () {
      try {
        if (typeof teller.yzFrameChanged === 'function') teller.yzFrameChanged();
      } catch (e) {}
    });
    return;
  }
  function parsedBody() {
    return (
{{parsed_body}}
    );
  }
  var last = '';
  var toldAt = 0;
  var due = false;
  function report() {
    due = false;
    toldAt = Date.now();
    var texts = [location.href, yzFrameBeganAt, document.readyState === 'loading' ? 'arriving' : 'arrived']
        .concat(parsedBody());
    var text = JSON.stringify(texts);
    if (text === last) return;
    last = text;
    console.log(secret + ' frame ' + frame + ' ' + text);
  }
  // A timer the page's scripts clear is made up for by the next change.
  function changed() {
    var wait = toldAt + 500 - Date.now();
    if (wait <= 0) {
      report();
    } else if (!due) {
      due = true;
      setTimeout(report, wait);
    }
  }
  window.yzFrameChanged = changed;
  watch(changed);
  window.addEventListener('pagehide', function () { console.log(secret + ' gone ' + frame); });
})();
